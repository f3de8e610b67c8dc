#include "invoicing/InvoiceStore.h"

#include "common/CzechFormat.h"
#include "common/Db.h"
#include "common/Refusal.h"
#include "orders/Claims.h"

#include <QSqlQuery>
#include <QVariant>

InvoiceStore::InvoiceStore(Db& db, const QString& cisloPC) : db_(db), wc_(cisloPC) {}

int InvoiceStore::prepareForPayer(const QString& cisloc) {
    key_.renew(); // a new invoice, or a new version of one
    QSqlQuery q = db_.select(
        QStringLiteral("SELECT id, P_PCR, cislofakt, MENAP, P_id FROM obj WHERE CISLOC = ?"), {cisloc});
    if (!q.next())
        throw Refusal(QStringLiteral("Doklad ") + cisloc + QStringLiteral(" již neexistuje."));
    const Columns col(q);
    const int orderId = col.value("id").toInt();
    if (col.value("P_PCR").toString() == QLatin1String("A"))
        throw Refusal(QStringLiteral("Nelze. Použij generaci z dokladu. "));
    if (!col.value("cislofakt").toString().isEmpty())
        throw Refusal(QStringLiteral("Tento doklad je již vyfakturován. "));
    const QString menap = col.value("MENAP").toString();
    const int payer = col.value("P_id").toInt();
    Claims(db_, wc_.cisloPC()).claimPayerOrders(menap, payer);
    const int days = db_.scalar(QStringLiteral("SELECT DNI FROM platce WHERE id = ?"), {payer}).toInt();

    const QString f = wc_.sqlTable(QStringLiteral("f"));
    const QString fr = wc_.sqlTable(QStringLiteral("fr"));
    makeWorkingInvoice(
        payer,
        {QStringLiteral("INSERT INTO ") + fr +
             QStringLiteral(" (id, CISLOC, OBJEDNAVKA, TEXT, CENA, CISLOZ) "
                            "SELECT ROW_NUMBER() OVER (ORDER BY CISLOC), CISLOC, P_OBJED, "
                            "CONCAT(RIGHT(N_MISTO, 45), ' - ', "
                            "RIGHT(V_MISTO, 45)), PC, RIGHT(CISLOC, 4) FROM obj "
                            "WHERE cislofakt = '' AND P_PCR <> 'A' AND MENAP = ? AND P_id = ? "
                            "AND pcpracuje = ? ORDER BY CISLOC"),
         {menap, payer, wc_.cisloPC()}},
        {QStringLiteral("UPDATE ") + f +
             QStringLiteral(" h JOIN obj o ON o.id = ? SET h.PLNENI = o.DATUM, h.MENA = o.MENAP, "
                            "h.EMAIL = o.P_EMAIL, h.VYSTAVENI = CURDATE(), "
                            "h.SPLATNOST = CURDATE() + INTERVAL ? DAY"),
         {orderId, days}});
    return days;
}

int InvoiceStore::prepareForOrder(QString* warning) {
    key_.renew(); // a new invoice, or a new version of one
    const QString o = wc_.sqlTable(QStringLiteral("o"));
    QSqlQuery q = db_.select(QStringLiteral("SELECT P_id, P_ICO, CISLOFAKT, P_PCR, V_DATUM, DATUM FROM ") +
                             o + QStringLiteral(" LIMIT 1"));
    if (!q.next())
        throw Refusal(QStringLiteral("Není otevřen žádný doklad."));
    const Columns col(q);
    const int payer = col.value("P_id").toInt();
    if (payer == 0)
        throw Refusal(QStringLiteral("Není zadán plátce"));
    if (col.value("P_ICO").toString().trimmed().isEmpty())
        throw Refusal(QStringLiteral("Není zadáno IČO plátce"));
    if (!col.value("CISLOFAKT").toString().isEmpty())
        throw Refusal(QStringLiteral("Tento doklad je již vyfakturován. "));
    const bool perStop = col.value("P_PCR").toString() == QLatin1String("A");
    QDate plneni = QDate::fromString(col.value("V_DATUM").toString().trimmed(), QStringLiteral("d.M.yyyy"));
    if (!plneni.isValid()) {
        plneni = col.value("DATUM").toDate();
        if (warning)
            *warning = QStringLiteral("DUZP nastaveno na ") + CzechFormat::date(plneni);
    }
    const int days = db_.scalar(QStringLiteral("SELECT DNI FROM platce WHERE id = ?"), {payer}).toInt();

    const QString f = wc_.sqlTable(QStringLiteral("f"));
    const QString fr = wc_.sqlTable(QStringLiteral("fr"));
    const SqlStatement lines =
        perStop
            ? SqlStatement{QStringLiteral("INSERT INTO ") + fr +
                               QStringLiteral(" (id, CISLOC, TEXT, CENA, CISLOZ) SELECT ROW_NUMBER() OVER "
                                              "(ORDER BY v.PORADI, v.id), o.CISLOC, CONCAT(RIGHT(o.N_MISTO, "
                                              "45), ' - ', RIGHT(v.V_MISTO, 45)), v.PCR, RIGHT(o.CISLOC, 4) "
                                              "FROM ") +
                               wc_.sqlTable(QStringLiteral("ov")) + QStringLiteral(" v JOIN ") + o +
                               QStringLiteral(" o ON o.CISLOC = v.CISLOC ORDER BY v.PORADI, v.id"),
                           {}}
            : SqlStatement{QStringLiteral("INSERT INTO ") + fr +
                               QStringLiteral(" (id, CISLOC, TEXT, CENA, CISLOZ) SELECT 1, CISLOC, "
                                              "CONCAT(RIGHT(N_MISTO, 45), ' - ', RIGHT(V_MISTO, 45)), PC, "
                                              "RIGHT(CISLOC, 4) FROM ") +
                               o + QStringLiteral(" LIMIT 1"),
                           {}};
    makeWorkingInvoice(
        payer, lines,
        {QStringLiteral("UPDATE ") + f + QStringLiteral(" h JOIN ") + o +
             QStringLiteral(" o SET h.PLNENI = ?, h.MENA = o.MENAP, "
                            "h.EMAIL = o.P_EMAIL, h.OBJED = o.P_OBJED, h.VYSTAVENI = CURDATE(), "
                            "h.SPLATNOST = CURDATE() + INTERVAL ? DAY"),
         {plneni, days}});
    return days;
}

// Both preparations: the working lines and header made anew, the lines filled by `lines`, the
// header from the payer's address, then `dates` (its dates and currency from the order) and the
// bank details of that currency; every line at 21 %.
void InvoiceStore::makeWorkingInvoice(int payer, const SqlStatement& lines, const SqlStatement& dates) {
    const QString f = wc_.sqlTable(QStringLiteral("f"));
    QList<SqlStatement> batch = wc_.invoiceLines() + wc_.issuedInvoiceHeader();
    batch << lines
          << SqlStatement{QStringLiteral("INSERT INTO ") + f +
                              QStringLiteral(
                                  " (ICO, DICO, ODB1, ODB2, ODB3, ODBPSC, ODB4) "
                                  "SELECT ICO, DIC, ADR1, ADR2, ADR3, ADRPSC, ADR5 FROM platce WHERE id = ?"),
                          {payer}}
          << dates
          // The firm's account and rate of the currency. A currency without its faktbu row gets
          // no account and no rate (not the column's default 1), so that the write asks for one.
          << SqlStatement{
                 QStringLiteral("UPDATE ") + f +
                     QStringLiteral(" h LEFT JOIN faktbu b ON b.MENA = h.MENA SET h.KURZ = b.KURZ, "
                                    "h.BANKA = COALESCE(b.BANKA, ''), h.UCET = COALESCE(b.UCET, ''), "
                                    "h.IBAN = COALESCE(b.IBAN, ''), h.BIC = COALESCE(b.BIC, '')"),
                 {}};
    db_.batch(batch);
    setVat(21);
}

void InvoiceStore::setVat(int rate) {
    // DECIMAL arithmetic of the server: ROUND on an exact value rounds halves away from zero.
    db_.exec(
        QStringLiteral("UPDATE ") + wc_.sqlTable(QStringLiteral("fr")) +
            QStringLiteral(
                " SET DAN = ?, DPH = ROUND(CENA * ? / 100, 2), CELKEM = CENA + ROUND(CENA * ? / 100, 2)"),
        {rate, rate, rate});
}

InvoiceRecap InvoiceStore::workingRecap() const {
    QSqlQuery h = db_.select(QStringLiteral("SELECT MENA, CAST(KURZ AS CHAR) AS KURZ FROM ") +
                             wc_.sqlTable(QStringLiteral("f")) + QStringLiteral(" LIMIT 1"));
    QString mena;
    QString kurz;
    if (h.next()) {
        const Columns col(h);
        mena = col.value("MENA").toString();
        kurz = col.value("KURZ").toString();
    }
    if (mena.trimmed().compare(QLatin1String("CZK"), Qt::CaseInsensitive) != 0 &&
        !convertToCzk(Money(), kurz))
        throw Refusal(QStringLiteral("Není zadán kurz."));
    QList<RecapLine> lines;
    QSqlQuery l = db_.select(QStringLiteral("SELECT DAN, CAST(CENA AS CHAR) AS CENA FROM ") +
                             wc_.sqlTable(QStringLiteral("fr")));
    const Columns col(l);
    const int dan = col["DAN"], cena = col["CENA"];
    while (l.next())
        lines.append({l.value(dan).toInt(), Money::fromVariant(l.value(cena)).value_or(Money())});
    return invoiceRecap(lines, mena, kurz);
}

InvoiceTotals InvoiceStore::recompute() {
    // The VAT of each rate on that rate's base, not the lines' VAT added up: the total the
    // recapitulation, the PDF and the ISDOC file show alike.
    const InvoiceRecap recap = workingRecap();
    InvoiceTotals t;
    t.sumaFa = recap.total;
    t.zaok = recap.payable;
    t.halere = recap.rounding;
    db_.exec(QStringLiteral("UPDATE ") + wc_.sqlTable(QStringLiteral("f")) +
                 QStringLiteral(" SET SUMA_FA = ?, ZAOK = ?, HALERE = ?"),
             {t.sumaFa.toString(2), t.zaok.toString(2), t.halere.toString(2)});
    return t;
}

InvoiceHeader InvoiceStore::header() {
    QSqlQuery q = db_.select(
        QStringLiteral("SELECT CFAKT, ICO, DICO, ODB1, ODB2, ODB3, ODBPSC, ODB4, EMAIL, OBJED, "
                       "PLNENI, VYSTAVENI, SPLATNOST, MENA, CAST(KURZ AS CHAR) AS KURZ, UCET, IBAN, "
                       "SUMA_FA FROM ") +
        wc_.sqlTable(QStringLiteral("f")) + QStringLiteral(" LIMIT 1"));
    InvoiceHeader h;
    if (!q.next())
        return h;
    const Columns col(q);
    const auto text = [&](const char* name) { return col.value(name).toString(); };
    h.cfakt = text("CFAKT");
    h.ico = text("ICO");
    h.dico = text("DICO");
    h.odb1 = text("ODB1");
    h.odb2 = text("ODB2");
    h.odb3 = text("ODB3");
    h.odbpsc = text("ODBPSC");
    h.odb4 = text("ODB4");
    h.email = text("EMAIL");
    h.objed = text("OBJED");
    h.plneni = col.value("PLNENI").toDate();
    h.vystaveni = col.value("VYSTAVENI").toDate();
    h.splatnost = col.value("SPLATNOST").toDate();
    h.mena = text("MENA");
    h.kurz = text("KURZ");
    // 25.000000 -> 25, 24.335000 -> 24.335: the rate as typed, without trailing zeros.
    if (h.kurz.contains(u'.')) {
        while (h.kurz.endsWith(u'0'))
            h.kurz.chop(1);
        if (h.kurz.endsWith(u'.'))
            h.kurz.chop(1);
    }
    h.ucet = text("UCET");
    h.iban = text("IBAN");
    h.sumaFa = Money::fromVariant(col.value("SUMA_FA")).value_or(Money());
    return h;
}

QList<InvoiceLine> InvoiceStore::lines() {
    QSqlQuery q =
        db_.select(QStringLiteral("SELECT id, CFAKT, CISLOC, CISLOZ, OBJEDNAVKA, TEXT, CENA, DAN, DPH, "
                                  "CELKEM FROM ") +
                   wc_.sqlTable(QStringLiteral("fr")) + QStringLiteral(" ORDER BY id"));
    const Columns col(q);
    const int id = col["id"], cfakt = col["CFAKT"], cisloc = col["CISLOC"], cisloz = col["CISLOZ"],
              objednavka = col["OBJEDNAVKA"], text = col["TEXT"], cena = col["CENA"], dan = col["DAN"],
              dph = col["DPH"], celkem = col["CELKEM"];
    QList<InvoiceLine> out;
    while (q.next()) {
        InvoiceLine l;
        l.id = q.value(id).toInt();
        l.cfakt = q.value(cfakt).toString();
        l.cisloc = q.value(cisloc).toString();
        l.cisloz = q.value(cisloz).toString();
        l.objednavka = q.value(objednavka).toString();
        l.text = q.value(text).toString();
        l.cena = Money::fromVariant(q.value(cena)).value_or(Money());
        l.dan = q.value(dan).toInt();
        l.dph = Money::fromVariant(q.value(dph)).value_or(Money());
        l.celkem = Money::fromVariant(q.value(celkem)).value_or(Money());
        out << l;
    }
    return out;
}

void InvoiceStore::updateLine(int id, const QString& text, const QString& objednavka) {
    db_.exec(QStringLiteral("UPDATE ") + wc_.sqlTable(QStringLiteral("fr")) +
                 QStringLiteral(" SET TEXT = ?, OBJEDNAVKA = ? WHERE id = ?"),
             {text, objednavka, id});
}

void InvoiceStore::setMark(int id, bool marked) {
    db_.exec(QStringLiteral("UPDATE ") + wc_.sqlTable(QStringLiteral("fr")) +
                 QStringLiteral(" SET CFAKT = ? WHERE id = ?"),
             {marked ? QStringLiteral("x") : QString(), id});
}

void InvoiceStore::clearMarks() {
    db_.exec(QStringLiteral("UPDATE ") + wc_.sqlTable(QStringLiteral("fr")) +
             QStringLiteral(" SET CFAKT = '' WHERE CFAKT = 'x'"));
}

void InvoiceStore::deleteLine(int id) {
    db_.exec(QStringLiteral("DELETE FROM ") + wc_.sqlTable(QStringLiteral("fr")) +
                 QStringLiteral(" WHERE id = ?"),
             {id});
}

void InvoiceStore::deleteOrders(const QStringList& cislocs) {
    for (const QString& c : cislocs)
        db_.exec(QStringLiteral("DELETE FROM ") + wc_.sqlTable(QStringLiteral("fr")) +
                     QStringLiteral(" WHERE CISLOC = ?"),
                 {c});
}

void InvoiceStore::keepMarked() {
    db_.exec(QStringLiteral("DELETE FROM ") + wc_.sqlTable(QStringLiteral("fr")) +
             QStringLiteral(" WHERE CFAKT <> 'x'"));
}

bool InvoiceStore::setPayer(int payerId) {
    if (db_.scalar(QStringLiteral("SELECT COUNT(*) FROM platce WHERE id = ?"), {payerId}).toInt() == 0)
        return false;
    db_.exec(
        QStringLiteral("UPDATE ") + wc_.sqlTable(QStringLiteral("f")) +
            QStringLiteral(" h JOIN platce p ON p.id = ? SET h.ICO = p.ICO, h.DICO = p.DIC, h.ODB1 = p.ADR1, "
                           "h.ODB2 = p.ADR2, h.ODB3 = p.ADR3, h.ODBPSC = p.ADRPSC, h.ODB4 = p.ADR5"),
        {payerId});
    return true;
}

void InvoiceStore::setHeader(const QDate& plneni, const QDate& vystaveni, const QDate& splatnost,
                             const QString& kurz, const QString& objed) {
    QString k = kurz.trimmed();
    k.replace(u',', u'.');
    db_.exec(QStringLiteral("UPDATE ") + wc_.sqlTable(QStringLiteral("f")) +
                 QStringLiteral(" SET PLNENI = ?, VYSTAVENI = ?, SPLATNOST = ?, KURZ = ?, OBJED = ?"),
             {plneni, vystaveni, splatnost, k.isEmpty() ? QVariant() : QVariant(k), objed});
}

QString InvoiceStore::writeNew(bool vat21, int newPayerId) {
    const QString f = wc_.sqlTable(QStringLiteral("f"));
    const QString fr = wc_.sqlTable(QStringLiteral("fr"));
    const QDate issued = db_.scalar(QStringLiteral("SELECT VYSTAVENI FROM ") + f).toDate();
    const int year = issued.year();
    const qint64 first = qint64(year % 100) * 10000000 + 100001;

    WriteBack w(wc_);
    w.dropLineMark();
    w.add(QStringLiteral("INSERT INTO cisdokl (ROK, TYPD, CISLO0, CISLOPC) VALUES (?, 'FA', ?, ?)"),
          {year, first, wc_.cisloPC()});
    w.add(QStringLiteral("UPDATE ") + f + QStringLiteral(" SET CFAKT = @CisDo, ROKD = ?"),
          {QString::number(year)});
    w.add(QStringLiteral("UPDATE ") + fr + QStringLiteral(" SET CFAKT = @CisDo"));
    addWrite(w, vat21, newPayerId);
    writeOnce(db_, key_, QStringLiteral("fakt"), [&] { run(w); });
    if (key_.foundWritten())
        return db_.scalar(QStringLiteral("SELECT CFAKT FROM fakt WHERE KLIC_ZAPISU = ?"), {key_.text()})
            .toString();
    return db_.scalar(QStringLiteral("SELECT CFAKT FROM ") + f).toString();
}

// The common part of both writes, once the working invoice carries its number: the currency's
// rate, the recapitulation in CZK, fakt and fakt_rad, the orders marked and moved.
void InvoiceStore::addWrite(WriteBack& w, bool vat21, int newPayerId) const {
    const QString f = wc_.sqlTable(QStringLiteral("f"));
    const QString fr = wc_.sqlTable(QStringLiteral("fr"));
    w.add(QStringLiteral("UPDATE faktbu b JOIN ") + f +
          QStringLiteral(" h ON h.MENA = b.MENA SET b.KURZ = h.KURZ"));
    // The totals and the recapitulation in CZK from the lines and the rate as written. With VAT
    // the 0 % base holds the rounding in CZK, without VAT the whole base.
    const InvoiceRecap recap = workingRecap();
    const RecapRate* standard = recap.rate(21);
    const RecapRate* exempt = recap.rate(0);
    const Money z0 = (exempt ? exempt->baseCzk : Money()) + (vat21 ? recap.roundingCzk : Money());
    w.add(
        QStringLiteral("UPDATE ") + f +
            QStringLiteral(" SET SUMA_FA = ?, ZAOK = ?, HALERE = ?, SUMA_ZV = ?, SUMA_DPHV = ?, SUMA_Z0 = ?"),
        {recap.total.toString(2), recap.payable.toString(2), recap.rounding.toString(2),
         (standard ? standard->baseCzk : Money()).toString(2),
         (standard ? standard->vatCzk : Money()).toString(2), z0.toString(2)});
    w.add(QStringLiteral("UPDATE ") + f + QStringLiteral(" SET id = 0, KLIC_ZAPISU = ?"), {key_.text()});
    w.add(QStringLiteral("UPDATE ") + fr + QStringLiteral(" SET id = 0"));
    w.copyBack(QStringLiteral("f"), QStringLiteral("fakt"));
    w.copyBack(QStringLiteral("fr"), QStringLiteral("fakt_rad"));
    w.add(QStringLiteral("UPDATE obj o JOIN ") + fr +
          QStringLiteral(" r ON r.CISLOC = o.CISLOC SET o.CISLOFAKT = r.CFAKT"));
    if (newPayerId > 0)
        w.add(QStringLiteral("UPDATE obj o JOIN ") + fr +
                  QStringLiteral(" r ON r.CISLOC = o.CISLOC JOIN platce p ON p.id = ? "
                                 "SET o.P_id = p.id, o.P_ico = p.ICO, o.P_adresa = p.ADRESA"),
              {newPayerId});
}

bool InvoiceStore::prepareCorrection(const QString& cfakt) {
    key_.renew(); // a new invoice, or a new version of one
    // An order may name an invoice whose row is gone: the window would open on nothing.
    const auto missing = [&] {
        return Refusal(QStringLiteral("Faktura ") + cfakt + QStringLiteral(" neexistuje."));
    };
    if (!db_.scalar(QStringLiteral("SELECT 1 FROM fakt WHERE CFAKT = ? LIMIT 1"), {cfakt}).isValid())
        throw missing();
    Claims(db_, wc_.cisloPC()).claimInvoice(cfakt);
    db_.batch(wc_.invoiceLines(cfakt) + wc_.issuedInvoiceHeader(cfakt));
    // Deleted meanwhile (the caller releases the claims).
    if (!db_.scalar(QStringLiteral("SELECT 1 FROM ") + wc_.sqlTable(QStringLiteral("f")) +
                    QStringLiteral(" LIMIT 1"))
             .isValid())
        throw missing();
    db_.exec(QStringLiteral("UPDATE ") + wc_.sqlTable(QStringLiteral("fr")) +
             QStringLiteral(" SET CISLOZ = RIGHT(CISLOC, 4)"));
    return db_.scalar(QStringLiteral("SELECT DAN FROM ") + wc_.sqlTable(QStringLiteral("fr")) +
                      QStringLiteral(" ORDER BY id LIMIT 1"))
               .toInt() != 0;
}

void InvoiceStore::writeCorrection(bool vat21, int newPayerId, const QString& reason) {
    const QString cfakt =
        db_.scalar(QStringLiteral("SELECT CFAKT FROM ") + wc_.sqlTable(QStringLiteral("f"))).toString();
    WriteBack w(wc_);
    w.dropLineMark();
    // The version being replaced, header and lines under one time stamp.
    w.add(QStringLiteral("SET @T = NOW()"));
    w.add(QStringLiteral("INSERT INTO fakt_puvodni SELECT f.*, @T, ?, ?, NULL FROM fakt f WHERE f.CFAKT = ?"),
          {wc_.cisloPC(), reason.left(100), cfakt});
    w.add(QStringLiteral(
              "INSERT INTO fakt_rad_puvodni SELECT r.*, @T, ?, NULL FROM fakt_rad r WHERE r.CFAKT = ?"),
          {wc_.cisloPC(), cfakt});
    w.add(QStringLiteral("UPDATE obj SET CISLOFAKT = '' WHERE CISLOFAKT = ?"), {cfakt});
    w.add(QStringLiteral("DELETE FROM fakt WHERE CFAKT = ?"), {cfakt});
    w.add(QStringLiteral("DELETE FROM fakt_rad WHERE CFAKT = ?"), {cfakt});
    addWrite(w, vat21, newPayerId);
    writeOnce(db_, key_, QStringLiteral("fakt"), [&] { run(w); });
}

// The write's DDL drops CISLOZ from the lines before its transaction. When the transaction
// fails, the column comes back with its values, so the window goes on over the lines as they
// were and the write can simply be tried again.
void InvoiceStore::run(const WriteBack& w) {
    try {
        w.run(db_);
    } catch (const DbError&) {
        const QString fr = wc_.sqlTable(QStringLiteral("fr"));
        try {
            if (!db_.exec(QStringLiteral("SHOW COLUMNS FROM ") + fr + QStringLiteral(" LIKE 'CISLOZ'"))
                     .next()) {
                db_.exec(QStringLiteral("ALTER TABLE ") + fr +
                         QStringLiteral(" ADD COLUMN CISLOZ CHAR(4) NOT NULL DEFAULT '' AFTER id"));
                db_.exec(QStringLiteral("UPDATE ") + fr + QStringLiteral(" SET CISLOZ = RIGHT(CISLOC, 4)"));
            }
        } catch (const DbError&) {
            // The write's own error is the one to report.
        }
        throw;
    }
}
