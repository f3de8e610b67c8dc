#pragma once
#include <QString>

struct Session;

// One stored payment-order batch to write as the bank's files.
struct BatchFileRequest {
    int batch = 0;      // the batch number
    QString baseName;   // the ABO copy's base name (bank folder, bank code, time)
    QString bankFolder; // where a batch in EUR is written as its SEPA file
    QString firmName = QStringLiteral("Spedice Halux"); // written into the files
};

// Writes a stored batch as the bank's files: a batch in EUR as its SEPA file (pain.001) in the
// bank folder, any other as the ABO files (which carry payments in CZK only). Tells the user which
// file was written, or which could not be; the batch stays stored either way and its files can be
// written again.
class BatchBankFiles {
public:
    explicit BatchBankFiles(Session& session) : session_(session) {}

    // True when the bank's file was written; its path then in writtenFile(). Database errors
    // throw DbError.
    bool write(const BatchFileRequest& request);
    const QString& writtenFile() const { return writtenFile_; }

private:
    Session& session_;
    QString writtenFile_;
};
