#pragma once
#include <QChar>
#include <QString>

// Small pure helpers on texts. Positions count from 1; a position of 0 means "not found".

// Removes leading and trailing spaces (only the space character; tabs and line ends stay).
QString trimSpaces(const QString& text);
// The first n characters (all when the text is shorter; none for n <= 0).
QString leftPart(const QString& text, qsizetype n);
// The last n characters (all when the text is shorter; none for n <= 0).
QString rightPart(const QString& text, qsizetype n);
// Prepends (appends) the character until the text is at least length characters long.
QString padLeft(const QString& text, QChar fill, qsizetype length);
QString padRight(const QString& text, QChar fill, qsizetype length);
QString padRightSpaces(const QString& text, qsizetype length);
// Whether part occurs in text, case-sensitive. An empty part occurs nowhere.
bool containsText(const QString& part, const QString& text);
// Upper case by the workstation's locale.
QString upperCase(const QString& text);
// Every occurrence of the character replaced by the replacement text ("," -> ".").
QString replaceChar(const QString& text, QChar ch, const QString& replacement);
// Every occurrence of oldText, found without regard to case, replaced by newText. The search
// goes on after each inserted text, so a newText containing oldText is not replaced again.
QString replaceIgnoreCase(const QString& text, const QString& oldText, const QString& newText);
// Position of the first occurrence of part at or after start (positions in the whole text),
// 0 when there is none. A start below 1 searches from the beginning.
qsizetype findFrom(const QString& part, const QString& text, qsizetype start);
// Returns the text before the first separator and removes it, with the separator, from text.
// Without a separator the whole text is the token and text becomes empty.
QString nextToken(QString& text, const QString& separator);
// How many tokens nextToken yields until the text is empty: "" has 0, a separator at the
// very end adds no empty token ("a;b;" is 2), one at the very start gives an empty first
// token (";a" is 2).
int tokenCount(const QString& text, const QString& separator);
// The token with the 0-based index, empty when there are fewer.
QString tokenAt(const QString& text, const QString& separator, int index);
// The folder with a path separator at the end: "/" is appended unless it already ends with
// "/" or "\"; an empty folder becomes "/".
QString addBackslash(const QString& folder);
