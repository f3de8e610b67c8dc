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
    return Columns(q).value("CISLOFAKT").toString();
}

QStringList ReceivedInvoiceStore::recorded(const QString& cisloc) {
    QSqlQuery q =
        db_.exec(QStringLiteral("SELECT CFAKT FROM pri_fakt WHERE CISLOC = ? ORDER BY id"), {cisloc});
    const int cfakt = Columns(q)["CFAKT"];
    QStringList out;
    while (q.next())
        out << q.value(cfakt).toString();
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
        db_.exec(QStringLiteral(
                     "SELECT id, ROK, CISOBJ, CISLOC, DATUM, SPLATNOST, SPLATNOSTDNI, CFAKT, CFAKTVF, D_id, "
                     "D_RAAL, D_ADRESA, UCET, IBAN, BIC, CAST(NC AS CHAR) AS NC, CAST(NCSD AS CHAR) AS NCSD, "
                     "MENA, CAST(KURZ AS CHAR) AS KURZ, CAST(PC AS CHAR) AS PC, MENAP, "
                     "CAST(KURZP AS CHAR) AS KURZP, CAST(PCCZK AS CHAR) AS PCCZK FROM ") +
                 f_ + QStringLiteral(" LIMIT 1"));
    ReceivedInvoice r;
    if (!q.next())
        return r;
    const Columns col(q);
    const auto v = [&](const char* column) { return col.value(column); };
    const auto m = [&](const char* column) { return Money::fromVariant(v(column)).value_or(Money()); };
    r.id = v("id").toInt();
    r.rok = v("ROK").toString();
    r.cisobj = v("CISOBJ").toInt();
    r.cisloc = v("CISLOC").toString();
    r.datum = v("DATUM").toDate();
    r.splatnost = v("SPLATNOST").toDate();
    r.splatnostDni = v("SPLATNOSTDNI").isNull() ? 60 : v("SPLATNOSTDNI").toInt();
    r.cfakt = v("CFAKT").toString();
    r.cfaktvf = v("CFAKTVF").toString();
    r.dId = v("D_id").toInt();
    r.dRaal = v("D_RAAL").toString();
    r.dAdresa = v("D_ADRESA").toString();
    r.ucet = v("UCET").toString();
    r.iban = v("IBAN").toString();
    r.bic = v("BIC").toString();
    r.nc = m("NC");
    r.ncsd = m("NCSD");
    r.mena = v("MENA").toString();
    r.kurz = v("KURZ").toString();
    r.pc = m("PC");
    r.menap = v("MENAP").toString();
    r.kurzp = v("KURZP").toString();
    r.pcczk = m("PCCZK");
    return r;
}

std::optional<CarrierAccount> ReceivedInvoiceStore::carrier(int id) {
    QSqlQuery q =
        db_.exec(QStringLiteral("SELECT id, RAAL, ADRESA, UCET, IBAN, BIC FROM dopravce WHERE id = ?"), {id});
    if (!q.next())
        return std::nullopt;
    const Columns col(q);
    const auto text = [&](const char* column) { return col.value(column).toString(); };
    return CarrierAccount{
        col.value("id").toInt(), text("RAAL"), text("ADRESA"), text("UCET"), text("IBAN"), text("BIC")};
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
