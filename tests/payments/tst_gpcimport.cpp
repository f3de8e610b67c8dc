#include "GpcLines.h"
#include "InThreads.h"
#include "TestSession.h"
#include "payments/GpcReader.h"
#include "payments/StatementImport.h"

#include <QDir>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <latch>
#include <mutex>
#include <optional>
#include <thread>

using namespace Qt::StringLiterals;

namespace {
const QString kAccount = u"0000000123456789"_s;

QStringList statementLines(const QList<gpc::Item>& items) {
    QStringList l{gpc::header(kAccount, u"007"_s, u"150623"_s)};
    for (const gpc::Item& i : items)
        l << gpc::item(i);
    return l;
}

gpc::Item credit(const QString& vs10, const QString& amount12, const QString& mena = u"203"_s) {
    gpc::Item i;
    i.vs10 = vs10;
    i.amount12 = amount12;
    i.mena3 = mena;
    return i;
}

int count(Db& db, const QString& sql) {
    return db.scalar(sql).toInt();
}

QString fileIn(TestSession& t, const QString& name, const QByteArray& data) {
    QDir().mkpath(t.file(u"zdroj"_s));
    return gpc::write(t.file(u"zdroj/"_s + name), data);
}
} // namespace

// The GPC reader on statement bytes, and the import of statements into the real database.
class TstGpcImport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readsHeaderAndItems_data();
    void readsHeaderAndItems();
    void lineEndsAndUnicode_data();
    void lineEndsAndUnicode();
    void refusesWhatIsNoStatement_data();
    void refusesWhatIsNoStatement();
    void refusesBadAmountOrDate_data();
    void refusesBadAmountOrDate();

    void matching_data();
    void matching();
    void booksStatementAndArchivesFile();
    void reversalTakesBackBookedCredit_data();
    void reversalTakesBackBookedCredit();
    void foreignItemsAtFirmRate();
    void paidTotals_data();
    void paidTotals();
    void workingTableAsRead_data();
    void workingTableAsRead();
    void workingTableKeptWhenMadeSo_data();
    void workingTableKeptWhenMadeSo();
    void lostWorkingTableBooksNothing();
    void refusedFileLeavesNothing();
    void secondImportRefused();
    void twoWorkstationsBookOnce();
    void bookingBesidePaymentEntry();
    void cancelWritesNothing();
    void failingStatementBooksNothing();
    void archiveKeepsSourceWhenCopyFails();
};

void TstGpcImport::readsHeaderAndItems_data() {
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("ucet");
    QTest::addColumn<int>("cislo");
    QTest::addColumn<QDate>("datum");
    QTest::addColumn<QStringList>("items"); // per item: amount | VS | date | P078 | name

    const QString h = gpc::header(kAccount, u"007"_s, u"150623"_s);
    gpc::Item a = credit(u"0230100223"_s, u"000000012345"_s);
    QTest::newRow("fields") << QStringList{h, gpc::item(a)} << u"123456789"_s << 7 << QDate(2023, 6, 15)
                            << QStringList{u"123.45|0230100223|2023-06-15||Plátce Čížek        "_s};
    QTest::newRow("all-zero account")
        << QStringList{gpc::header(u"0000000000000000"_s, u"001"_s, u"310124"_s)} << QString() << 1
        << QDate(2024, 1, 31) << QStringList{};
    QTest::newRow("078 to the item before, the last one kept")
        << QStringList{h, gpc::item(a), gpc::text078(u"  první  "_s), gpc::text078(u"  druhý text  "_s),
                       gpc::item(credit(u"0000000001"_s, u"000000000001"_s))}
        << u"123456789"_s << 7 << QDate(2023, 6, 15)
        << QStringList{u"123.45|0230100223|2023-06-15|druhý text|Plátce Čížek        "_s,
                       u"0.01|0000000001|2023-06-15||Plátce Čížek        "_s};
    QTest::newRow("078 before any item, second header, other records skipped")
        << QStringList{h,
                       gpc::text078(u"nikomu"_s),
                       gpc::item(a),
                       gpc::header(u"0000000000000999"_s, u"008"_s, u"160623"_s),
                       u"076 něco"_s,
                       QString(),
                       gpc::item(credit(u"0230100224"_s, u"000000000200"_s))}
        << u"123456789"_s << 7 << QDate(2023, 6, 15)
        << QStringList{u"123.45|0230100223|2023-06-15||Plátce Čížek        "_s,
                       u"2.00|0230100224|2023-06-15||Plátce Čížek        "_s};
    QTest::newRow("short header") << QStringList{u"0740000000000000042"_s} << u"42"_s << 0 << QDate()
                                  << QStringList{};
}

void TstGpcImport::readsHeaderAndItems() {
    QFETCH(QStringList, lines);
    const Result<GpcStatement> s = GpcReader::parse(gpc::bytes(lines));
    QVERIFY2(s.ok(), qPrintable(s.error()));
    QFETCH(QString, ucet);
    QFETCH(int, cislo);
    QFETCH(QDate, datum);
    QFETCH(QStringList, items);
    QCOMPARE(s->ucet, ucet);
    QCOMPARE(s->cislo, cislo);
    QCOMPARE(s->datum, datum);
    QStringList got;
    for (const GpcItem& i : s->items)
        got << i.castka.toString(2) + u'|' + i.vs + u'|' + i.datumUhr.toString(Qt::ISODate) + u'|' + i.p078 +
                   u'|' + i.nazevPlatce;
    QCOMPARE(got, items);
}

void TstGpcImport::lineEndsAndUnicode_data() {
    QTest::addColumn<QByteArray>("bytes");
    const QStringList l = statementLines({credit(u"0230100223"_s, u"000000012345"_s)});
    QTest::newRow("CR LF") << gpc::bytes(l);
    QTest::newRow("LF") << gpc::bytes(l, "\n");
    QTest::newRow("CR, no end after the last") << gpc::bytes(l, "\r").chopped(1);
    const QString text = l.join(u"\r\n"_s);
    QTest::newRow("UTF-8 mark") << QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    QStringEncoder u16(QStringConverter::Utf16LE, QStringEncoder::Flag::WriteBom);
    QTest::newRow("UTF-16LE mark") << QByteArray(u16(text));
}

void TstGpcImport::lineEndsAndUnicode() {
    QFETCH(QByteArray, bytes);
    const Result<GpcStatement> s = GpcReader::parse(bytes);
    QVERIFY2(s.ok(), qPrintable(s.error()));
    QCOMPARE(s->ucet, u"123456789"_s);
    QCOMPARE(s->items.size(), 1);
    QCOMPARE(s->items[0].castka.toString(2), u"123.45"_s);
    QCOMPARE(s->items[0].nazevPlatce.trimmed(), u"Plátce Čížek"_s);
    QCOMPARE(s->items[0].menaKod, u"203"_s);
}

void TstGpcImport::refusesWhatIsNoStatement_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("other first line")
        << gpc::bytes({u"075 položka"_s, gpc::header(kAccount, u"1"_s, u"010123"_s)});
    QTest::newRow("binary") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    QTest::newRow("binary after a header") << QByteArray("074000\0\0\x01\x02", 10);
}

void TstGpcImport::refusesWhatIsNoStatement() {
    QFETCH(QByteArray, bytes);
    const Result<GpcStatement> s = GpcReader::parse(bytes);
    QVERIFY(!s.ok());
    QCOMPARE(s.error(), u"soubor má neznámou strukturu"_s);
}

void TstGpcImport::refusesBadAmountOrDate_data() {
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("where"); // the part of the refusal that names line, field and text
    const auto dated = [](const QString& ddmmyy) {
        gpc::Item i = credit(u"0230100224"_s, u"000000250050"_s);
        i.ddmmyy = ddmmyy;
        return i;
    };
    const auto third = [&](const gpc::Item& bad) {
        QStringList l = statementLines({credit(u"0230100223"_s, u"000000000100"_s)});
        l << gpc::text078(u"text"_s) << gpc::item(bad);
        return l;
    };
    const QString date = u"řádek 4, pole „datum“ (pozice 123–128) obsahuje „%1“, což není platné datum"_s;
    for (const auto& [name, text] : {std::pair{"zeros", u"000000"_s},
                                     {"30 February", u"300224"_s},
                                     {"month 13", u"011323"_s},
                                     {"day 32", u"320123"_s},
                                     {"letters", u"15o623"_s},
                                     {"blank", u"      "_s}})
        QTest::newRow(name) << third(dated(text)) << date.arg(text);
    QTest::newRow("line cut before the date")
        << QStringList{gpc::header(kAccount, u"007"_s, u"150623"_s),
                       gpc::item(credit(u"0230100224"_s, u"000000012345"_s)).left(66)}
        << u"řádek 2, pole „datum“ (pozice 123–128) obsahuje „“"_s;
    QTest::newRow("amount not digits")
        << third(credit(u"0230100224"_s, u"00000001x345"_s))
        << u"řádek 4, pole „částka“ (pozice 49–60) obsahuje „00000001x345“, což není částka v haléřích"_s;
    QTest::newRow("statement date") << QStringList{gpc::header(kAccount, u"007"_s, u"000000"_s),
                                                   gpc::item(dated(u"150623"_s))}
                                    << u"řádek 1, pole „datum výpisu“ (pozice 109–114) obsahuje „000000“"_s;
}

void TstGpcImport::refusesBadAmountOrDate() {
    QFETCH(QStringList, lines);
    QFETCH(QString, where);
    const Result<GpcStatement> s = GpcReader::parse(gpc::bytes(lines));
    QVERIFY(!s.ok());
    QVERIFY2(s.error().contains(where), qPrintable(s.error()));
    QVERIFY(s.error().contains(u"Nic nebylo zapsáno"_s));
}

void TstGpcImport::matching_data() {
    QTest::addColumn<QString>("vs");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("popis");
    QTest::addColumn<int>("porcis");
    QTest::addColumn<QString>("platce");
    QTest::addColumn<int>("payments"); // new saldo_b rows
    QTest::addColumn<bool>("zeroLed"); // invoices numbered with leading zeros of their own exist
    // 230100224: 2500.50 to pay, nothing paid; 230100223: fully paid. Each case without and with
    // invoice numbers that begin with "0" (which are compared padded).
    const auto both = [](const char* name, const QString& vs, const QString& amount, const QString& popis,
                         int porcis, const QString& platce, int payments) {
        for (const bool zeroLed : {false, true})
            QTest::addRow("%s%s", name, zeroLed ? ", zero-led numbers exist" : "")
                << vs << amount << popis << porcis << platce << payments << zeroLed;
    };
    both("exactly the rest", u"0230100224"_s, u"000000250050"_s, u"OK"_s, 2, u"Beta a.s."_s, 1);
    both("one haléř less", u"0230100224"_s, u"000000250049"_s, u"castkaNEsouhlasiZApsano"_s, 2, QString(), 1);
    both("paid invoice, rest 0", u"0230100223"_s, u"000000000000"_s, u"OK"_s, 2, u"Alfa s.r.o."_s, 1);
    both("no invoice", u"0999999999"_s, u"000000250050"_s, u"nenalezenVS"_s, 0, QString(), 0);
    both("symbol padded differently", u"230100224 "_s, u"000000250050"_s, u"nenalezenVS"_s, 0, QString(), 0);
    QTest::newRow("number with a leading zero")
        << u"0000000777"_s << u"000000000777"_s << u"OK"_s << 2 << u"Nula"_s << 1 << true;
    QTest::newRow("two numbers padding alike")
        << u"0000012345"_s << u"000000000500"_s << u"nenalezenVS"_s << 0 << QString() << 0 << true;
}

void TstGpcImport::matching() {
    QFETCH(QString, vs);
    QFETCH(QString, amount);
    TestSession t(u"gpc_match"_s);
    t.db.execFile(fixturePath(u"payments/saldo.sql"_s));
    Db& db = t.session.db;
    QFETCH(bool, zeroLed);
    if (zeroLed)
        db.exec(u"INSERT INTO fakt (CFAKT, ODB1, ZAOK, MENA) VALUES ('0777', 'Nula', 7.77, 'CZK'), "
                "('12345', 'A', 5, 'CZK'), ('0012345', 'B', 5, 'CZK')"_s);
    const int before = count(db, u"SELECT COUNT(*) FROM saldo_b"_s);
    const QString path = fileIn(t, u"v.GPC"_s, gpc::bytes(statementLines({credit(vs, amount)})));
    StatementImport imp(db, t.session.cisloPC);
    const Result<GpcStatement> s = imp.load(path);
    QVERIFY2(s.ok(), qPrintable(s.error()));
    QSqlQuery q = db.exec(u"SELECT POPIS, PORCIS, PLATCE_OK FROM tmpDUvyp"_s);
    QVERIFY(q.next());
    QTEST(q.value(0).toString(), "popis");
    QTEST(q.value(1).toInt(), "porcis");
    QTEST(q.value(2).toString(), "platce");
    QVERIFY(imp.book(*s));
    QCOMPARE(count(db, u"SELECT COUNT(*) FROM saldo_vypis"_s), 1);
    QTEST(count(db, u"SELECT COUNT(*) FROM saldo_b"_s) - before, "payments");
}

void TstGpcImport::booksStatementAndArchivesFile() {
    TestSession t(u"gpc_book"_s);
    t.db.execFile(fixturePath(u"payments/saldo.sql"_s));
    Db& db = t.session.db;
    gpc::Item debit = credit(u"0230100224"_s, u"000000010000"_s);
    debit.typ = u"1"_s;
    QStringList lines = statementLines({credit(u"0230100224"_s, u"000000250050"_s), debit});
    lines << gpc::text078(u"  poznámka k platbě  "_s);
    const QByteArray data = gpc::bytes(lines);
    const QString path = fileIn(t, u"vypis.GPC"_s, data);
    t.dialogs.answer(mrOk);
    QVERIFY(processStatementFile(t.session, path));

    // Reviewed in the print program before the question.
    QCOMPARE(t.processes.runs.size(), 1);
    QCOMPARE(t.processes.runs[0].arguments, (QStringList{u"/VYPIS"_s, u"DU"_s}));
    QVERIFY(!t.processes.runs[0].hidden && t.processes.runs[0].wait);
    QCOMPARE(t.dialogs.calls().size(), 2);
    QCOMPARE(t.dialogs.calls()[0].text, u"Zpracovat tento soubor ?"_s);
    QCOMPARE(t.dialogs.last().text, u"soubor z banky zpracován"_s);

    QSqlQuery q =
        db.exec(u"SELECT CISLOVYPISU, DATUMVY, BUCET, BKOD_BANKY, UCET, CAST(CASTKA AS CHAR), MENA, TYP, VS, "
                "CISDOKLADU, POPIS, PORCIS, DATUMUHR FROM saldo_vypis ORDER BY id"_s);
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 7);
    QCOMPARE(q.value(1).toDate(), QDate(2023, 6, 15));
    QCOMPARE(q.value(2).toString(), u"123456789"_s);
    QCOMPARE(q.value(3).toString(), QString());
    QCOMPARE(q.value(4).toString(), u"0000000000987654"_s.left(16));
    QCOMPARE(q.value(5).toString(), u"2500.50"_s);
    QCOMPARE(q.value(6).toString(), u"CZK"_s);
    QCOMPARE(q.value(9).toString(), u"123"_s);
    QCOMPARE(q.value(10).toString(), u"OK"_s);
    QCOMPARE(q.value(12).toDate(), QDate(2023, 6, 15));
    QVERIFY(q.next()); // the debit: not matched, booked as an item only
    QCOMPARE(q.value(7).toString(), u"1"_s);
    QCOMPARE(q.value(11).toInt(), 0);
    QVERIFY(!q.next());
    QCOMPARE(db.scalar(u"SELECT P078 FROM tmpDUvyp ORDER BY id DESC LIMIT 1"_s).toString(),
             u"poznámka k platbě"_s);
    QCOMPARE(
        db.scalar(u"SELECT GROUP_CONCAT(CONCAT('[', P078, ']') ORDER BY id) FROM saldo_vypis"_s).toString(),
        u"[],[poznámka k platbě]"_s);

    // The credit is a payment of the invoice, which the database now shows as paid.
    QCOMPARE(db.scalar(u"SELECT CONCAT(VS, ' ', DATUM, ' ', D, ' ', CISLOVYPISU, ' ', CISDOK) FROM saldo_b "
                       "WHERE CISLOVYPISU = 7"_s)
                 .toString(),
             u"0230100224 2023-06-15 2500.50 7 123"_s);
    QCOMPARE(db.scalar(u"SELECT CAST(UHRADA AS CHAR) FROM fakt WHERE CFAKT = '230100224'"_s).toString(),
             u"2500.50"_s);

    // Archived: the same bytes under GPC_ZAL, the source gone.
    QVERIFY(!QFile::exists(path));
    QFile archived(t.file(u"GPC_ZAL/vypis.GPC"_s));
    QVERIFY(archived.open(QIODevice::ReadOnly));
    QCOMPARE(archived.readAll(), data);
}

void TstGpcImport::reversalTakesBackBookedCredit_data() {
    QTest::addColumn<bool>("sameStatement"); // the credit in the reversals' statement, else the one before
    QTest::newRow("credit in the statement before") << false;
    QTest::newRow("credit earlier in the same statement") << true;
}

// A credit the bank takes back (code 5) is booked as a negative payment of the invoice the credit
// was booked for, once; what matches no booked credit and a debit taken back (code 4) are only
// reported, in the review and in a warning after the booking.
void TstGpcImport::reversalTakesBackBookedCredit() {
    QFETCH(bool, sameStatement);
    TestSession t(u"gpc_storno"_s);
    t.db.execFile(fixturePath(u"payments/saldo.sql"_s));
    Db& db = t.session.db;
    const auto reversal = [](const QString& typ, const QString& amount, const QString& account = {}) {
        gpc::Item i = credit(u"0230100224"_s, amount);
        i.typ = typ;
        QString l = gpc::item(i);
        if (!account.isEmpty())
            gpc::put(l, 20, account);
        return l;
    };
    const QString paid = gpc::item(credit(u"0230100224"_s, u"000000250050"_s));
    QStringList second{gpc::header(kAccount, u"008"_s, u"160623"_s)};
    if (sameStatement)
        second << paid;
    else {
        t.dialogs.answer(mrOk);
        QVERIFY(processStatementFile(
            t.session,
            fileIn(t, u"a.GPC"_s, gpc::bytes(statementLines({credit(u"0230100224"_s, u"000000250050"_s)})))));
        QCOMPARE(db.scalar(u"SELECT CAST(UHRADA AS CHAR) FROM fakt WHERE CFAKT = '230100224'"_s).toString(),
                 u"2500.50"_s);
        t.dialogs.clear();
    }
    second << reversal(u"5"_s, u"000000250050"_s)                        // the credit taken back
           << reversal(u"5"_s, u"000000250050"_s)                        // nothing left to take back
           << reversal(u"5"_s, u"000000250050"_s, u"0000000000111111"_s) // another account
           << reversal(u"5"_s, u"000000100000"_s)                        // another amount
           << reversal(u"4"_s, u"000000010000"_s);                       // a debit taken back
    const QString path = fileIn(t, u"b.GPC"_s, gpc::bytes(second));
    StatementImport review(db, t.session.cisloPC);
    QVERIFY(review.load(path).ok());
    QCOMPARE(db.scalar(u"SELECT GROUP_CONCAT(CONCAT(POPIS, ':', PORCIS) ORDER BY id) FROM tmpDUvyp "
                       "WHERE TYP IN ('4', '5')"_s)
                 .toString(),
             u"stornoKredituZapsano:2,stornoKredituNEnalezeno:0,stornoKredituNEnalezeno:0,"
             "stornoKredituNEnalezeno:0,stornoDebetu:0"_s);

    t.dialogs.answer(mrOk); // "Zpracovat tento soubor ?"
    t.dialogs.answer(mrOk); // the warning
    QVERIFY(processStatementFile(t.session, path));
    QVERIFY(t.dialogs.allAnswered());
    QCOMPARE(db.scalar(u"SELECT CAST(UHRADA AS CHAR) FROM fakt WHERE CFAKT = '230100224'"_s).toString(),
             u"0.00"_s);
    QCOMPARE(db.scalar(u"SELECT GROUP_CONCAT(CAST(D AS CHAR) ORDER BY Id) FROM saldo_b "
                       "WHERE VS = '0230100224'"_s)
                 .toString(),
             u"2500.50,-2500.50"_s);
    QCOMPARE(count(db, u"SELECT COUNT(*) FROM saldo_vypis WHERE TYP = '5' AND PORCIS = 2"_s), 1);
    // The warning between the question and the final message, one line per item taken back.
    const auto& calls = t.dialogs.calls();
    QCOMPARE(calls.size(), 3);
    QCOMPARE(calls[1].type, MsgType::Warning);
    const QStringList lines = calls[1].text.split(u'\r');
    QCOMPARE(lines.size(), 6);
    const QString amount = u"2"_s + QChar(0xA0) + u"500,50 CZK"_s;
    QCOMPARE(lines[1], u"Storno připsané platby: VS 0230100224, částka "_s + amount +
                           u", protiúčet 0000000000987654/0800 – zapsáno jako vrácení úhrady faktury."_s);
    QCOMPARE(lines[3],
             u"Storno připsané platby: VS 0230100224, částka "_s + amount +
                 u", protiúčet 0000000000111111/0800 – zaúčtovaná platba nenalezena, nic nezapsáno."_s);
    QVERIFY(lines[5].startsWith(u"Storno odepsané platby: VS 0230100224, částka 100,00 CZK"_s));
    QCOMPARE(t.dialogs.last().text, u"soubor z banky zpracován"_s);
}

void TstGpcImport::foreignItemsAtFirmRate() {
    TestSession t(u"gpc_rate"_s);
    t.db.execFile(fixturePath(u"payments/saldo.sql"_s));
    Db& db = t.session.db;
    const QString path =
        fileIn(t, u"eur.GPC"_s,
               gpc::bytes(statementLines({credit(u"0230100225"_s, u"000000039999"_s, u"978"_s),
                                          credit(u"0000000001"_s, u"000000010000"_s, u"840"_s),
                                          credit(u"0000000002"_s, u"000000010000"_s, u"999"_s)})));
    StatementImport imp(db, t.session.cisloPC);
    QVERIFY(imp.load(path).ok());
    QSqlQuery q = db.exec(
        u"SELECT MENA, CAST(KURZ AS CHAR), CAST(CASTKACZK AS CHAR), POPIS FROM tmpDUvyp ORDER BY id"_s);
    QStringList got;
    while (q.next())
        got << q.value(0).toString() + u' ' + q.value(1).toString() + u' ' + q.value(2).toString() + u' ' +
                   q.value(3).toString();
    // EUR at the firm's rate (399.99 x 25.125 = 10 049.748 75); no USD rate known: 1.
    QCOMPARE(got, (QStringList{u"EUR 25.125000 10049.75 castkaNEsouhlasiZApsano"_s,
                               u"USD 1.000000 100.00 nenalezenVS"_s, u"999 1.000000 100.00 nenalezenVS"_s}));
}

void TstGpcImport::paidTotals_data() {
    QTest::addColumn<QString>("before"); // what happens between loading and booking
    QTest::addColumn<QString>("totals");
    QTest::addColumn<int>("filler"); // credits to no invoice after the first two items
    // 230100224: a payment by hand on 30.6. and two from the statement; 230100223 (paid) overpaid
    // by a later one; 230100225 paid in EUR; 230100227 (overpaid by a haléř) a refund; one credit
    // to no invoice.
    const QString booked = u"230100223 1001.00 2023-06-20,230100224 1600.25 2023-06-30,230100225 399.99 "
                           "2023-06-15,230100226 0.00 -,230100227 750.00 2023-06-15"_s;
    QTest::newRow("totals moved per invoice") << QString() << booked << 0;
    // Long enough to be loaded and matched in two halves: payments in each of them.
    QTest::newRow("totals moved per invoice, a statement in two halves") << QString() << booked << 1200;
    // Only a number with a leading zero can pad to the symbol of another; the triggers book then.
    QTest::newRow("payment by payment, a number with a leading zero exists")
        << u"INSERT INTO fakt (CFAKT, ZAOK) VALUES ('0999', 1)"_s << booked << 0;
    QTest::newRow("payment by payment, a statement in two halves")
        << u"INSERT INTO fakt (CFAKT, ZAOK) VALUES ('0999', 1)"_s << booked << 1200;
    // The symbol 0230100224 now belongs to the former 230100226: its payments go there.
    QTest::newRow("invoices renumbered after loading")
        << u"UPDATE fakt SET CFAKT = IF(CFAKT = '230100224', '230100299', '230100224') "
           "WHERE CFAKT IN ('230100224', '230100226') ORDER BY CFAKT"_s
        << u"230100223 1001.00 2023-06-20,230100224 1600.25 2023-06-30,230100225 399.99 2023-06-15,"
           "230100227 750.00 2023-06-15,230100299 0.00 -"_s
        << 0;
}

void TstGpcImport::paidTotals() {
    TestSession t(u"gpc_totals"_s);
    t.db.execFile(fixturePath(u"payments/saldo.sql"_s));
    Db& db = t.session.db;
    db.exec(u"INSERT INTO saldo_b (VS, DATUM, D) VALUES ('230100224', '2023-06-30', 100)"_s);
    gpc::Item late = credit(u"0230100223"_s, u"000000000100"_s);
    late.ddmmyy = u"200623"_s;
    gpc::Item refund = credit(u"0230100227"_s, u"000000000001"_s);
    refund.typ = u"1"_s;
    QList<gpc::Item> items{credit(u"0230100224"_s, u"000000100000"_s),
                           credit(u"0230100224"_s, u"000000050025"_s)};
    QFETCH(int, filler);
    for (int i = 0; i < filler; ++i)
        items << credit(u"%1"_s.arg(700000000 + i, 10, 10, QChar(u'0')), u"000000000100"_s);
    items << late << refund << credit(u"0999999999"_s, u"000000025050"_s)
          << credit(u"0230100225"_s, u"000000039999"_s, u"978"_s);
    const QString path = fileIn(t, u"t.GPC"_s, gpc::bytes(statementLines(items)));
    StatementImport imp(db, t.session.cisloPC);
    const Result<GpcStatement> s = imp.load(path);
    QVERIFY(s.ok());
    // A debit booked against an invoice (set otherwise) is a negative payment.
    db.exec(
        u"UPDATE tmpDUvyp SET PORCIS = 2, idFAKT = (SELECT id FROM fakt WHERE CFAKT = '230100227') WHERE TYP = '1'"_s);
    QFETCH(QString, before);
    if (!before.isEmpty())
        db.exec(before);
    QVERIFY(imp.book(*s));
    const QString totals =
        u"SELECT GROUP_CONCAT(CONCAT(CFAKT, ' ', UHRADA, ' ', IFNULL(DATUMUHR, '-')) ORDER BY CFAKT) "
        "FROM fakt WHERE CFAKT <> '0999'"_s;
    const QString got = db.scalar(totals).toString();
    QTEST(got, "totals");
    QCOMPARE(count(db, u"SELECT COUNT(*) FROM saldo_b WHERE CISLOVYPISU = 7"_s), 5);
    QCOMPARE(db.scalar(u"SELECT @uhrady_odlozit"_s).toInt(), 0);
    // The same as every total counted afresh from the payments.
    db.exec(u"CALL prepocti_uhrady()"_s);
    QCOMPARE(db.scalar(totals).toString(), got);
}

void TstGpcImport::workingTableAsRead() {
    // Texts that the file of LOAD DATA must carry unchanged: its escape character, its NULL
    // marker, a tab; the multi-row statements instead; and a Unicode file
    // with a character the code page has no byte for, which the server stores as "?" as before.
    // A long statement whose second half gets no connection of its own (a login allowed only
    // one) is loaded whole all the same.
    QFETCH(bool, fromFile);
    QFETCH(bool, outsideCodePage);
    QFETCH(int, more);
    QFETCH(bool, oneConnection);
    TestSession t(u"gpc_fill"_s);
    t.db.execFile(fixturePath(u"payments/saldo.sql"_s));
    Db& db = t.session.db;
    const QString user = t.db.name() + u"_one"_s;
    struct DropUser {
        Db& db;
        QString user;
        ~DropUser() {
            if (!user.isEmpty())
                db.exec(u"DROP USER IF EXISTS '%1'@'%'"_s.arg(user));
        }
    } dropUser{db, oneConnection ? user : QString()};
    std::optional<Db> limited;
    if (oneConnection) {
        ConnectionSettings one = t.db.settings();
        one.user = user;
        one.password = u"jedno-spojeni"_s;
        db.exec(u"CREATE OR REPLACE USER '%1'@'%' IDENTIFIED BY '%2' WITH MAX_USER_CONNECTIONS 1"_s.arg(
            user, one.password));
        db.exec(u"GRANT ALL PRIVILEGES ON `%1`.* TO '%2'@'%'"_s.arg(t.db.name(), user));
        limited.emplace(Db::open(one, u"gpc_one"_s));
    }
    gpc::Item odd = credit(u"0230100224"_s, u"000000012345"_s);
    odd.name = outsideCodePage ? u"C:\\cesta\tTab \\N ø"_s : u"C:\\cesta\tTab \\N"_s;
    QStringList lines = statementLines({odd, credit(u"0000000001"_s, u"000000000001"_s)});
    lines << gpc::text078(u"\\N"_s);
    lines.insert(2, gpc::text078(u"ř\\n\\t\\\\"_s));
    gpc::Item leapDay = credit(u"0000000002"_s, u"000000000002"_s);
    leapDay.ddmmyy = u"290224"_s;
    lines << gpc::item(leapDay);
    // More items than one piece of the load text holds: all of them, in the file's order.
    for (int i = 0; i < more; ++i)
        lines << gpc::item(
            credit(u"%1"_s.arg(500000 + i, 10, 10, QChar(u'0')), u"%1"_s.arg(100 + i, 12, 10, QChar(u'0'))));
    // The first item's invoice paid once more at the end (in the second half of a long one).
    lines << gpc::item(odd);
    const QString path = fileIn(t, u"w.GPC"_s,
                                outsideCodePage ? QByteArray("\xEF\xBB\xBF") + lines.join(u"\r\n"_s).toUtf8()
                                                : gpc::bytes(lines));
    StatementImport imp(limited ? *limited : db, t.session.cisloPC);
    imp.setBulkLoad(fromFile);
    const Result<GpcStatement> s = imp.load(path);
    QVERIFY(s.ok());
    QCOMPARE(imp.loadedInBulk(), fromFile);
    QSqlQuery q = db.exec(u"SELECT NAZEVPLATCE, P078, DATUMUHR, VS, CAST(CASTKA AS CHAR), CISDOKLADU, "
                          "BKOD_BANKY, CISLOVYPISU, DATUMVY, BUCET FROM tmpDUvyp ORDER BY id"_s);
    for (const GpcItem& it : s->items) {
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QString(it.nazevPlatce).replace(u'ø', u'?'));
        QCOMPARE(q.value(1).toString(), it.p078);
        QVERIFY(!q.value(1).isNull());
        QCOMPARE(q.value(2).toDate(), it.datumUhr);
        QCOMPARE(q.value(3).toString(), it.vs);
        QCOMPARE(q.value(4).toString(), it.castka.toString(2));
        QCOMPARE(q.value(5).toString(), u"123"_s);
        QCOMPARE(q.value(6).toString(), QString());
        QCOMPARE(q.value(7).toInt(), 7);
        QCOMPARE(q.value(8).toDate(), QDate(2023, 6, 15));
        QCOMPARE(q.value(9).toString(), u"123456789"_s);
    }
    QVERIFY(!q.next());
    QCOMPARE(s->items[0].p078, u"ř\\n\\t\\\\"_s);
    QCOMPARE(s->items[1].p078, u"\\N"_s);
    QVERIFY(s->items[0].nazevPlatce.contains(u'\t'));
    QCOMPARE(s->items[2].datumUhr, QDate(2024, 2, 29));
    QCOMPARE(db.scalar(u"SELECT POPIS FROM tmpDUvyp ORDER BY id LIMIT 1"_s).toString(),
             u"castkaNEsouhlasiZApsano"_s);
    QCOMPARE(db.scalar(u"SELECT POPIS FROM tmpDUvyp ORDER BY id DESC LIMIT 1"_s).toString(),
             u"castkaNEsouhlasiZApsano"_s);
    QCOMPARE(db.scalar(u"SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE() "
                       "AND TABLE_NAME = 'tmpDUvyp2'"_s)
                 .toInt(),
             0);
}

void TstGpcImport::workingTableAsRead_data() {
    QTest::addColumn<bool>("fromFile");
    QTest::addColumn<bool>("outsideCodePage");
    QTest::addColumn<int>("more");
    QTest::addColumn<bool>("oneConnection");
    QTest::newRow("LOAD DATA") << true << false << 0 << false;
    QTest::newRow("LOAD DATA, several pieces") << true << false << 1234 << false;
    QTest::newRow("LOAD DATA, no second connection") << true << false << 1234 << true;
    QTest::newRow("LOAD DATA, a character outside the code page") << true << true << 0 << false;
    QTest::newRow("statements") << false << false << 0 << false;
}

void TstGpcImport::workingTableKeptWhenMadeSo_data() {
    QTest::addColumn<QString>("change"); // made to the working table after the first load
    QTest::addColumn<bool>("kept");
    QTest::newRow("as the last import left it: emptied") << QString() << true;
    QTest::newRow("made by an older program, with keys of its own")
        << u"DROP TABLE tmpDUvyp; CREATE TABLE tmpDUvyp LIKE saldo_vypis; "
           "ALTER TABLE tmpDUvyp ENGINE=MEMORY, ADD COLUMN idFAKT INT(11) NOT NULL DEFAULT 0"_s
        << false;
    QTest::newRow("a column narrower than in saldo_vypis")
        << u"DELETE FROM tmpDUvyp; ALTER TABLE tmpDUvyp MODIFY NAZEVPLATCE VARCHAR(5) NULL DEFAULT ''"_s
        << false;
    QTest::newRow("a column more") << u"ALTER TABLE tmpDUvyp ADD COLUMN navic INT NOT NULL DEFAULT 0"_s
                                   << false;
    QTest::newRow("on disk") << u"ALTER TABLE tmpDUvyp ENGINE=InnoDB"_s << false;
    QTest::newRow("without room for the statement") << u"ALTER TABLE tmpDUvyp MAX_ROWS = 10"_s << false;
}

void TstGpcImport::workingTableKeptWhenMadeSo() {
    // A working table left by the last import is only emptied when it is made as a new one would
    // be; otherwise it is made anew, and the next load gives the same rows either way.
    TestSession t(u"gpc_kept"_s);
    t.db.execFile(fixturePath(u"payments/saldo.sql"_s));
    Db& db = t.session.db;
    gpc::Item named = credit(u"0230100224"_s, u"000000012345"_s);
    named.name = u"Dlouhé jméno plátce"_s;
    const QString path = fileIn(
        t, u"k.GPC"_s, gpc::bytes(statementLines({named, credit(u"0999999999"_s, u"000000000100"_s)})));
    StatementImport imp(db, t.session.cisloPC);
    QVERIFY(imp.load(path).ok());
    db.exec(u"ALTER TABLE tmpDUvyp COMMENT = 'predchozi'"_s);
    QFETCH(QString, change);
    for (const QString& sql : change.split(u"; "_s, Qt::SkipEmptyParts))
        db.exec(sql);
    const Result<GpcStatement> s = imp.load(path);
    QVERIFY(s.ok());
    const QString table =
        u" FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'tmpDUvyp'"_s;
    QTEST(db.scalar(u"SELECT TABLE_COMMENT"_s + table).toString() == u"predchozi"_s, "kept");
    QCOMPARE(db.scalar(u"SELECT ENGINE"_s + table).toString(), u"MEMORY"_s);
    QCOMPARE(db.scalar(u"SELECT GROUP_CONCAT(INDEX_NAME, ' ', INDEX_TYPE) FROM information_schema.STATISTICS "
                       "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'tmpDUvyp'"_s)
                 .toString(),
             u"PRIMARY BTREE"_s);
    QCOMPARE(db.scalar(u"SELECT GROUP_CONCAT(TRIM(NAZEVPLATCE), ':', POPIS ORDER BY id) FROM tmpDUvyp"_s)
                 .toString(),
             u"Dlouhé jméno plátce:castkaNEsouhlasiZApsano,Plátce Čížek:nenalezenVS"_s);
    QVERIFY(imp.book(*s));
    QCOMPARE(db.scalar(u"SELECT GROUP_CONCAT(TRIM(NAZEVPLATCE) ORDER BY id) FROM saldo_vypis"_s).toString(),
             u"Dlouhé jméno plátce,Plátce Čížek"_s);
    QCOMPARE(count(db, u"SELECT COUNT(*) FROM saldo_b WHERE CISLOVYPISU = 7"_s), 1);
}

void TstGpcImport::lostWorkingTableBooksNothing() {
    // The working table lives in the server's memory: emptied by a restart, the booking must not
    // mark the statement booked.
    TestSession t(u"gpc_lost"_s);
    t.db.execFile(fixturePath(u"payments/saldo.sql"_s));
    Db& db = t.session.db;
    const QString path =
        fileIn(t, u"l.GPC"_s, gpc::bytes(statementLines({credit(u"0230100224"_s, u"000000250050"_s)})));
    const int payments = count(db, u"SELECT COUNT(*) FROM saldo_b"_s);
    StatementImport imp(db, t.session.cisloPC);
    const Result<GpcStatement> s = imp.load(path);
    QVERIFY(s.ok());
    QCOMPARE(db.scalar(u"SELECT ENGINE FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE() "
                       "AND TABLE_NAME = 'tmpDUvyp'"_s)
                 .toString(),
             u"MEMORY"_s);
    db.exec(u"DELETE FROM tmpDUvyp"_s);
    const Result<void> r = imp.book(*s);
    QVERIFY(!r);
    QVERIFY2(r.error().contains(u"Načtěte soubor znovu"_s), qPrintable(r.error()));
    QCOMPARE(count(db, u"SELECT COUNT(*) FROM saldo_vypisy"_s), 0);
    QCOMPARE(count(db, u"SELECT COUNT(*) FROM saldo_vypis"_s), 0);
    QCOMPARE(count(db, u"SELECT COUNT(*) FROM saldo_b"_s), payments);
    // Loaded again, it books.
    QVERIFY(imp.load(path).ok());
    QVERIFY(imp.book(*s));
    QCOMPARE(count(db, u"SELECT COUNT(*) FROM saldo_b"_s), payments + 1);
}

void TstGpcImport::refusedFileLeavesNothing() {
    TestSession t(u"gpc_refuse"_s);
    Db& db = t.session.db;
    StatementImport imp(db, t.session.cisloPC);
    // A working table of an earlier import is emptied all the same.
    QVERIFY(imp.load(fileIn(t, u"a.GPC"_s, gpc::bytes(statementLines({credit(u"1"_s, u"1"_s)})))).ok());
    const QString bad = fileIn(t, u"b.GPC"_s, QByteArray("\x00\x01\x02\x03garbage\xff\xfe", 13));
    QVERIFY(!processStatementFile(t.session, bad));
    QCOMPARE(t.dialogs.last().text, u"soubor má neznámou strukturu"_s);
    QCOMPARE(count(db, u"SELECT COUNT(*) FROM tmpDUvyp"_s), 0);
    QCOMPARE(count(db, u"SELECT COUNT(*) FROM saldo_vypis"_s), 0);
    QVERIFY(t.processes.runs.isEmpty());
    QVERIFY(QFile::exists(bad));

    // An item of an invoice's symbol with the date 000000 after a good one: refused before any
    // row is loaded, nothing booked, the file left where it was.
    t.db.execFile(fixturePath(u"payments/saldo.sql"_s));
    gpc::Item noDate = credit(u"0230100224"_s, u"000000250050"_s);
    noDate.ddmmyy = u"000000"_s;
    const QString zeros = fileIn(
        t, u"c.GPC"_s, gpc::bytes(statementLines({credit(u"0230100224"_s, u"000000000100"_s), noDate})));
    t.dialogs.answer(mrOk);
    QVERIFY(!processStatementFile(t.session, zeros));
    QVERIFY2(t.dialogs.last().text.contains(u"řádek 3, pole „datum“"_s), qPrintable(t.dialogs.last().text));
    QCOMPARE(count(db, u"SELECT COUNT(*) FROM tmpDUvyp"_s), 0);
    QCOMPARE(count(db, u"SELECT (SELECT COUNT(*) FROM saldo_vypis) + (SELECT COUNT(*) FROM saldo_vypisy)"_s),
             0);
    QCOMPARE(count(db, u"SELECT COUNT(*) FROM saldo_b WHERE VS LIKE '%230100224'"_s), 0);
    QVERIFY(t.processes.runs.isEmpty());
    QVERIFY(QFile::exists(zeros));
}

void TstGpcImport::secondImportRefused() {
    TestSession t(u"gpc_twice"_s);
    t.db.execFile(fixturePath(u"payments/saldo.sql"_s));
    Db& db = t.session.db;
    const QByteArray data = gpc::bytes(statementLines({credit(u"0230100224"_s, u"000000100000"_s)}));
    const QString path = fileIn(t, u"x.GPC"_s, data);
    t.dialogs.answer(mrOk);
    QVERIFY(processStatementFile(t.session, path));
    const QDateTime zapsano = db.scalar(u"SELECT zapsano FROM saldo_vypis"_s).toDateTime();

    // Moved back from the archive and imported again.
    QVERIFY(QFile::rename(t.file(u"GPC_ZAL/x.GPC"_s), path));
    t.dialogs.clear();
    t.processes.clear();
    t.dialogs.answer(mrCancel);
    QVERIFY(!processStatementFile(t.session, path));
    QCOMPARE(t.dialogs.calls().size(), 1);
    const auto& box = t.dialogs.last();
    QCOMPARE(box.text, u"výpis 007 ze dne 2023-06-15\rúčet 123456789/\rbyl již zpracován "_s +
                           zapsano.toString(u"d.M.yyyy H:mm:ss"_s));
    QCOMPARE(box.buttons, MsgButtons(mbCancel));
    QVERIFY(t.processes.runs.isEmpty());
    QCOMPARE(count(db, u"SELECT COUNT(*) FROM tmpDUvyp"_s), 0);
    QCOMPARE(count(db, u"SELECT COUNT(*) FROM saldo_vypis"_s), 1);
    QVERIFY(QFile::exists(path));

    // A statement booked before the keys were kept is found by its items.
    db.exec(u"DELETE FROM saldo_vypisy"_s);
    StatementImport imp(db, t.session.cisloPC);
    const Result<GpcStatement> again = imp.load(path);
    QVERIFY(!again.ok() && again.error().contains(u"byl již zpracován"_s));
    QVERIFY(again.kind() == Failure::Conflict);
}

void TstGpcImport::twoWorkstationsBookOnce() {
    TestSession t(u"gpc_race"_s);
    t.db.execFile(fixturePath(u"payments/saldo.sql"_s));
    const QString path =
        fileIn(t, u"r.GPC"_s,
               gpc::bytes(statementLines({credit(u"0230100224"_s, u"000000250050"_s),
                                          credit(u"0230100225"_s, u"000000010000"_s, u"978"_s)})));
    const QStringList codes{u"DU"_s, u"A2"_s, u"B3"_s};
    std::latch start(codes.size());
    std::mutex m;
    QStringList errors, refused;
    int booked = 0;
    std::vector<std::thread> threads;
    for (const QString& code : codes)
        threads.emplace_back([&, code] {
            const QString name = u"gpc_"_s + code;
            try {
                Db db(t.db.newConnection(name));
                StatementImport imp(db, code);
                const Result<GpcStatement> s = imp.load(path);
                start.arrive_and_wait();
                if (!s.ok())
                    throw DbError(s.error());
                const Result<void> r = imp.book(*s);
                std::lock_guard<std::mutex> g(m);
                if (r)
                    ++booked;
                else if (r.kind() == Failure::Conflict)
                    refused << r.error();
                else
                    errors << r.error();
                db.connection().close();
            } catch (const DbError& e) {
                std::lock_guard<std::mutex> g(m);
                errors << e.text();
            }
            QSqlDatabase::removeDatabase(name);
        });
    for (auto& th : threads)
        th.join();
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'\n')));
    QCOMPARE(booked, 1);
    QCOMPARE(refused.size(), 2);
    for (const QString& r : refused)
        QVERIFY2(r.contains(u"byl již zpracován"_s), qPrintable(r));
    Db& db = t.session.db;
    QCOMPARE(count(db, u"SELECT COUNT(*) FROM saldo_vypis"_s), 2);
    QCOMPARE(count(db, u"SELECT COUNT(*) FROM saldo_b WHERE CISLOVYPISU = 7"_s), 2);
    QCOMPARE(db.scalar(u"SELECT CAST(UHRADA AS CHAR) FROM fakt WHERE CFAKT = '230100224'"_s).toString(),
             u"2500.50"_s);
}

void TstGpcImport::bookingBesidePaymentEntry() {
    // Statements booked on one workstation while two others enter payments of the same invoices
    // by hand and a third deletes them: every path locks the invoice before a payment row, so
    // none of the hand entries (which are not repeated) loses as a deadlock, and the totals end
    // as the payments left say.
    TestSession t(u"gpc_beside"_s);
    t.db.execFile(fixturePath(u"payments/saldo.sql"_s));
    constexpr int statements = 12, entries = 120;
    QStringList paths;
    for (int n = 1; n <= statements; ++n) {
        QStringList lines{gpc::header(kAccount, QString::number(n).rightJustified(3, u'0'), u"150623"_s)};
        for (const char* vs : {"0230100224", "0230100225", "0230100224"})
            lines << gpc::item(credit(QString::fromLatin1(vs), u"000000000100"_s));
        paths << fileIn(t, u"s%1.GPC"_s.arg(n), gpc::bytes(lines));
    }
    const QStringList errors = inThreads(t.db, 4, [&](Db& db, int i) {
        if (i == 0) {
            for (const QString& path : paths) {
                StatementImport imp(db, u"A2"_s);
                const Result<GpcStatement> s = imp.load(path);
                if (!s || !imp.book(*s))
                    throw DbError(u"nezaúčtováno: "_s + path);
            }
            return;
        }
        for (int k = 0; k < entries; ++k) {
            if (i < 3) {
                db.exec(u"INSERT INTO saldo_b (VS, DATUM, D) VALUES (?, ?, 2.5)"_s,
                        {i == 1 ? u"230100224"_s : u"0230100225"_s, QDate(2023, 7, 1).addDays(k % 40)});
            } else {
                const QVariant id =
                    db.scalar(u"SELECT Id FROM saldo_b WHERE VS IN ('230100224', '0230100224', "
                              "'0230100225') ORDER BY DATUM DESC, Id LIMIT 1"_s);
                if (id.isValid())
                    db.exec(u"DELETE FROM saldo_b WHERE Id = ?"_s, {id});
            }
        }
    });
    QVERIFY2(errors.isEmpty(), qPrintable(u"%1 failures, first: "_s.arg(errors.size()) + errors.value(0)));
    Db& db = t.session.db;
    QCOMPARE(count(db, u"SELECT COUNT(*) FROM saldo_vypisy"_s), statements);
    const QString totals = u"SELECT GROUP_CONCAT(CONCAT(CFAKT, ' ', UHRADA, ' ', IFNULL(DATUMUHR, '-')) "
                           "ORDER BY CFAKT) FROM fakt"_s;
    const QString got = db.scalar(totals).toString();
    db.exec(u"CALL prepocti_uhrady()"_s);
    QCOMPARE(got, db.scalar(totals).toString());
}

void TstGpcImport::cancelWritesNothing() {
    TestSession t(u"gpc_cancel"_s);
    t.db.execFile(fixturePath(u"payments/saldo.sql"_s));
    Db& db = t.session.db;
    const QString path =
        fileIn(t, u"c.GPC"_s, gpc::bytes(statementLines({credit(u"0230100224"_s, u"000000000100"_s)})));
    const int payments = count(db, u"SELECT COUNT(*) FROM saldo_b"_s);
    t.dialogs.answer(mrCancel);
    QVERIFY(!processStatementFile(t.session, path));
    QCOMPARE(t.dialogs.calls().size(), 1);
    QCOMPARE(count(db, u"SELECT COUNT(*) FROM tmpDUvyp"_s), 1); // kept for the next import
    QCOMPARE(count(db, u"SELECT COUNT(*) FROM saldo_vypis"_s), 0);
    QCOMPARE(count(db, u"SELECT COUNT(*) FROM saldo_vypisy"_s), 0);
    QCOMPARE(count(db, u"SELECT COUNT(*) FROM saldo_b"_s), payments);
    QVERIFY(QFile::exists(path));
    QVERIFY(!QFile::exists(t.file(u"GPC_ZAL/c.GPC"_s)));
}

void TstGpcImport::failingStatementBooksNothing() {
    TestSession t(u"gpc_fail"_s);
    t.db.execFile(fixturePath(u"payments/saldo.sql"_s));
    Db& db = t.session.db;
    const QString path =
        fileIn(t, u"f.GPC"_s, gpc::bytes(statementLines({credit(u"0230100224"_s, u"000000250050"_s)})));
    const int payments = count(db, u"SELECT COUNT(*) FROM saldo_b"_s);
    // The supplier payments' table refuses every insert: the third statement of the booking fails.
    t.db.execSql(u"CREATE TRIGGER dod_odmitni BEFORE INSERT ON saldo_b_dod FOR EACH ROW "
                 "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'odmítnuto'"_s);
    db.exec(u"INSERT INTO saldo_prikaz (PORCIS, VS, CASTKA) VALUES (1, 'x', 1)"_s);
    StatementImport imp(db, t.session.cisloPC);
    const Result<GpcStatement> s = imp.load(path);
    QVERIFY(s.ok());
    db.exec(u"UPDATE tmpDUvyp SET TYP = '1', PORCIS = 3"_s);
    QVERIFY_THROWS_EXCEPTION(DbError, (void)imp.book(*s));
    QCOMPARE(count(db, u"SELECT COUNT(*) FROM saldo_vypis"_s), 0);
    QCOMPARE(count(db, u"SELECT COUNT(*) FROM saldo_vypisy"_s), 0);
    QCOMPARE(count(db, u"SELECT COUNT(*) FROM saldo_b"_s), payments);
    QVERIFY(QFile::exists(path));
    // Once the fault is gone the same statement books.
    t.db.execSql(u"DROP TRIGGER dod_odmitni"_s);
    QVERIFY(imp.book(*s));
    QCOMPARE(count(db, u"SELECT COUNT(*) FROM saldo_b_dod WHERE CISLOVYPISU = 7"_s), 1);
}

void TstGpcImport::archiveKeepsSourceWhenCopyFails() {
    QTemporaryDir dir;
    const QString path = gpc::write(dir.filePath(u"s.GPC"_s), "074");
    // The archive "folder" is a file: nothing can be copied into it.
    gpc::write(dir.filePath(u"GPC_ZAL"_s), "x");
    const Result<void> r = archiveStatementFile(path, dir.filePath(u"GPC_ZAL"_s));
    QVERIFY(!r);
    QVERIFY(r.error().contains(u"zůstává na svém místě"_s));
    QVERIFY(QFile::exists(path));
    // An older copy in the archive is overwritten.
    QDir(dir.path()).mkpath(u"arch"_s);
    gpc::write(dir.filePath(u"arch/s.GPC"_s), "old");
    QVERIFY(archiveStatementFile(path, dir.filePath(u"arch"_s)));
    QVERIFY(!QFile::exists(path));
    QFile a(dir.filePath(u"arch/s.GPC"_s));
    QVERIFY(a.open(QIODevice::ReadOnly));
    QCOMPARE(a.readAll(), QByteArray("074"));
}

QTEST_GUILESS_MAIN(TstGpcImport)
#include "tst_gpcimport.moc"
