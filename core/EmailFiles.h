#pragma once
#include <QString>

// email.ini and email_txt.ini beside the program, made with Czech defaults where they are missing
// (a fresh install): the e-mail window and the settings dialog's editors then find a file to use.
namespace EmailFiles {

QString settingsPath(const QString& programFolder); // email.ini
QString textPath(const QString& programFolder);     // email_txt.ini

// Makes email.ini when it does not exist: section email with every key (port 465, the sender's
// address and name from the firm's details of dorva.ini, section Firma, the server and password
// empty), readable by its owner only, as it is to hold the password. False when it is missing and
// cannot be written.
bool ensureSettings(const QString& programFolder);
// Makes email_txt.ini (UTF-8) when it does not exist: a short Czech covering letter signed with
// the firm's name. False when it is missing and cannot be written.
bool ensureText(const QString& programFolder);

// The text a new email_txt.ini gets.
QString defaultText(const QString& firmName);

} // namespace EmailFiles
