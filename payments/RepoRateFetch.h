#pragma once
#include "common/Result.h"
#include "payments/LateInterest.h"

#include <QByteArray>
#include <QString>

#include <vector>

class ReminderStore;

// The ČNB's history of the two-week repo rate as a text file: one change a line, the date it took
// effect and the rate in per cent separated by "|" ("20250509|3,50", also "9.5.2025|3,50"; decimal
// comma or point), an optional header line first. Anything else is refused naming the line.
Result<std::vector<RepoRate>> parseRepoHistory(const QByteArray& text);

// Where the history is fetched from: dorva.ini, section Upominky, keys RepoURL (https:// only,
// refused as it is read otherwise) and RepoCAFile (an extra CA bundle, relative to the program
// folder when not absolute).
struct RepoRateSource {
    QString url;
    QString caFile;
    static Result<RepoRateSource> fromIni(const QString& programFolder);
};

// Fetches the history over HTTPS and stores every rate the table lacks or holds otherwise (rows
// the user added for other dates are kept). Returns how many rows were added or changed, or the
// Czech reason why nothing was stored.
Result<int> fetchRepoRates(const RepoRateSource& source, ReminderStore& store);
