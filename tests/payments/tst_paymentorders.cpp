/*
 * Runs the payment-order store against a real database. In most tests a prepared set of invoices
 * is loaded, rebuild() fills a working table, amounts are entered there by invoice id, and
 * writeBatch() turns them into numbered rows of saldo_prikaz. That order matters, because an
 * amount can only be put on a row that rebuild() has listed. Results are mostly read back with
 * plain SQL, which checks the stored data independently of the store. The last two tests use no
 * database and cover the pay-date rule, the texts and the ini settings.
 */
#include "InThreads.h"
#include "TestSession.h"
#include "common/IniFile.h"
#include "common/Refusal.h"
#include "payments/PaymentOrder.h"
#include "payments/PaymentOrderStore.h"

#include <QSqlQuery>
#include <QTest>

#include <mutex>

using namespace Qt::StringLiterals;

namespace {
const QDate kToday(2024, 6, 14);

// CISLOC -> [NC, PC] of the listed rows.
QMap<QString, QStringList> listed(Db& db, const QString& table) {
    // The amounts are cast to text in SQL, so a comparison is exact to the last decimal (1000.00)
    // with no floating-point step. A table name cannot be a bound parameter, hence
    // sqlIdentifier(). As the map is keyed by CISLOC, the tests do not depend on the row order.
    QMap<QString, QStringList> out;
    QSqlQuery q =
        db.exec(u"SELECT CISLOC, CAST(NC AS CHAR), CAST(PC AS CHAR) FROM "_s + sqlIdentifier(table));
    while (q.next())
        out[q.value(0).toString()] = {q.value(1).toString(), q.value(2).toString()};
    return out;
}

// The store addresses an invoice by its pri_fakt id, while the tests know it by its number.
// Looking the id up keeps them independent of the ids the fixture happens to get.
int idOf(Db& db, const QString& cisloc) {
    return db.scalar(u"SELECT id FROM pri_fakt WHERE CISLOC = ?"_s, {cisloc}).toInt();
}

// An empty string means that f ran through without a Refusal. Any other exception is not caught
// here and fails the test.
QString refusalOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const Refusal& r) {
        return r.text();
    }
    return {};
}
} // namespace

// The payment-order list of received invoices to pay, the entered amounts and the numbered
// batches, on the real database.
class TstPaymentOrders : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void listsWhatIsLeftToPay();
    void enteredAmountsSurviveLimitChange();
    void amountNeedsAccount();
    void totalsCountPositiveAmountsOnly();
    void batchStoredAndListRebuilt();
    void paidBatchNotDeleted();
    void noBatchDeletesNothing();
    void concurrentBatchesGetDistinctNumbers();
    void payDateAndNames();
    void bankSettingsFromIni();
};

void TstPaymentOrders::listsWhatIsLeftToPay() {
    TestSession t(u"prikaz_list"_s);
    t.db.execFile(fixturePath(u"payments/toorder.sql"_s));
    PaymentOrderStore store(t.session.db, t.session.cisloPC);
    // The date is the limit for the due date, and false means that no entered amounts are carried
    // over.
    store.rebuild(kToday, false);
    // 202400001 is covered by its pending order, 202400004 falls due later, 202400005 is in EUR.
    QCOMPARE(listed(t.session.db, store.table()),
             (QMap<QString, QStringList>{{u"202400002"_s, {u"1000.00"_s, u"0.00"_s}},
                                         {u"202400003"_s, {u"2000.00"_s, u"0.00"_s}}}));
    // With the limit moved to 20 June the third invoice comes in. The keys of a QMap are sorted,
    // so the expected list has a fixed order.
    store.rebuild(QDate(2024, 6, 20), false);
    QCOMPARE(listed(t.session.db, store.table()).keys(),
             (QStringList{u"202400002"_s, u"202400003"_s, u"202400004"_s}));
}

void TstPaymentOrders::enteredAmountsSurviveLimitChange() {
    TestSession t(u"prikaz_keep"_s);
    t.db.execFile(fixturePath(u"payments/toorder.sql"_s));
    PaymentOrderStore store(t.session.db, t.session.cisloPC);
    store.rebuild(kToday, false);
    // 700 of the 1000 left to pay, so a kept amount cannot be confused with the whole rest.
    store.setAmount(idOf(t.session.db, u"202400002"_s), u"PC"_s, Money::fromWhole(700));
    // The refill with true has to carry the 700 over by invoice, while 202400004, listed for the
    // first time, starts at 0.00.
    store.rebuild(QDate(2024, 6, 20), true);
    auto rows = listed(t.session.db, store.table());
    QCOMPARE(rows[u"202400002"_s], (QStringList{u"1000.00"_s, u"700.00"_s}));
    QCOMPARE(rows[u"202400004"_s], (QStringList{u"3000.00"_s, u"0.00"_s}));
    // A limit that drops the invoice drops its amount; without the mark everything is 0.
    store.rebuild(QDate(2024, 6, 20), true);
    QCOMPARE(listed(t.session.db, store.table())[u"202400002"_s][1], u"700.00"_s);
    // The limit is the same as in the call before, so the lost 700 is due to the false alone.
    store.rebuild(QDate(2024, 6, 20), false);
    QCOMPARE(listed(t.session.db, store.table())[u"202400002"_s][1], u"0.00"_s);
}

void TstPaymentOrders::amountNeedsAccount() {
    TestSession t(u"prikaz_ucet"_s);
    t.db.execFile(fixturePath(u"payments/toorder.sql"_s));
    PaymentOrderStore store(t.session.db, t.session.cisloPC);
    store.rebuild(kToday, false);
    const int noAccount = idOf(t.session.db, u"202400003"_s);
    // Both ways of entering an amount have to refuse, the typed one and the whole rest. The check
    // after them shows that neither wrote anything before it threw.
    QCOMPARE(refusalOf([&] { store.setAmount(noAccount, u"PC"_s, Money::fromWhole(5)); }),
             u"Nelze. Není bankovní účet"_s);
    QCOMPARE(refusalOf([&] { store.payRemaining(noAccount); }), u"Nelze. Není bankovní účet"_s);
    QCOMPARE(listed(t.session.db, store.table())[u"202400003"_s][1], u"0.00"_s);
    // F5 on a row with an account: the whole rest.
    store.payRemaining(idOf(t.session.db, u"202400002"_s));
    QCOMPARE(listed(t.session.db, store.table())[u"202400002"_s][1], u"1000.00"_s);
}

void TstPaymentOrders::totalsCountPositiveAmountsOnly() {
    TestSession t(u"prikaz_soucty"_s);
    t.db.execFile(fixturePath(u"payments/toorder.sql"_s));
    PaymentOrderStore store(t.session.db, t.session.cisloPC);
    store.rebuild(QDate(2024, 6, 20), false);
    // A fresh list has rows but no amounts yet, so nothing is counted.
    QCOMPARE(store.totals().count, 0);
    store.setAmount(idOf(t.session.db, u"202400002"_s), u"PC"_s, *Money::parse(u"999.50"_s));
    // A negative amount is accepted on the row but stays out of the totals: with 999.50 and -100
    // entered, the count is 1 and the sum 999.50, not 899.50.
    store.setAmount(idOf(t.session.db, u"202400004"_s), u"PC"_s, Money::fromWhole(-100));
    const PaymentOrderStore::Totals s = store.totals();
    QCOMPARE(s.count, 1);
    QCOMPARE(s.sum, *Money::parse(u"999.50"_s));
    // Thousands are separated by a no-break space (U+00A0) and decimals by a comma, so an ordinary
    // space in the expected text would not match.
    QCOMPARE(PaymentOrder::sumText(Money::fromWhole(1234567)), u"1\u00a0234\u00a0567,00"_s);
}

void TstPaymentOrders::batchStoredAndListRebuilt() {
    TestSession t(u"prikaz_davka"_s);
    t.db.execFile(fixturePath(u"payments/toorder.sql"_s));
    PaymentOrderStore store(t.session.db, t.session.cisloPC);
    store.rebuild(QDate(2024, 6, 20), false);
    store.setAmount(idOf(t.session.db, u"202400002"_s), u"PC"_s, Money::fromWhole(1000));
    store.setAmount(idOf(t.session.db, u"202400004"_s), u"PC"_s, Money::fromWhole(-100));
    // The fixture already holds batches 1 and 2, so the next number has to be 3.
    QCOMPARE(store.lastBatch(), 2);
    // Left at its defaults, which supply the payer's side of the stored rows: account
    // 208-6613095841 and bank code 0100.
    BankSettings bank;
    const int n = store.writeBatch(bank, QDate(2024, 6, 17));
    QCOMPARE(n, 3);
    QCOMPARE(store.lastBatch(), 3);
    // PRIKAZDATUM is tested for presence only, its value is not compared. The order by PORCIS
    // makes the two rows comparable as a list.
    QSqlQuery q = t.session.db.exec(
        u"SELECT PORCIS, DODAVATEL, CISLOUCTU, VS, CAST(CASTKA AS CHAR), MENA, ZAPLATIT, BUCET, "
        "BKOD_BANKY, KOD_BANKY, UCET, PRIKAZDATUM IS NOT NULL FROM saldo_prikaz "
        "WHERE PRIKAZCISLO = 3 ORDER BY PORCIS"_s);
    QStringList rows;
    while (q.next()) {
        QStringList r;
        // The bound has to equal the number of columns in the SELECT above; a column added there
        // needs a higher bound and a longer expected text.
        for (int i = 0; i < 12; ++i)
            r << q.value(i).toString();
        rows << r.join(u'|');
    }
    // The negative amount is stored too; the account splits into number and bank code.
    QCOMPARE(rows,
             (QStringList{
                 u"202400002|Beta Doprava|19-2000145399/0800|V2|1000.00|CZK|2024-06-17|208-6613095841|0100|"
                 "0800|19-2000145399|1"_s,
                 u"202400004|Delta|2000145399/0800|V4|-100.00|CZK|2024-06-17|208-6613095841|0100|0800|"
                 "2000145399|1"_s}));
    // The server now counts the order as pending on the invoice.
    QCOMPARE(t.session.db.scalar(u"SELECT CAST(PRIKAZANO AS CHAR) FROM pri_fakt WHERE CISLOC = '202400002'"_s)
                 .toString(),
             u"6000.00"_s);
    // The rebuild after the batch: nothing entered, the covered invoice gone.
    store.rebuild(QDate(2024, 6, 20), false);
    // Being const, the map is only read by operator[]; on a non-const one, looking up a missing
    // invoice would insert it.
    const auto after = listed(t.session.db, store.table());
    QVERIFY(!after.contains(u"202400002"_s));
    for (const QStringList& r : after)
        QCOMPARE(r[1], u"0.00"_s);
    // The stored order of -100 raises the rest instead of lowering it: 3000 - (-100) = 3100.
    QCOMPARE(after[u"202400004"_s][0], u"3100.00"_s);
}

void TstPaymentOrders::paidBatchNotDeleted() {
    TestSession t(u"prikaz_smazat"_s);
    t.db.execFile(fixturePath(u"payments/toorder.sql"_s));
    PaymentOrderStore store(t.session.db, t.session.cisloPC);
    // The refusal must come before anything is removed: the two rows of batch 1 and the paid
    // 4000.00 are checked unchanged after it.
    const QString text = refusalOf([&] { store.deleteBatch(1); });
    QVERIFY2(text.startsWith(u"Dávku č. 1 nelze smazat"_s), qPrintable(text));
    QCOMPARE(t.session.db.scalar(u"SELECT COUNT(*) FROM saldo_prikaz WHERE PRIKAZCISLO = 1"_s).toInt(), 2);
    QCOMPARE(t.session.db.scalar(u"SELECT CAST(UHRADA AS CHAR) FROM pri_fakt WHERE CISLOC = '202400001'"_s)
                 .toString(),
             u"4000.00"_s);
    // An unpaid batch goes, and its amounts are no longer pending.
    store.deleteBatch(2);
    QCOMPARE(t.session.db.scalar(u"SELECT COUNT(*) FROM saldo_prikaz WHERE PRIKAZCISLO = 2"_s).toInt(), 0);
    QCOMPARE(t.session.db.scalar(u"SELECT CAST(PRIKAZANO AS CHAR) FROM pri_fakt WHERE CISLOC = '202400001'"_s)
                 .toString(),
             u"0.00"_s);
    // With batch 2 gone the last number falls back to 1, so it follows the batches that are stored
    // and is not a counter that only grows.
    QCOMPARE(store.lastBatch(), 1);
}

void TstPaymentOrders::noBatchDeletesNothing() {
    TestSession t(u"prikaz_zadna"_s);
    PaymentOrderStore store(t.session.db, t.session.cisloPC);
    // No fixture is loaded here. 0 is the answer for "no batch", and deleting batch 0 has to pass
    // quietly, since a Refusal would end the test.
    QCOMPARE(store.lastBatch(), 0);
    store.deleteBatch(0);
    // The first batch of an empty table is number 1.
    store.rebuild(kToday, false);
    // No amount has been entered, and a number is returned all the same.
    QCOMPARE(store.writeBatch(BankSettings(), kToday), 1);
}

void TstPaymentOrders::concurrentBatchesGetDistinctNumbers() {
    TestSession t(u"prikaz_soubezne"_s);
    t.db.execFile(fixturePath(u"payments/toorder.sql"_s));
    const QStringList codes{u"DU"_s, u"A2"_s, u"B3"_s, u"C4"_s};
    // Each code stands for a workstation with a list of its own. The lists are filled before the
    // threads start, so only writeBatch() runs concurrently.
    for (const QString& code : codes) {
        PaymentOrderStore store(t.session.db, code);
        store.rebuild(QDate(2024, 6, 20), false);
        store.setAmount(idOf(t.session.db, u"202400004"_s), u"PC"_s, Money::fromWhole(1));
    }
    const int each = 10;
    std::mutex m;
    QList<int> numbers;
    const QStringList errors = inThreads(t.db, int(codes.size()), [&](Db& db, int c) {
        // The store is built anew on the Db given to the thread and finds the prepared list
        // through the code.
        PaymentOrderStore store(db, codes[c]);
        for (int i = 0; i < each; ++i) {
            // The list is not rebuilt between the rounds, so the same amount of 1 is written again
            // each time and gives one row per batch.
            const int n = store.writeBatch(BankSettings(), kToday);
            // The lock covers the shared list only. Taken before writeBatch(), it would run the
            // batches one after another and the test would no longer show that their numbers stay
            // distinct.
            std::lock_guard<std::mutex> g(m);
            numbers << n;
        }
    });
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'\n')));
    // Threads finish in no fixed order, so the numbers are sorted first. After that a duplicate or
    // a gap shows up as a difference.
    std::sort(numbers.begin(), numbers.end());
    QList<int> expected;
    // After batches 1 and 2 of the fixture, 4 codes with 10 batches each give the numbers 3 to 42.
    for (int n = 3; n < 3 + int(codes.size()) * each; ++n)
        expected << n;
    QCOMPARE(numbers, expected);
    // One row per batch: no batch took another's rows.
    QCOMPARE(t.session.db
                 .scalar(u"SELECT COUNT(*) FROM (SELECT PRIKAZCISLO FROM saldo_prikaz WHERE PRIKAZCISLO > 2 "
                         "GROUP BY PRIKAZCISLO HAVING COUNT(*) = 1) x"_s)
                 .toInt(),
             int(codes.size()) * each);
}

void TstPaymentOrders::payDateAndNames() {
    // The rule looks at the day of the week only, so a public holiday on a working day is
    // accepted.
    QVERIFY(PaymentOrder::checkPayDate(QDate(2024, 6, 14)));  // Friday
    QVERIFY(PaymentOrder::checkPayDate(QDate(2024, 12, 24))); // a holiday, a Tuesday
    const Result<void> sunday = PaymentOrder::checkPayDate(QDate(2024, 6, 16));
    QVERIFY(!sunday);
    QCOMPARE(sunday.error(), u"chybné datum úhrady (víkend)"_s);
    QVERIFY(!PaymentOrder::checkPayDate(QDate(2024, 6, 15))); // Saturday
    // The name is folder, bank code, date as yyMMdd and time as HHmm. The seconds are cut off, not
    // rounded: 10:30:59 gives 1030. A folder that already ends with a separator gets no second
    // one.
    QCOMPARE(PaymentOrder::bankFileBaseName(u"c:\\kb\\"_s, u"0100"_s,
                                            QDateTime(QDate(2024, 3, 15), QTime(10, 30, 59))),
             u"c:\\kb\\0100_240315_1030"_s);
    // This folder has no trailing separator, so one is added. Single digits are padded: the 5th at
    // 9:05 gives 05 and 0905.
    QCOMPARE(
        PaymentOrder::bankFileBaseName(u"/srv/kb"_s, u"0100"_s, QDateTime(QDate(2024, 3, 5), QTime(9, 5))),
        u"/srv/kb/0100_240305_0905"_s);
    // The lines are parted by a carriage return alone, and two spaces stand before the currency.
    // The amount is filled up to two decimals: 1100.5 becomes 1 100,50.
    QCOMPARE(
        PaymentOrder::confirmationText(2, *Money::parse(u"1100.5"_s), u"CZK"_s, u"17.06.2024"_s, u"KB CZK"_s),
        u"počet 2 částka 1\u00a0100,50  CZK\rdatum 17.06.2024\rbanka KB CZK"_s);
}

// The bank and the firm's name of the bank files: the values of dorva.ini, else the defaults.
void TstPaymentOrders::bankSettingsFromIni() {
    QTemporaryDir dir;
    IniFile ini(dir.filePath(u"dorva.ini"_s));
    // The file does not exist yet, so each value comes from the defaults.
    BankSettings defaults = BankSettings::fromIni(ini);
    QCOMPARE(defaults.listingLine(), u"KB CZK  208-6613095841/0100"_s);
    QCOMPARE(firmName(ini), u"Spedice Halux"_s);
    ini.writeString(u"Banka"_s, u"Nazev"_s, u"ČSOB CZK"_s);
    ini.writeString(u"Banka"_s, u"Ucet"_s, u"117720403"_s);
    ini.writeString(u"Banka"_s, u"KodBanky"_s, u"0300"_s);
    ini.writeString(u"Firma"_s, u"Nazev"_s, u"Halux Logistik s.r.o."_s);
    QVERIFY(ini.save());
    // Opened again from the path, so the values come from the saved file and not from the memory
    // of the first object.
    const IniFile again(ini.path());
    const BankSettings b = BankSettings::fromIni(again);
    QCOMPARE(b.listingLine(), u"ČSOB CZK  117720403/0300"_s);
    // The currency was not written to the file: a missing key keeps its own default even when its
    // neighbours are set.
    QCOMPARE(b.currency, u"CZK"_s);
    QCOMPARE(firmName(again), u"Halux Logistik s.r.o."_s);
}

// Nothing here needs widgets, so a core application is enough. The include of the moc file after
// it is needed because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TstPaymentOrders)
#include "tst_paymentorders.moc"
