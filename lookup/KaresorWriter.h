#pragma once

#include "lookup/AresAnswer.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// Everything the answer file "karesor.txt" reports about one run.
struct KaresorContent {
    CompanyData company;
    RegisterData record;
    QString insolvencies;   // count, "ERROR" or empty
    QByteArray companyJson; // raw answers copied to the end of the file; null = none
    QByteArray registerJson;
    qint64 durationMs = 0;
};

// Lines of the answer file (written in Windows-1250 with CR LF).
class KaresorWriter {
public:
    static QStringList fullLines(const KaresorContent& content);
    static QStringList failureLines(qint64 durationMs);
    static bool write(const QString& path, const QStringList& lines);
};
