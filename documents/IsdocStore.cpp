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

Money money(const QSqlQuery& q, int column) {
    return Money::fromVariant(q.value(column)).value_or(Money());
}

// Amount columns as exact decimal text: x in the invoice's currency, then x in CZK.
QString pair(const QString& x) {
    return QStringLiteral("CAST(%1 AS CHAR), CAST(IF(f.MENA = 'CZK', %1, ROUND(%1 * f.KURZ, 2)) AS CHAR)")
        .arg(x);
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
    QSqlQuery h =
        db_.exec(QStringLiteral(
                     "SELECT f.CFAKT, f.ICO, f.DICO, f.ODB1, f.ODB2, f.ODB3, f.ODB4, f.ODBPSC, f.SPLATNOST, "
                     "f.VYSTAVENI, f.PLNENI, CAST(f.ZAOK AS CHAR), f.MENA, CAST(f.KURZ AS CHAR), "
                     "f.BANKA, f.UCET, f.IBAN, f.BIC FROM fakt f WHERE f.CFAKT = ?"),
                 {cfakt});
    if (!h.next())
        throw Refusal(QStringLiteral("Faktura ") + cfakt + QStringLiteral(" nenalezena."));
    const auto s = [&](int i) { return h.value(i).toString().trimmed(); };
    inv.number = s(0);
    inv.ico = s(1);
    inv.dic = s(2);
    inv.name1 = s(3);
    inv.name2 = s(4);
    inv.street = s(5);
    inv.town = s(6);
    inv.postcode = s(7);
    inv.due = h.value(8).toDate();
    inv.issued = h.value(9).toDate();
    inv.taxPoint = h.value(10).toDate();
    const Money zaok = money(h, 11);
    inv.currency = s(12).toUpper();
    const QString kurz = s(13);
    inv.rate = trimmedRate(kurz);
    inv.bank = s(14);
    inv.account = s(15);
    inv.iban = s(16);
    inv.bic = s(17);

    QSqlQuery l =
        db_.exec(QStringLiteral("SELECT r.CISLOC, r.TEXT, r.DAN, ") + pair(QStringLiteral("r.CENA")) +
                     QStringLiteral(", ") + pair(QStringLiteral("r.DPH")) + QStringLiteral(", ") +
                     pair(QStringLiteral("r.CELKEM")) +
                     QStringLiteral(" FROM fakt_rad r JOIN fakt f ON f.CFAKT = r.CFAKT "
                                    "WHERE r.CFAKT = ? ORDER BY r.id"),
                 {cfakt});
    while (l.next())
        inv.lines.append({l.value(0).toString().trimmed(),
                          l.value(1).toString().trimmed(),
                          l.value(2).toInt(),
                          {money(l, 3), money(l, 4)},
                          {money(l, 5), money(l, 6)},
                          {money(l, 7), money(l, 8)}});

    QList<RecapLine> recapLines;
    for (const IsdocLine& line : inv.lines)
        recapLines.append({line.rate, line.base.curr});
    // The amount due stays what the invoice asked for.
    inv.recap = invoiceRecap(recapLines, inv.currency, kurz, zaok);

    inv.uuid = uuidOf(inv.number);
    return inv;
}
