#include "payments/StatementImport.h"

#include "common/CzechFormat.h"
#include "common/Dialogs.h"
#include "common/FileUtil.h"
#include "core/Session.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>

#include <algorithm>

namespace {
// A bound date: NULL for none.
QVariant dateValue(const QDate& d) {
    return d.isValid() ? QVariant(d) : QVariant(QMetaType::fromType<QDate>());
}

// The statement's key column of saldo_vypisy: the date as text, empty without one, so that a
// statement without a date is kept unique as well.
QString dateKey(const QDate& d) {
    return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

// The payment triggers' per-row totals switched off for this session while it lasts (when on),
// and on again however the booking ends.
class DeferredTotals {
public:
    DeferredTotals(Db& db, bool on) : db_(db), on_(on) {
        if (on_)
            db_.exec(QStringLiteral("SET @uhrady_odlozit = 1"));
    }
    ~DeferredTotals() {
        try {
            end();
        } catch (const DbError&) {
            // the connection is gone, and the session variable with it
        }
    }
    void end() {
        if (on_)
            db_.exec(QStringLiteral("SET @uhrady_odlozit = 0"));
        on_ = false;
    }

private:
    Db& db_;
    bool on_;
};

constexpr int kDuplicateKey = 1062;

// The working rows booked as payments of a matched invoice: credits, debits and credits taken
// back (the last two as negative payments).
const QString kBookedPayments =
    QStringLiteral(" WHERE PORCIS = 2 AND TYP IN ('1', '2', '5') AND idFAKT <> 0");

} // namespace

StatementImport::StatementImport(Db& db, const QString& cisloPC)
    : db_(db), tables_(cisloPC), loader_(db, tables_) {}

void StatementImport::matchReversals() {
    // A credit taken back (code 5) is matched to one credit of the same symbol, amount and
    // counter-account booked as a payment before (or earlier in this statement) and not taken back
    // yet; it is then booked as a negative payment of that credit's invoice. A debit taken back
    // (code 4) and a credit taken back that matches nothing are only reported. Statements hold
    // few of them, so they are matched one by one, in file order.
    const QString w = tables_.sqlTable(QStringLiteral("vyp"));
    QSqlQuery q = db_.exec(QStringLiteral("SELECT id, TYP, VS, CASTKA, UCET, KOD_BANKY FROM ") + w +
                           QStringLiteral(" WHERE TYP IN ('4', '5') ORDER BY id"));
    struct Row {
        QVariant id;
        QString typ;
        QVariantList key; // VS, CASTKA, UCET, KOD_BANKY
    };
    const Columns col(q);
    const int id = col["id"], typ = col["TYP"], vs = col["VS"], castka = col["CASTKA"], ucet = col["UCET"],
              kodBanky = col["KOD_BANKY"];
    QList<Row> rows;
    while (q.next())
        rows.append({q.value(id),
                     q.value(typ).toString(),
                     {q.value(vs), q.value(castka), q.value(ucet), q.value(kodBanky)}});
    // Rows of the same symbol, amount and counter-account booked as payments.
    const QString same = QStringLiteral(
        " WHERE TYP = ? AND VS = ? AND CASTKA = ? AND UCET = ? AND KOD_BANKY = ? AND PORCIS = 2");
    for (const Row& r : rows) {
        QString popis = QStringLiteral("stornoDebetu");
        QVariant invoice;
        if (r.typ == QStringLiteral("5")) {
            popis = QStringLiteral("stornoKredituNEnalezeno");
            const auto count = [&](const QString& table, const QString& typ, bool beforeThis) {
                QVariantList binds = QVariantList{typ} + r.key;
                if (beforeThis)
                    binds.append(r.id);
                return db_
                    .scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table + same +
                                (beforeThis ? QStringLiteral(" AND id < ?") : QString()),
                            binds)
                    .toLongLong();
            };
            const QString two = QStringLiteral("2"), five = QStringLiteral("5");
            const qlonglong credits = count(QStringLiteral("saldo_vypis"), two, false) + count(w, two, true);
            const qlonglong takenBack =
                count(QStringLiteral("saldo_vypis"), five, false) + count(w, five, true);
            if (credits > takenBack) {
                // The invoice the credit was booked for: the one invoice of that symbol (a look-up
                // on the key of CFAKT, as the matching of credits).
                QSqlQuery f =
                    db_.exec(QStringLiteral("SELECT id FROM fakt WHERE (CFAKT = TRIM(LEADING '0' FROM ?) "
                                            "OR CFAKT LIKE '0%') AND LPAD(CFAKT, 10, '0') = ? LIMIT 2"),
                             {r.key.value(0), r.key.value(0)});
                if (f.next()) {
                    invoice = f.value(0);
                    if (f.next())
                        invoice.clear();
                }
                if (invoice.isValid())
                    popis = QStringLiteral("stornoKredituZapsano");
            }
        }
        if (invoice.isValid())
            db_.exec(QStringLiteral("UPDATE ") + w +
                         QStringLiteral(" SET PORCIS = 2, POPIS = ?, idFAKT = ? WHERE id = ?"),
                     {popis, invoice, r.id});
        else
            db_.exec(QStringLiteral("UPDATE ") + w + QStringLiteral(" SET POPIS = ? WHERE id = ?"),
                     {popis, r.id});
    }
}

QStringList StatementImport::reversalWarnings() {
    QSqlQuery q = db_.exec(
        QStringLiteral("SELECT TYP, VS, CAST(CASTKA AS CHAR) AS CASTKA, MENA, UCET, KOD_BANKY, POPIS FROM ") +
        tables_.sqlTable(QStringLiteral("vyp")) + QStringLiteral(" WHERE TYP IN ('4', '5') ORDER BY id"));
    const Columns col(q);
    const int typ = col["TYP"], vs = col["VS"], castka = col["CASTKA"], mena = col["MENA"],
              ucet = col["UCET"], kodBanky = col["KOD_BANKY"], popisColumn = col["POPIS"];
    QStringList out;
    while (q.next()) {
        const QString popis = q.value(popisColumn).toString();
        const QString what = q.value(typ).toString() == QStringLiteral("4")
                                 ? QStringLiteral("Storno odepsané platby")
                                 : QStringLiteral("Storno připsané platby");
        const auto amount = Money::fromVariant(q.value(castka));
        QString line = what + QStringLiteral(": VS ") + q.value(vs).toString() + QStringLiteral(", částka ") +
                       (amount ? amount->toCzech(2) : q.value(castka).toString()) + u' ' +
                       q.value(mena).toString() + QStringLiteral(", protiúčet ") + q.value(ucet).toString() +
                       u'/' + q.value(kodBanky).toString() + QStringLiteral(" – ");
        if (popis == QStringLiteral("stornoKredituZapsano"))
            line += QStringLiteral("zapsáno jako vrácení úhrady faktury.");
        else if (popis == QStringLiteral("stornoKredituNEnalezeno"))
            line += QStringLiteral("zaúčtovaná platba nenalezena, nic nezapsáno.");
        else
            line += QStringLiteral("nic nezapsáno.");
        out << line;
    }
    return out;
}

QMap<QString, Money> StatementImport::foreignRates() {
    // The firm's rate of each currency from its bank accounts (the first account with one);
    // none known: 1.
    const QString rate = QStringLiteral(
        "(SELECT CAST(KURZ AS CHAR) FROM faktbu WHERE MENA = '%1' AND KURZ > 0 ORDER BY id LIMIT 1) AS %1");
    QSqlQuery q = db_.exec(QStringLiteral("SELECT ") + rate.arg(QStringLiteral("EUR")) +
                           QStringLiteral(", ") + rate.arg(QStringLiteral("USD")));
    QMap<QString, Money> out;
    q.next();
    const Columns col(q);
    for (const QString& mena : {QStringLiteral("EUR"), QStringLiteral("USD")}) {
        const QVariant v = col.value(mena);
        const auto found = Money::fromVariant(v);
        out.insert(mena, (!v.isNull() && found && !found->isZero()) ? *found : Money::fromWhole(1));
    }
    return out;
}

QString StatementImport::duplicateMessage(const GpcStatement& s, const QDateTime& zapsano) {
    return QStringLiteral("výpis ") + s.cisloText + QStringLiteral(" ze dne ") + dateKey(s.datum) +
           QStringLiteral("\rúčet ") + s.ucet + QStringLiteral("/") + QStringLiteral("\rbyl již zpracován ") +
           CzechFormat::dateTimeSeconds(zapsano);
}

QString StatementImport::bookedMessage(const GpcStatement& s) {
    // Statements booked by this program leave their key; older ones only their items.
    QSqlQuery q =
        db_.exec(QStringLiteral("SELECT zapsano FROM saldo_vypisy WHERE CISLOVYPISU = ? AND DATUMVY = ? "
                                "AND BUCET = ? AND BKOD_BANKY = '' "
                                "UNION ALL SELECT zapsano FROM saldo_vypis WHERE CISLOVYPISU = ? "
                                "AND DATUMVY <=> ? AND BUCET = ? AND BKOD_BANKY = '' LIMIT 1"),
                 {s.cislo, dateKey(s.datum), s.ucet, s.cislo, dateValue(s.datum), s.ucet});
    if (!q.next())
        return {};
    return duplicateMessage(s, q.value(0).toDateTime());
}

Result<GpcStatement> StatementImport::load(const QString& path) {
    key_.renew(); // a new booking
    const Result<QByteArray> bytes = readGpcBytes(path);
    if (!bytes) {
        loader_.recreate(0);
        return Result<GpcStatement>::fail(bytes);
    }
    const Result<GpcStatement> read = loader_.load(*bytes, foreignRates(), [this](const GpcStatement& s) {
        const QString booked = bookedMessage(s);
        return booked.isEmpty() ? Result<void>::ok() : Result<void>::fail(booked, Failure::Conflict);
    });
    if (read)
        matchReversals();
    return read;
}

Result<void> StatementImport::book(const GpcStatement& s) {
    const QString w = tables_.sqlTable(QStringLiteral("vyp"));
    enum class Outcome { Booked, BookedBefore, WorkTableLost };
    const auto bookOnce = [&] {
        Db::Transaction tx(db_);
        try {
            db_.exec(
                QStringLiteral("INSERT INTO saldo_vypisy (CISLOVYPISU, DATUMVY, BUCET, BKOD_BANKY, CISLOPC, "
                               "KLIC_ZAPISU) VALUES (?, ?, ?, '', ?, ?)"),
                {s.cislo, dateKey(s.datum), s.ucet, tables_.cisloPC(), key_.text()});
        } catch (const DbError& e) {
            if (e.code() == kDuplicateKey)
                return Outcome::BookedBefore;
            throw;
        }
        // Booked before saldo_vypisy kept the keys.
        if (db_.scalar(QStringLiteral("SELECT 1 FROM saldo_vypis WHERE CISLOVYPISU = ? AND DATUMVY <=> ? "
                                      "AND BUCET = ? AND BKOD_BANKY = '' LIMIT 1"),
                       {s.cislo, dateValue(s.datum), s.ucet})
                .isValid())
            return Outcome::BookedBefore;
        const WorkRows rows = countRows();
        // A working table emptied meanwhile (a server restart empties one held in memory) would
        // mark the statement booked without its items.
        if (rows.all != s.items.size())
            return Outcome::WorkTableLost;
        db_.exec(QStringLiteral(
                     "INSERT INTO saldo_vypis (CISLOVYPISU, DATUMVY, BUCET, BKOD_BANKY, UCET, CISLODOKLADU, "
                     "CASTKA, MENA, TYP, VS, KOD_BANKY, KSYM, SSYMB, NAZEVPLATCE, DATUMUHR, PORCIS, POPIS, "
                     "CISDOKLADU, PLATCE_OK, idPRIKAZU, KURZ, CASTKACZK, P078) "
                     "SELECT CISLOVYPISU, DATUMVY, BUCET, BKOD_BANKY, UCET, CISLODOKLADU, CASTKA, MENA, TYP, "
                     "VS, KOD_BANKY, KSYM, SSYMB, NAZEVPLATCE, DATUMUHR, PORCIS, POPIS, CISDOKLADU, "
                     "PLATCE_OK, idPRIKAZU, KURZ, CASTKACZK, P078 FROM ") +
                 w + QStringLiteral(" ORDER BY id"));
        const bool setBased = moveInvoiceTotals(rows);
        const QString payment =
            QStringLiteral("INSERT INTO saldo_b (VS, DATUM, D, CISLOVYPISU, DATUMVY, BUCET, "
                           "BKOD_BANKY, CISDOK, KURZ) SELECT VS, DATUMUHR, %1, CISLOVYPISU, "
                           "DATUMVY, BUCET, BKOD_BANKY, CISDOKLADU, KURZ FROM ") +
            w + QStringLiteral(" WHERE TYP IN (%2) AND PORCIS = 2 ORDER BY id");
        // With the totals moved, the payments go in without their per-row totals; otherwise their
        // triggers lock each invoice and move its total. A statement without rows to write is
        // left out.
        DeferredTotals deferred(db_, setBased);
        if (rows.credits > 0)
            db_.exec(payment.arg(QStringLiteral("CASTKA"), QStringLiteral("'2'")));
        if (rows.debits > 0)
            db_.exec(payment.arg(QStringLiteral("-CASTKA"), QStringLiteral("'1', '5'")));
        deferred.end();
        if (rows.supplierPayments > 0)
            db_.exec(
                QStringLiteral(
                    "INSERT INTO saldo_b_dod (DATUM, CASTKAMD, VS, PORCIS, CISLOVYPISU, DATUMVY, BUCET, "
                    "BKOD_BANKY, CISDOKLADU, MENA, KURZ, CASTKACZK) SELECT DATUMUHR, CASTKA, VS, PORCIS, "
                    "CISLOVYPISU, DATUMVY, BUCET, BKOD_BANKY, CISDOKLADU, MENA, KURZ, CASTKACZK FROM ") +
                w + QStringLiteral(" WHERE TYP = '1' AND PORCIS > 2 ORDER BY id"));
        if (rows.orderItems > 0)
            db_.exec(QStringLiteral("UPDATE saldo_prikaz p JOIN ") + w +
                     QStringLiteral(
                         " v ON v.idPRIKAZU = p.id SET p.DATUMUHR = v.DATUMUHR WHERE v.idPRIKAZU <> 0"));
        tx.commit();
        return Outcome::Booked;
    };
    // Under the booking's key: after a broken connection the user is told whether it was booked.
    Outcome outcome = Outcome::Booked;
    writeOnce(db_, key_, QStringLiteral("saldo_vypisy"), [&] { outcome = retryOnConflict(db_, bookOnce); });
    if (key_.foundWritten())
        return Result<void>::ok();
    switch (outcome) {
    case Outcome::Booked:
        return Result<void>::ok();
    case Outcome::WorkTableLost:
        return Result<void>::fail(QStringLiteral("Načtený výpis se mezitím ztratil, nic nebylo zapsáno. "
                                                 "Načtěte soubor znovu."));
    case Outcome::BookedBefore:
        break;
    }
    const QString message = bookedMessage(s);
    return Result<void>::fail(message.isEmpty() ? duplicateMessage(s, {}) : message, Failure::Conflict);
}

StatementImport::WorkRows StatementImport::countRows() {
    QSqlQuery q = db_.exec(
        QStringLiteral(
            "SELECT COUNT(*) AS vse, SUM(TYP = '2' AND PORCIS = 2) AS kredity, "
            "SUM(TYP IN ('1', '5') AND PORCIS = 2) AS debety, SUM(TYP = '1' AND PORCIS > 2) AS dodavatele, "
            "SUM(idPRIKAZU <> 0) AS polozky_prikazu, "
            "SUM(PORCIS = 2 AND TYP IN ('1', '2', '5') AND idFAKT = 0) AS nesparovane, "
            "COUNT(DISTINCT IF(PORCIS = 2 AND TYP IN ('1', '2', '5') AND idFAKT <> 0, idFAKT, NULL)) AS "
            "faktury "
            "FROM ") +
        tables_.sqlTable(QStringLiteral("vyp")));
    q.next();
    const Columns col(q);
    WorkRows r;
    r.all = col.value("vse").toLongLong();
    r.credits = col.value("kredity").toLongLong();
    r.debits = col.value("debety").toLongLong();
    r.supplierPayments = col.value("dodavatele").toLongLong();
    r.orderItems = col.value("polozky_prikazu").toLongLong();
    r.unmatchedPayments = col.value("nesparovane").toLongLong();
    r.invoices = col.value("faktury").toLongLong();
    return r;
}

bool StatementImport::moveInvoiceTotals(const WorkRows& rows) {
    // Before any payment row is written (the lock order of every payment write: the invoice
    // first), the matched invoices are locked in ascending key order, so that two imports never
    // lock in opposite orders. Set-based, one UPDATE does it and moves each total once by the sum
    // of its payments, its date to the latest. That is what the payments' triggers would do when
    // each booked symbol still belongs to exactly the invoice it was matched to: every matched
    // invoice still carries its number, and no invoice number begins with a zero (only such a
    // number pads to the same symbol as another one; the range stays locked, so none can be added
    // before the commit). Otherwise, or when the UPDATE does not change every invoice (a payment
    // of 0.00), nothing is moved here (the UPDATE is undone, its locks stay) and the triggers
    // book payment by payment. The ordered derived table drives the join (its LIMIT keeps the
    // server from dropping the order).
    const QString w = tables_.sqlTable(QStringLiteral("vyp"));
    const QString invoices =
        QStringLiteral("(SELECT idFAKT, MIN(VS) AS VS, SUM(IF(TYP = '2', CASTKA, -CASTKA)) "
                       "AS d, MAX(DATUMUHR) AS datum FROM ") +
        w + kBookedPayments +
        QStringLiteral(" GROUP BY idFAKT ORDER BY idFAKT LIMIT 4294967295) p STRAIGHT_JOIN "
                       "fakt f ON f.id = p.idFAKT");
    const bool certain =
        rows.unmatchedPayments == 0 &&
        !db_.scalar(QStringLiteral("SELECT 1 FROM fakt WHERE CFAKT LIKE '0%' LIMIT 1 FOR UPDATE")).isValid();
    if (!certain) {
        db_.exec(QStringLiteral("SELECT f.id FROM ") + invoices + QStringLiteral(" FOR UPDATE"));
        return false;
    }
    if (rows.invoices == 0)
        return true;
    db_.exec(QStringLiteral("SAVEPOINT celkem"));
    const QSqlQuery moved = db_.exec(
        QStringLiteral("UPDATE ") + invoices +
        QStringLiteral(" AND LPAD(f.CFAKT, 10, '0') = LPAD(p.VS, 10, '0') SET f.UHRADA = f.UHRADA + p.d, "
                       "f.DATUMUHR = IF(f.DATUMUHR IS NULL OR p.datum > f.DATUMUHR, p.datum, f.DATUMUHR)"));
    if (moved.numRowsAffected() == rows.invoices)
        return true;
    db_.exec(QStringLiteral("ROLLBACK TO SAVEPOINT celkem"));
    return false;
}

Result<void> archiveStatementFile(const QString& path, const QString& archiveFolder) {
    const QString target = QDir(archiveFolder).filePath(QFileInfo(path).fileName());
    const QString kept = QStringLiteral("soubor ") + QDir::toNativeSeparators(path) +
                         QStringLiteral(" nelze přesunout do archivu ") +
                         QDir::toNativeSeparators(archiveFolder) + QStringLiteral(",\rzůstává na svém místě");
    QDir().mkpath(archiveFolder);
    if (!copyFile(path, target))
        return Result<void>::fail(kept);
    QFile a(path), b(target);
    if (!a.open(QIODevice::ReadOnly) || !b.open(QIODevice::ReadOnly) || a.readAll() != b.readAll())
        return Result<void>::fail(kept);
    a.close();
    if (!QFile::remove(path))
        return Result<void>::fail(QStringLiteral("soubor ") + QDir::toNativeSeparators(path) +
                                  QStringLiteral(" byl zkopírován do archivu, ale nelze jej smazat"));
    return Result<void>::ok();
}

bool processStatementFile(Session& session, const QString& path) {
    StatementImport import(session.db, session.cisloPC);
    const Result<GpcStatement> loaded = import.load(path);
    if (!loaded) {
        if (loaded.kind() == Failure::Conflict)
            session.dialogs.askWithButtons(QStringLiteral("Chyba"), loaded.error(), MsgType::Error, mbCancel,
                                           {});
        else
            session.dialogs.showError(loaded.error(), QStringLiteral("Chyba"));
        return false;
    }
    session.processes.run(session.programFolder + QStringLiteral("fosk"),
                          {QStringLiteral("/VYPIS"), session.cisloPC}, false, true);
    if (session.dialogs.askWithButtons(QStringLiteral("Potvrzení"),
                                       QStringLiteral("Zpracovat tento soubor ?"), MsgType::Confirmation,
                                       mbOKCancel, {}) != mrOk)
        return false;
    const Result<void> booked = import.book(*loaded);
    if (!booked) {
        session.dialogs.askWithButtons(QStringLiteral("Chyba"), booked.error(), MsgType::Error, mbCancel, {});
        return false;
    }
    tellFoundWritten(session.dialogs, import.key(), QStringLiteral("Informace"));
    const QStringList reversals = import.reversalWarnings();
    if (!reversals.isEmpty())
        session.dialogs.askWithButtons(QStringLiteral("Upozornění"),
                                       QStringLiteral("Výpis obsahuje storno položky:\r") +
                                           reversals.join(u'\r'),
                                       MsgType::Warning, mbOK, {});
    const Result<void> archived =
        archiveStatementFile(path, session.programFolder + QStringLiteral("GPC_ZAL"));
    if (!archived)
        session.dialogs.showError(archived.error(), QStringLiteral("Chyba"));
    session.dialogs.showError(QStringLiteral("soubor z banky zpracován"), QStringLiteral("Informace"));
    return true;
}
