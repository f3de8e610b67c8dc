#include "invoicing/ReceivedInvoiceStore.h"

#include <QSqlQuery>

namespace {
QString money(Money m) {
    return m.toString(2);
}
} // namespace

ReceivedInvoiceStore::ReceivedInvoiceStore(Db& db, const QString& cisloPC)
    : db_(db), tables_(cisloPC), f_(tables_.sqlTable(QStringLiteral("f"))) {}

std::optional<QString> ReceivedInvoiceStore::orderInvoiceMark(const QString& cisloc) {
    QSqlQuery q = db_.exec(QStringLiteral("SELECT CISLOFAKT FROM obj WHERE CISLOC = ?"), {cisloc});
    if (!q.next())
        return std::nullopt;
    return q.value(0).toString();
}

QStringList ReceivedInvoiceStore::recorded(const QString& cisloc) {
    QSqlQuery q =
        db_.exec(QStringLiteral("SELECT CFAKT FROM pri_fakt WHERE CISLOC = ? ORDER BY id"), {cisloc});
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}

void ReceivedInvoiceStore::prepareCorrection(const QString& cisloc) {
    QList<SqlStatement> s = tables_.receivedInvoiceHeader();
    s.append(
        {QStringLiteral("INSERT INTO ") + f_ + QStringLiteral(" SELECT * FROM pri_fakt WHERE CISLOC = ?"),
         {cisloc}});
    db_.batch(s);
}

void ReceivedInvoiceStore::prepareNew(const QString& cisloc) {
    QList<SqlStatement> s = tables_.receivedInvoiceHeader();
    s.append({QStringLiteral("INSERT INTO ") + f_ +
                  QStringLiteral(
                      " (ROK, CISOBJ, CISLOC, D_id, D_ADRESA, D_RAAL, NC, SPLATNOSTDNI, MENA, KURZ, PC, "
                      "MENAP, KURZP, CFAKTVF) "
                      "SELECT ROK, CISOBJ, CISLOC, D_id, D_ADRESA, D_RAAL, NC, SPLATNOSTDNI, MENA, KURZ, "
                      "PC, MENAP, KURZP, CISLOFAKT FROM obj WHERE CISLOC = ?"),
              {cisloc}});
    s.append({QStringLiteral("UPDATE ") + f_ +
                  QStringLiteral(" f JOIN dopravce d ON d.id = f.D_id SET f.UCET = d.UCET, f.IBAN = d.IBAN, "
                                 "f.BIC = d.BIC"),
              {}});
    s.append({QStringLiteral("UPDATE ") + f_ +
                  QStringLiteral(
                      " SET DATUM = CURDATE(), SPLATNOST = CURDATE() + INTERVAL IFNULL(SPLATNOSTDNI, 0) DAY, "
                      "NCSD = ROUND(NC * 121 / 100, 2), PCCZK = ROUND(PC * KURZP, 2)"),
              {}});
    db_.batch(s);
}

ReceivedInvoice ReceivedInvoiceStore::load() {
    QSqlQuery q =
        db_.exec(QStringLiteral("SELECT id, ROK, CISOBJ, CISLOC, DATUM, SPLATNOST, SPLATNOSTDNI, CFAKT, "
                                "CFAKTVF, D_id, D_RAAL, D_ADRESA, UCET, IBAN, BIC, CAST(NC AS CHAR), "
                                "CAST(NCSD AS CHAR), MENA, CAST(KURZ AS CHAR), CAST(PC AS CHAR), MENAP, "
                                "CAST(KURZP AS CHAR), CAST(PCCZK AS CHAR) FROM ") +
                 f_ + QStringLiteral(" LIMIT 1"));
    ReceivedInvoice r;
    if (!q.next())
        return r;
    const auto m = [&](int i) { return Money::fromVariant(q.value(i)).value_or(Money()); };
    r.id = q.value(0).toInt();
    r.rok = q.value(1).toString();
    r.cisobj = q.value(2).toInt();
    r.cisloc = q.value(3).toString();
    r.datum = q.value(4).toDate();
    r.splatnost = q.value(5).toDate();
    r.splatnostDni = q.value(6).isNull() ? 60 : q.value(6).toInt();
    r.cfakt = q.value(7).toString();
    r.cfaktvf = q.value(8).toString();
    r.dId = q.value(9).toInt();
    r.dRaal = q.value(10).toString();
    r.dAdresa = q.value(11).toString();
    r.ucet = q.value(12).toString();
    r.iban = q.value(13).toString();
    r.bic = q.value(14).toString();
    r.nc = m(15);
    r.ncsd = m(16);
    r.mena = q.value(17).toString();
    r.kurz = q.value(18).toString();
    r.pc = m(19);
    r.menap = q.value(20).toString();
    r.kurzp = q.value(21).toString();
    r.pcczk = m(22);
    return r;
}

std::optional<CarrierAccount> ReceivedInvoiceStore::carrier(int id) {
    QSqlQuery q =
        db_.exec(QStringLiteral("SELECT id, RAAL, ADRESA, UCET, IBAN, BIC FROM dopravce WHERE id = ?"), {id});
    if (!q.next())
        return std::nullopt;
    return CarrierAccount{q.value(0).toInt(),    q.value(1).toString(), q.value(2).toString(),
                          q.value(3).toString(), q.value(4).toString(), q.value(5).toString()};
}

void ReceivedInvoiceStore::write(const ReceivedInvoice& r) {
    WriteBack w(tables_);
    w.add(QStringLiteral("UPDATE ") + f_ +
              QStringLiteral(
                  " SET DATUM = ?, SPLATNOST = ?, SPLATNOSTDNI = ?, CFAKT = ?, D_id = ?, D_RAAL = ?, "
                  "D_ADRESA = ?, UCET = ?, IBAN = ?, BIC = ?, NC = ?, NCSD = ?, KURZ = ?"),
          {r.datum, r.splatnost, r.splatnostDni, r.cfakt, r.dId, r.dRaal, r.dAdresa, r.ucet, r.iban, r.bic,
           money(r.nc), money(r.ncsd),
           QVariant(ReceivedInvoiceRules::rateText(r.kurz).value_or(QStringLiteral("1")))});
    w.add(QStringLiteral("DELETE FROM pri_fakt WHERE CISLOC = ?"), {r.cisloc});
    w.copyBack(QStringLiteral("f"), QStringLiteral("pri_fakt"));
    if (r.dId > 0)
        w.add(QStringLiteral("UPDATE dopravce SET UCET = ?, IBAN = ?, BIC = ? WHERE id = ?"),
              {r.ucet, r.iban, r.bic, r.dId});
    if (!r.dRaal.isEmpty())
        w.add(QStringLiteral("UPDATE dopravce SET UCET = ?, IBAN = ?, BIC = ? WHERE RAAL = ?"),
              {r.ucet, r.iban, r.bic, r.dRaal});
    w.run(db_);
}
