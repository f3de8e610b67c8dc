#pragma once
#include "common/Result.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

// What the tool takes from the ARES answer for a company.
struct CompanyData {
    bool hasErrorCode = false; // ARES answered with "kod"
    QString errorCode;
    bool active = false;    // one of the VR, RES, RZP registrations is "AKTIVNI"
    bool vatActive = false; // the VAT registration is "AKTIVNI"
    QString name;
    QString vatNumber; // only for an active VAT registration
    QString street;
    QString houseNumber;
    QString orientationNumber; // number directly followed by its letter
    QString postcode;
    QString postTown;
    QString address;
    QString legalForm; // words for the code; empty for a code not in the table
};

// The commercial-register record; empty values when there is none.
struct RegisterData {
    QString court;
    QString section;
    QString insert;
    QString registered; // yyyy-mm-dd as given by ARES
};

// Reading one ARES answer; the error is a Czech message for the user when the answer lacks a
// required value or cannot be read at all.
Result<CompanyData> parseCompanyAnswer(const QByteArray& json);
Result<RegisterData> parseRegisterAnswer(const QByteArray& json);

// The value at a path such as "sidlo.psc" or "zaznamy[0].spisovaZnacka[0].soud" as
// text: strings as they are, numbers as their digits, true/false as words. present
// is false when the path does not lead to such a value (missing, null, object, array).
QString jsonText(const QJsonObject& root, const QString& path, bool* present = nullptr);

// The legal form in words for a code of the table, empty for any other code.
QString legalFormText(int code);
// The post town from the whole address: the last comma part without its postcode.
QString postTown(const QString& address);
// yyyy-mm-dd rewritten as dd.mm.yyyy with the parts as given; ".." for an empty date.
QString czechDate(const QString& isoDate);
