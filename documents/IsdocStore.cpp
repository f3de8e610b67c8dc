#include "documents/IsdocStore.h"

#include "common/Db.h"
#include "common/Refusal.h"

#include <QSqlQuery>
#include <QUuid>

QString isdocUuid(const DorvaIni::FirmDetails& firm, const QString& cfakt) {
    // The namespace of this program's invoice files; never to change, or every UUID would.
    static const QUuid kInvoices(QStringLiteral("131c62ea-d343-46ed-9793-b6670f3d90bf"));
    const QString issuer = firm.ico.trimmed().isEmpty() ? firm.name.trimmed() : firm.ico.trimmed();
    return QUuid::createUuidV5(kInvoices, issuer + u'/' + cfakt.trimmed()).toString(QUuid::WithoutBraces);
}

QString IsdocStore::uuidOf(const QString& cfakt) {
    const QString derived = isdocUuid(firm_, cfakt);
    const bool kept = db_.scalar(QStringLiteral("SELECT COUNT(*) FROM information_schema.COLUMNS WHERE "
                                                "TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'fakt' AND "
                                                "COLUMN_NAME = 'ISDOC_UUID'"))
                          .toInt() > 0;
    if (!kept)
        return derived;
    // The first export records the UUID; of two workstations at once the first write wins and both
    // read it back.
    db_.exec(QStringLiteral("UPDATE fakt SET ISDOC_UUID = ? WHERE CFAKT = ? AND ISDOC_UUID = ''"),
             {derived, cfakt});
    return db_.scalar(QStringLiteral("SELECT ISDOC_UUID FROM fakt WHERE CFAKT = ?"), {cfakt}).toString();
}

namespace {

Money money(const QVariant& v) {
    return Money::fromVariant(v).value_or(Money());
}

// Amount columns of r as exact decimal text: NAME in the invoice's currency, NAME_CZK in CZK.
QString pair(const QString& name) {
    return QStringLiteral("CAST(r.%1 AS CHAR) AS %1, "
                          "CAST(IF(f.MENA = 'CZK', r.%1, ROUND(r.%1 * f.KURZ, 2)) AS CHAR) AS %1_CZK")
        .arg(name);
}

QString trimmedRate(const QString& rate) {
    QString r = rate.trimmed();
    if (r.contains(u'.')) {
        while (r.endsWith(u'0'))
            r.chop(1);
        if (r.endsWith(u'.'))
            r.chop(1);
    }
    return r.isEmpty() ? QStringLiteral("1") : r;
}

} // namespace

IsdocInvoiceData IsdocStore::load(const QString& cfakt) {
    IsdocInvoiceData inv;
    QSqlQuery h = db_.exec(
        QStringLiteral(
            "SELECT f.CFAKT, f.ICO, f.DICO, f.ODB1, f.ODB2, f.ODB3, f.ODB4, f.ODBPSC, f.SPLATNOST, "
            "f.VYSTAVENI, f.PLNENI, CAST(f.ZAOK AS CHAR) AS ZAOK, f.MENA, CAST(f.KURZ AS CHAR) AS KURZ, "
            "f.BANKA, f.UCET, f.IBAN, f.BIC FROM fakt f WHERE f.CFAKT = ?"),
        {cfakt});
    if (!h.next())
        throw Refusal(QStringLiteral("Faktura ") + cfakt + QStringLiteral(" nenalezena."));
    const Columns hcol(h);
    const auto s = [&](const char* name) { return hcol.value(name).toString().trimmed(); };
    inv.number = s("CFAKT");
    inv.ico = s("ICO");
    inv.dic = s("DICO");
    inv.name1 = s("ODB1");
    inv.name2 = s("ODB2");
    inv.street = s("ODB3");
    inv.town = s("ODB4");
    inv.postcode = s("ODBPSC");
    inv.due = hcol.value("SPLATNOST").toDate();
    inv.issued = hcol.value("VYSTAVENI").toDate();
    inv.taxPoint = hcol.value("PLNENI").toDate();
    const Money zaok = money(hcol.value("ZAOK"));
    inv.currency = s("MENA").toUpper();
    const QString kurz = s("KURZ");
    inv.rate = trimmedRate(kurz);
    inv.bank = s("BANKA");
    inv.account = s("UCET");
    inv.iban = s("IBAN");
    inv.bic = s("BIC");

    QSqlQuery l = db_.exec(QStringLiteral("SELECT r.CISLOC, r.TEXT, r.DAN, ") + pair(QStringLiteral("CENA")) +
                               QStringLiteral(", ") + pair(QStringLiteral("DPH")) + QStringLiteral(", ") +
                               pair(QStringLiteral("CELKEM")) +
                               QStringLiteral(" FROM fakt_rad r JOIN fakt f ON f.CFAKT = r.CFAKT "
                                              "WHERE r.CFAKT = ? ORDER BY r.id"),
                           {cfakt});
    const Columns col(l);
    const int cisloc = col["CISLOC"], text = col["TEXT"], dan = col["DAN"], cena = col["CENA"],
              cenaCzk = col["CENA_CZK"], dph = col["DPH"], dphCzk = col["DPH_CZK"], celkem = col["CELKEM"],
              celkemCzk = col["CELKEM_CZK"];
    while (l.next())
        inv.lines.append({l.value(cisloc).toString().trimmed(),
                          l.value(text).toString().trimmed(),
                          l.value(dan).toInt(),
                          {money(l.value(cena)), money(l.value(cenaCzk))},
                          {money(l.value(dph)), money(l.value(dphCzk))},
                          {money(l.value(celkem)), money(l.value(celkemCzk))}});

    QList<RecapLine> recapLines;
    for (const IsdocLine& line : inv.lines)
        recapLines.append({line.rate, line.base.curr});
    // The amount due stays what the invoice asked for.
    inv.recap = invoiceRecap(recapLines, inv.currency, kurz, zaok);

    inv.uuid = uuidOf(inv.number);
    return inv;
}
