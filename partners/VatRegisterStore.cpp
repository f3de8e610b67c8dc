#include "partners/VatRegisterStore.h"

#include "common/Db.h"

#include <QSqlQuery>

void VatRegisterStore::remember(const VatPayerStatus& status, const QDateTime& at) {
    // Two workstations may keep the same day's answer at once: the unique key makes it one row,
    // and a conflict (a cluster's 1213) is run again.
    retryOnConflict(db_, [&] { rememberOnce(status, at); });
}

void VatRegisterStore::rememberOnce(const VatPayerStatus& status, const QDateTime& at) {
    db_.exec(
        QStringLiteral("INSERT INTO registr_dph (DIC, DEN, STATUS, UCTY, OVERENO) VALUES (?, ?, ?, ?, ?) "
                       "ON DUPLICATE KEY UPDATE STATUS = VALUES(STATUS), UCTY = VALUES(UCTY), "
                       "OVERENO = VALUES(OVERENO)"),
        {status.dic, at.date(), status.status, status.accounts.join(u'\n'), at});
}

std::optional<VatRegisterStore::Cached> VatRegisterStore::read(const QString& sql,
                                                               const QVariantList& binds) {
    QSqlQuery q = db_.exec(sql, binds);
    if (!q.next())
        return std::nullopt;
    const Columns col(q);
    Cached c;
    c.status.dic = col.value("DIC").toString();
    c.status.status = col.value("STATUS").toString();
    const QString accounts = col.value("UCTY").toString();
    if (!accounts.isEmpty())
        c.status.accounts = accounts.split(u'\n');
    c.checkedAt = col.value("OVERENO").toDateTime();
    return c;
}

std::optional<VatRegisterStore::Cached> VatRegisterStore::ofDay(const QString& dic, const QDate& day) {
    return read(
        QStringLiteral("SELECT DIC, STATUS, UCTY, OVERENO FROM registr_dph WHERE DIC = ? AND DEN = ?"),
        {dic, day});
}

std::optional<VatRegisterStore::Cached> VatRegisterStore::newest(const QString& dic) {
    return read(QStringLiteral("SELECT DIC, STATUS, UCTY, OVERENO FROM registr_dph WHERE DIC = ? "
                               "ORDER BY DEN DESC LIMIT 1"),
                {dic});
}

void VatRegisterStore::recordConsents(int batch, const QList<Consent>& consents, const QString& station,
                                      const QString& user) {
    for (const Consent& c : consents)
        db_.exec(
            QStringLiteral("INSERT INTO prikaz_dph_souhlas (PRIKAZCISLO, DIC, DODAVATEL, DUVOD, ZAPLATIT, "
                           "STANICE, UZIVATEL, KDY) VALUES (?, ?, ?, ?, ?, ?, ?, NOW())"),
            {batch, c.dic, c.supplier.left(90), c.reason.left(255),
             c.pay ? QStringLiteral("A") : QStringLiteral("N"), station.left(8), user.left(64)});
}

QString VatRegisterStore::carrierDic(int id) {
    if (id <= 0)
        return {};
    return db_.scalar(QStringLiteral("SELECT DIC FROM dopravce WHERE id = ?"), {id}).toString().trimmed();
}
