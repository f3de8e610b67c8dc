#include "orders/OrderStore.h"

#include <QSqlRecord>

namespace {

QString suffixOf(StopSide side) {
    return side == StopSide::Loading ? QStringLiteral("on") : QStringLiteral("ov");
}
QString displaySuffixOf(StopSide side) {
    return side == StopSide::Loading ? QStringLiteral("on2") : QStringLiteral("ov2");
}
QString prefixOf(StopSide side) {
    return side == StopSide::Loading ? QStringLiteral("N_") : QStringLiteral("V_");
}
Money money(const QVariant& v) {
    return Money::fromVariant(v).value_or(Money());
}

} // namespace

OrderStore::OrderStore(Db& db, const QString& cisloPC) : db_(db), wc_(cisloPC) {}

// --- Working tables ---------------------------------------------------------------------------

void OrderStore::prepareNew() {
    key_.renew(); // a new edit of an order
    QList<SqlStatement> b = wc_.orderHeader();
    b.append({QStringLiteral("INSERT INTO ") + wc_.sqlTable(QStringLiteral("o")) +
                  QStringLiteral(" (id, DATUM, MENA, MENAP, SPLATNOSTDNI, KURZ, KURZP, ROK) "
                                 "VALUES (0, NOW(), 'CZK', 'CZK', 60, 1, 1, YEAR(NOW()))"),
              {}});
    b += wc_.loadingStops() + wc_.loadingDisplay() + wc_.unloadingStops() + wc_.unloadingDisplay();
    db_.batch(b);
}

void OrderStore::prepareCopyOf(const QString& cisloc) {
    key_.renew(); // a new edit of an order
    db_.batch(wc_.orderHeader(cisloc) + wc_.loadingStops(cisloc) + wc_.loadingDisplay() +
              wc_.unloadingStops(cisloc) + wc_.unloadingDisplay());
}

void OrderStore::makeCopyNew(const QDateTime& now) {
    db_.exec(QStringLiteral("UPDATE ") + wc_.sqlTable(QStringLiteral("o")) +
                 QStringLiteral(" SET CISOBJ = 0, id = 0, DATUM = ?, ROK = ?, CISLOFAKT = '', PROVIZE = 0, "
                                "P_OBJED = ''"),
             {now.date(), now.date().year()});
}

QVariantMap OrderStore::header() {
    QSqlQuery q = db_.exec(QStringLiteral("SELECT * FROM ") + wc_.sqlTable(QStringLiteral("o")) +
                           QStringLiteral(" LIMIT 1"));
    QVariantMap row;
    if (!q.next())
        return row;
    const QSqlRecord r = q.record();
    for (int i = 0; i < r.count(); ++i)
        row.insert(r.fieldName(i).toUpper(), r.value(i));
    return row;
}

namespace {

// UPDATE of the one header row with every value of `row`.
SqlStatement headerUpdate(const WorkingCopy& wc, const QVariantMap& row) {
    QString sql = QStringLiteral("UPDATE ") + wc.sqlTable(QStringLiteral("o")) + QStringLiteral(" SET ");
    QVariantList binds;
    bool first = true;
    for (auto it = row.cbegin(); it != row.cend(); ++it) {
        if (!first)
            sql += QStringLiteral(", ");
        first = false;
        sql += sqlIdentifier(it.key()) + QStringLiteral(" = ?");
        binds << it.value();
    }
    return {sql, binds};
}

} // namespace

void OrderStore::writeHeader(const QVariantMap& row) {
    if (row.isEmpty())
        return;
    const SqlStatement s = headerUpdate(wc_, row);
    db_.exec(s.sql, s.binds);
}

// --- Stops ------------------------------------------------------------------------------------

QList<Stop> OrderStore::stops(StopSide side) {
    const QString p = prefixOf(side);
    // Both sides under the same names.
    QSqlQuery q = db_.exec(
        QStringLiteral("SELECT PORADI, ") + p + QStringLiteral("MISTO AS MISTO, ") + p +
        QStringLiteral("MISTO2 AS MISTO2, ") + p + QStringLiteral("id AS MISTO_id, ") +
        (side == StopSide::Unloading ? QStringLiteral("PCR") : QStringLiteral("0 AS PCR")) +
        QStringLiteral(" FROM ") + wc_.sqlTable(suffixOf(side)) + QStringLiteral(" ORDER BY PORADI, id"));
    const Columns col(q);
    const int poradi = col["PORADI"], misto = col["MISTO"], misto2 = col["MISTO2"], placeId = col["MISTO_id"],
              pcr = col["PCR"];
    QList<Stop> out;
    while (q.next())
        out.append({q.value(poradi).toInt(), q.value(misto).toString(), q.value(misto2).toString(),
                    q.value(placeId).toInt(), money(q.value(pcr))});
    return out;
}

std::optional<Stop> OrderStore::stop(StopSide side, int poradi) {
    for (const Stop& s : stops(side))
        if (s.poradi == poradi)
            return s;
    return std::nullopt;
}

int OrderStore::lastPoradi(StopSide side) {
    return db_.scalar(QStringLiteral("SELECT COALESCE(MAX(PORADI), 0) FROM ") + wc_.sqlTable(suffixOf(side)))
        .toInt();
}

void OrderStore::putStop(StopSide side, const Stop& s) {
    const QString t = wc_.sqlTable(suffixOf(side));
    const QString p = prefixOf(side);
    db_.exec(QStringLiteral("DELETE FROM ") + t + QStringLiteral(" WHERE PORADI = ?"), {s.poradi});
    // The id is given explicitly: after a failed save the table's key and auto-increment may
    // already be gone, and the stop must still go in.
    if (side == StopSide::Loading)
        db_.exec(QStringLiteral("INSERT INTO ") + t + QStringLiteral(" (id, ") + p +
                     QStringLiteral("MISTO, ") + p +
                     QStringLiteral("id, PORADI) SELECT COALESCE(MAX(id), 0) + 1, ?, ?, ? FROM ") + t,
                 {s.misto, s.placeId, s.poradi});
    else
        db_.exec(QStringLiteral("INSERT INTO ") + t + QStringLiteral(" (id, ") + p +
                     QStringLiteral("MISTO, ") + p +
                     QStringLiteral("id, PORADI, PCR) SELECT COALESCE(MAX(id), 0) + 1, ?, ?, ?, ? FROM ") + t,
                 {s.misto, s.placeId, s.poradi, s.pcr.toString(2)});
}

void OrderStore::deleteStop(StopSide side, int poradi) {
    db_.exec(QStringLiteral("DELETE FROM ") + wc_.sqlTable(suffixOf(side)) +
                 QStringLiteral(" WHERE PORADI = ?"),
             {poradi});
}

OrderStore::Display OrderStore::rebuildDisplay(StopSide side) {
    const QString t = wc_.sqlTable(suffixOf(side));
    const QString d = wc_.sqlTable(displaySuffixOf(side));
    const QString p = prefixOf(side);
    const bool v = side == StopSide::Unloading;
    db_.batch({
        {QStringLiteral("DELETE FROM ") + d, {}},
        {QStringLiteral("INSERT INTO ") + d + QStringLiteral(" (CISOBJ, OBJ_id, ROK, ") + p +
             QStringLiteral("MISTO, ") + p + QStringLiteral("id") +
             (v ? QStringLiteral(", PCR") : QString()) +
             QStringLiteral(") SELECT PORADI, 1, CAST(PORADI AS CHAR), ") + p + QStringLiteral("MISTO, ") +
             p + QStringLiteral("id") + (v ? QStringLiteral(", PCR") : QString()) + QStringLiteral(" FROM ") +
             t + QStringLiteral(" ORDER BY PORADI"),
         {}},
        {QStringLiteral("INSERT INTO ") + d + QStringLiteral(" (CISOBJ, OBJ_id, ROK, ") + p +
             QStringLiteral("MISTO, ") + p + QStringLiteral("id) SELECT PORADI, 2, '', ") + p +
             QStringLiteral("MISTO2, ") + p + QStringLiteral("id FROM ") + t +
             QStringLiteral(" WHERE COALESCE(") + p + QStringLiteral("MISTO2, '') <> '' ORDER BY PORADI"),
         {}},
    });
    QSqlQuery q = db_.exec(QStringLiteral("SELECT COUNT(*) AS pocet, ") +
                           (v ? QStringLiteral("COALESCE(SUM(PCR), 0)") : QStringLiteral("0")) +
                           QStringLiteral(" AS soucet FROM ") + t);
    Display out;
    if (q.next()) {
        const Columns col(q);
        out.stops = col.value("pocet").toInt();
        out.priceSum = money(col.value("soucet"));
    }
    return out;
}

int OrderStore::displayRows(StopSide side) {
    return db_.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + wc_.sqlTable(displaySuffixOf(side))).toInt();
}

QString OrderStore::firstPlace(StopSide side) {
    return db_
        .scalar(QStringLiteral("SELECT ") + prefixOf(side) + QStringLiteral("MISTO FROM ") +
                wc_.sqlTable(displaySuffixOf(side)) + QStringLiteral(" ORDER BY CISOBJ, OBJ_id LIMIT 1"))
        .toString();
}

QString OrderStore::displayQuery(StopSide side) const {
    const QString p = prefixOf(side);
    return QStringLiteral("SELECT ROK, ") + p + QStringLiteral("MISTO, ") +
           (side == StopSide::Unloading ? QStringLiteral("PCR, ") : QString()) +
           QStringLiteral("CISOBJ FROM ") + wc_.sqlTable(displaySuffixOf(side)) +
           QStringLiteral(" ORDER BY CISOBJ, OBJ_id");
}

QString OrderStore::stopText(const QList<Stop>& stops) {
    QStringList lines;
    for (const Stop& s : stops)
        lines << QString::number(s.poradi) + QStringLiteral(". ") + s.misto;
    return lines.join(QStringLiteral("\r\n"));
}

// --- Code lists -------------------------------------------------------------------------------

Money OrderStore::eurRate() {
    return money(
        db_.scalar(QStringLiteral("SELECT KURZ FROM faktbu WHERE MENA = 'EUR' ORDER BY id LIMIT 1")));
}

QList<int> OrderStore::carriersWithCode(const QString& raal) {
    QSqlQuery q = db_.exec(QStringLiteral("SELECT id FROM dopravce WHERE RAAL = ? ORDER BY id"), {raal});
    QList<int> out;
    while (q.next())
        out << q.value(0).toInt();
    return out;
}

std::optional<Partner> OrderStore::carrier(int id) {
    QSqlQuery q =
        db_.exec(QStringLiteral("SELECT id, RAAL, ADRESA, TELEFON, EMAIL FROM dopravce WHERE id = ?"), {id});
    if (!q.next())
        return std::nullopt;
    const Columns col(q);
    return Partner{col.value("id").toInt(),        col.value("RAAL").toString(),
                   col.value("ADRESA").toString(), col.value("TELEFON").toString(),
                   col.value("EMAIL").toString(),  {}};
}

int OrderStore::insertCarrier(const Partner& p) {
    db_.exec(QStringLiteral("INSERT INTO dopravce (ADRESA, TELEFON, EMAIL, RAAL) VALUES (?, ?, ?, ?)"),
             {p.adresa, p.telefon, p.email, p.code});
    return db_.scalar(QStringLiteral("SELECT LAST_INSERT_ID() AS aaa")).toInt();
}

void OrderStore::updateCarrier(const Partner& p) {
    db_.exec(QStringLiteral("UPDATE dopravce SET ADRESA = ?, TELEFON = ?, EMAIL = ?, RAAL = ? WHERE id = ?"),
             {p.adresa, p.telefon, p.email, p.code, p.id});
}

std::optional<Partner> OrderStore::payer(int id) {
    QSqlQuery q = db_.exec(
        QStringLiteral(
            "SELECT id, ICO, ADRESA, TELEFON, EMAIL, EMAIL2, EMAIL3, EMAIL4 FROM platce WHERE id = ?"),
        {id});
    if (!q.next())
        return std::nullopt;
    const Columns col(q);
    const QString email = col.value("EMAIL").toString();
    return Partner{col.value("id").toInt(),
                   col.value("ICO").toString(),
                   col.value("ADRESA").toString(),
                   col.value("TELEFON").toString(),
                   email,
                   {email, col.value("EMAIL2").toString(), col.value("EMAIL3").toString(),
                    col.value("EMAIL4").toString()}};
}

void OrderStore::insertGoodsType(const QString& popis) {
    db_.exec(QStringLiteral("INSERT INTO typzbozi (POPIS) VALUES (?)"), {popis});
}

QString OrderStore::dateText(int id) {
    return db_.scalar(QStringLiteral("SELECT N_DATUM2 FROM datum2_n WHERE id = ?"), {id}).toString();
}

void OrderStore::insertDateText(const QString& text) {
    db_.exec(QStringLiteral("INSERT INTO datum2_n (N_DATUM2) VALUES (?)"), {text});
}

std::optional<QString> OrderStore::place(int id) {
    const QVariant v = db_.scalar(QStringLiteral("SELECT ADRESA FROM mista WHERE id = ?"), {id});
    if (!v.isValid())
        return std::nullopt;
    return v.toString();
}

int OrderStore::insertPlace(const QString& adresa) {
    db_.exec(QStringLiteral("INSERT INTO mista (ADRESA) VALUES (?)"), {adresa});
    return db_.scalar(QStringLiteral("SELECT LAST_INSERT_ID() AS aaa")).toInt();
}

// --- Write-backs ------------------------------------------------------------------------------

OrderKey OrderStore::writeOrder(const QVariantMap& row, bool correction) {
    const int rok = row.value(QStringLiteral("ROK")).toInt();
    const QString o = wc_.sqlTable(QStringLiteral("o"));
    WriteBack w(wc_);
    w.dropStopKey(QStringLiteral("on"));
    w.dropStopKey(QStringLiteral("ov"));
    w.add(headerUpdate(wc_, row));
    if (correction) {
        const QString cisloc = row.value(QStringLiteral("CISLOC")).toString();
        w.add(QStringLiteral("SET @CisDo = ?"), {row.value(QStringLiteral("CISOBJ")).toInt()});
        for (const char* t : {"obj", "obj_nakla", "obj_vykla"})
            w.add(QStringLiteral("DELETE FROM ") + QLatin1String(t) + QStringLiteral(" WHERE CISLOC = ?"),
                  {cisloc});
    } else {
        w.add(QStringLiteral("INSERT INTO cisdokl (ROK, TYPD, CISLO0, CISLOPC) VALUES (?, 'OBJ', 1, ?)"),
              {rok, wc_.cisloPC()});
    }
    w.add(QStringLiteral("UPDATE ") + o +
              QStringLiteral(" SET CISOBJ = @CisDo, ROK = ?, CISLOC = ? * 100000 + @CisDo"),
          {rok, rok});
    for (const char* s : {"on", "ov"})
        w.add(QStringLiteral("UPDATE ") + wc_.sqlTable(QLatin1String(s)) +
                  QStringLiteral(" SET CISOBJ = @CisDo, id = 0, ROK = ?, CISLOC = ? * 100000 + @CisDo"),
              {rok, rok});
    w.add(QStringLiteral("UPDATE ") + o + QStringLiteral(" SET KLIC_ZAPISU = ?"), {key_.text()});
    w.copyBack(QStringLiteral("o"), QStringLiteral("obj"));
    w.copyBack(QStringLiteral("on"), QStringLiteral("obj_nakla"));
    w.copyBack(QStringLiteral("ov"), QStringLiteral("obj_vykla"));
    writeOnce(db_, key_, QStringLiteral("obj"), [&] { w.run(db_); });

    QSqlQuery q =
        key_.foundWritten()
            ? db_.exec(QStringLiteral("SELECT ROK, CISOBJ, CISLOC FROM obj WHERE KLIC_ZAPISU = ?"),
                       {key_.text()})
            : db_.exec(QStringLiteral("SELECT ROK, CISOBJ, CISLOC FROM ") + o + QStringLiteral(" LIMIT 1"));
    OrderKey key;
    if (q.next()) {
        const Columns col(q);
        key = {col.value("ROK").toInt(), col.value("CISOBJ").toInt(), col.value("CISLOC").toString()};
    }
    return key;
}

OrderKey OrderStore::writePrices(const QVariantMap& row) {
    const QString cisloc = row.value(QStringLiteral("CISLOC")).toString();
    const QString cfakt = row.value(QStringLiteral("CISLOFAKT")).toString();
    const int rok = row.value(QStringLiteral("ROK")).toInt();
    const bool perStop = row.value(QStringLiteral("P_PCR")).toString() == QLatin1String("A");
    const QString menap = row.value(QStringLiteral("MENAP")).toString();
    auto m = [&](const char* c) { return money(row.value(QLatin1String(c))).toString(4); };

    WriteBack w(wc_);
    if (perStop) {
        w.dropStopKey(QStringLiteral("ov"));
        w.recreate(wc_.invoiceLines({}, false));
    }
    w.add(headerUpdate(wc_, row));
    w.add(
        QStringLiteral("UPDATE obj SET NC = ?, PC = ?, PROVIZE = ?, ZISK = ?, KURZ = ?, KURZP = ?, MENA = ?, "
                       "MENAP = ?, KLIC_ZAPISU = ? WHERE CISLOC = ?"),
        {m("NC"), m("PC"), m("PROVIZE"), m("ZISK"), row.value(QStringLiteral("KURZ")),
         row.value(QStringLiteral("KURZP")), row.value(QStringLiteral("MENA")), menap, key_.text(), cisloc});
    w.add(QStringLiteral("UPDATE fakt SET MENA = ? WHERE CFAKT = ?"), {menap, cfakt});
    w.add(QStringLiteral(
              "UPDATE fakt f JOIN faktbu b ON b.id = (SELECT MIN(id) FROM faktbu WHERE MENA = ?) "
              "SET f.KURZ = b.KURZ, f.BANKA = b.BANKA, f.UCET = b.UCET, f.IBAN = b.IBAN, f.BIC = b.BIC "
              "WHERE f.CFAKT = ?"),
          {menap, cfakt});
    if (!perStop) {
        // MySQL assigns left to right: DPH from the new CENA, CELKEM from the new DPH.
        w.add(QStringLiteral("UPDATE fakt_rad SET CENA = ?, DPH = CENA * DAN / 100, CELKEM = CENA + DPH "
                             "WHERE CFAKT = ? AND CISLOC = ?"),
              {m("PC"), cfakt, cisloc});
    } else {
        const QString ov = wc_.sqlTable(QStringLiteral("ov"));
        const QString fr = wc_.sqlTable(QStringLiteral("fr"));
        w.add(QStringLiteral("UPDATE obj SET V_TXT = ? WHERE CISLOC = ?"),
              {row.value(QStringLiteral("V_TXT")), cisloc});
        w.add(QStringLiteral("SET @CisDo = ?"), {row.value(QStringLiteral("CISOBJ")).toInt()});
        w.add(QStringLiteral("DELETE FROM obj_vykla WHERE CISLOC = ?"), {cisloc});
        w.add(QStringLiteral("UPDATE ") + ov +
                  QStringLiteral(" SET CISOBJ = @CisDo, id = 0, ROK = ?, CISLOC = ? * 100000 + @CisDo"),
              {rok, rok});
        w.copyBack(QStringLiteral("ov"), QStringLiteral("obj_vykla"));
        // The invoice's VAT rate is that of its first line, read before this order's lines go.
        w.add(
            QStringLiteral("INSERT INTO ") + fr +
                QStringLiteral(
                    " (id, CFAKT, CISLOC, TEXT, CENA, DAN, DPH, CELKEM) "
                    "SELECT 0, ?, v.CISLOC, CONCAT(RIGHT(?, 45), ' - ', RIGHT(COALESCE(v.V_MISTO, ''), 45)), "
                    "v.PCR, COALESCE((SELECT DAN FROM fakt_rad WHERE CFAKT = ? ORDER BY id LIMIT 1), 0), "
                    "0, 0 FROM ") +
                ov + QStringLiteral(" v ORDER BY v.PORADI"),
            {cfakt, row.value(QStringLiteral("N_MISTO")).toString(), cfakt});
        w.add(QStringLiteral("UPDATE ") + fr +
              QStringLiteral(" SET DPH = CENA * DAN / 100, CELKEM = CENA + DPH"));
        w.add(QStringLiteral("DELETE FROM fakt_rad WHERE CFAKT = ? AND CISLOC = ?"), {cfakt, cisloc});
        w.copyBack(QStringLiteral("fr"), QStringLiteral("fakt_rad"));
    }
    writeOnce(db_, key_, QStringLiteral("obj"), [&] { w.run(db_); });
    return {rok, row.value(QStringLiteral("CISOBJ")).toInt(), cisloc};
}
