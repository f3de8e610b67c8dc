#pragma once
#include "partners/VatRegister.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <optional>

class Db;

// The register's answers kept in registr_dph (one row per DIČ and day) and the answers to
// "Zaplatit přesto?" of the payment-order batches in prikaz_dph_souhlas.
class VatRegisterStore {
public:
    explicit VatRegisterStore(Db& db) : db_(db) {}

    struct Cached {
        VatPayerStatus status;
        QDateTime checkedAt;
    };
    // Keeps an answer received at `at` as the one of its day (a second answer of the same day
    // replaces it).
    void remember(const VatPayerStatus& status, const QDateTime& at);
    // The answer of that day; nothing when the DIČ was not checked that day.
    std::optional<Cached> ofDay(const QString& dic, const QDate& day);
    // The newest answer kept; nothing when the DIČ was never checked.
    std::optional<Cached> newest(const QString& dic);

    // One answer of the batch's question.
    struct Consent {
        QString dic;
        QString supplier;
        QString reason;
        bool pay = false;
    };
    // Records the answers given for batch `batch` with the workstation and user who gave them
    // and the database's time. Meant to run inside the batch's transaction.
    void recordConsents(int batch, const QList<Consent>& consents, const QString& station,
                        const QString& user);

    // The DIČ of a carrier of the address book (dopravce), empty for none or no such carrier.
    QString carrierDic(int id);

private:
    void rememberOnce(const VatPayerStatus& status, const QDateTime& at);
    std::optional<Cached> read(const QString& sql, const QVariantList& binds);
    Db& db_;
};
