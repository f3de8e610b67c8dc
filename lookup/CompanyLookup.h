#pragma once

#include "common/Result.h"
#include "lookup/LookupConfig.h"

#include <QString>
#include <QStringList>

#include <functional>

// One run of the lookup tool in a folder: the ISIR search, the ARES company answer
// and, for an active VAT registration, the ARES commercial-register record, then the
// answer file "karesor.txt". The working files "odpoved_*.txt" live only during a run.
class CompanyLookup {
public:
    // Fetches url into path; false when the URL cannot be opened.
    using Fetch = std::function<bool(const QString& url, const QString& path)>;

    CompanyLookup(QString folder, LookupConfig config);
    // Replaces the HTTPS fetch (default: libcurl with agent "kalvet" and the CA file).
    void setFetch(Fetch fetch) { fetch_ = std::move(fetch); }

    // Runs for the arguments after the program name. Fails with a message for the user when
    // the run ended without an answer file.
    Result<void> run(const QStringList& arguments);

    static const QStringList& fileNames(); // the four files the tool owns

private:
    QString path(const QString& name) const;
    void removeFiles(bool withAnswer) const;
    Result<void> lookup(const QString& ico);

    QString folder_;
    LookupConfig config_;
    Fetch fetch_;
};
