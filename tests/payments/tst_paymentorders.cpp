/*
 * Runs the payment-order store against a real database, from building the list of invoices to pay
 * through entering amounts to writing and deleting numbered batches. A test loads the fixture,
 * builds the list with rebuild, enters amounts with setAmount or payRemaining, calls writeBatch,
 * and then reads the tables back with plain SQL. The order matters because a batch is made from
 * the amounts standing in the list, and these stay there until the next rebuild. Two tests run
 * several workstations in threads to show that batch numbers and ordered totals hold under
 * competition. The last two tests check date, name and settings helpers that need no database.
 */
#include "InThreads.h"
#include "Refusals.h"
#include "TestSession.h"
#include "common/IniFile.h"
#include "common/Refusal.h"
#include "payments/PaymentOrder.h"
#include "payments/PaymentOrderStore.h"

#include <QSqlQuery>
#include <QTest>
#include <QThread>

#include <atomic>
#include <mutex>

using namespace Qt::StringLiterals;

namespace {
// A fixed day keeps the due-date limits independent of the clock. It is a Friday, so it also
// passes the weekend check of checkPayDate.
const QDate kToday(2024, 6, 14);

// CISLOC -> [NC, PC] of the listed rows.
QMap<QString, QStringList> listed(Db& db, const QString& table) {
    // The amounts are cast to text in SQL, so the comparisons see the exact two decimals and no
    // floating-point rounding. A CISLOC listed twice would show only its last row.
    QMap<QString, QStringList> out;
    QSqlQuery q =
        db.exec(u"SELECT CISLOC, CAST(NC AS CHAR), CAST(PC AS CHAR) FROM "_s + sqlIdentifier(table));
    while (q.next())
        out[q.value(0).toString()] = {q.value(1).toString(), q.value(2).toString()};
    return out;
}

// setAmount and payRemaining take the id of pri_fakt, while the tests name invoices by CISLOC. The
// id depends on the insert, so it is looked up and not written into the tests.
int idOf(Db& db, const QString& cisloc) {
    return db.scalar(u"SELECT id FROM pri_fakt WHERE CISLOC = ?"_s, {cisloc}).toInt();
}

// The items of the batches after the fixture's two: "PORCIS:CASTKA" in the order written.
QString ordered(Db& db) {
    // Ordering by id shows which batch was written first. In amountsHeldToWhatIsDue the row of
    // batch 3 therefore stands before the row of batch 4, although its invoice number is higher.
    return db
        .scalar(
            u"SELECT GROUP_CONCAT(CONCAT(PORCIS, ':', CASTKA) ORDER BY id SEPARATOR ' ') FROM saldo_prikaz "
            "WHERE PRIKAZCISLO > 2"_s)
        .toString();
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
    void amountsHeldToWhatIsDue();
    void racingWorkstationsOrderNoMoreThanDue_data();
    void racingWorkstationsOrderNoMoreThanDue();
    void payDateAndNames();
    void bankSettingsFromIni();
};

// The first column is what is still left on the invoice and the second is the amount entered,
// which starts at 0.00 when rebuild is told to keep nothing. An invoice without a bank account is
// listed too: 202400003 appears here, and only entering an amount on it is refused.
void TstPaymentOrders::listsWhatIsLeftToPay() {
    TestSession t(u"prikaz_list"_s);
    t.db.execFile(fixturePath(u"payments/toorder.sql"_s));
    PaymentOrderStore store(t.session.db, t.session.cisloPC);
    store.rebuild(kToday, false);
    // 202400001 is covered by its pending order, 202400004 falls due later, 202400005 is in EUR.
    QCOMPARE(listed(t.session.db, store.table()),
             (QMap<QString, QStringList>{{u"202400002"_s, {u"1000.00"_s, u"0.00"_s}},
                                         {u"202400003"_s, {u"2000.00"_s, u"0.00"_s}}}));
    // Moving the limit from 14 to 20 June brings in 202400004. The other two stay, since the limit
    // only sets how late an invoice may fall due.
    store.rebuild(QDate(2024, 6, 20), false);
    QCOMPARE(listed(t.session.db, store.table()).keys(),
             (QStringList{u"202400002"_s, u"202400003"_s, u"202400004"_s}));
}

// The second argument of rebuild decides whether entered amounts are carried over into the new
// list. Here 700 is entered under the limit of 14 June and has to survive the move to 20 June.
void TstPaymentOrders::enteredAmountsSurviveLimitChange() {
    TestSession t(u"prikaz_keep"_s);
    t.db.execFile(fixturePath(u"payments/toorder.sql"_s));
    PaymentOrderStore store(t.session.db, t.session.cisloPC);
    store.rebuild(kToday, false);
    store.setAmount(idOf(t.session.db, u"202400002"_s), u"PC"_s, Money::fromWhole(700));
    store.rebuild(QDate(2024, 6, 20), true);
    auto rows = listed(t.session.db, store.table());
    QCOMPARE(rows[u"202400002"_s], (QStringList{u"1000.00"_s, u"700.00"_s}));
    // An invoice that joins the list through the later limit has no earlier amount to carry over,
    // so it starts at 0.00 even when amounts are kept.
    QCOMPARE(rows[u"202400004"_s], (QStringList{u"3000.00"_s, u"0.00"_s}));
    // A limit that drops the invoice drops its amount; without the mark everything is 0.
    store.rebuild(QDate(2024, 6, 20), true);
    QCOMPARE(listed(t.session.db, store.table())[u"202400002"_s][1], u"700.00"_s);
    store.rebuild(QDate(2024, 6, 20), false);
    QCOMPARE(listed(t.session.db, store.table())[u"202400002"_s][1], u"0.00"_s);
}

// Both ways of entering an amount, the typed one and the whole rest, must refuse an invoice
// without an account with the same text, and the refusal must leave the stored amount at 0.00.
void TstPaymentOrders::amountNeedsAccount() {
    TestSession t(u"prikaz_ucet"_s);
    t.db.execFile(fixturePath(u"payments/toorder.sql"_s));
    PaymentOrderStore store(t.session.db, t.session.cisloPC);
    store.rebuild(kToday, false);
    const int noAccount = idOf(t.session.db, u"202400003"_s);
    QCOMPARE(refusalOf([&] { store.setAmount(noAccount, u"PC"_s, Money::fromWhole(5)); }),
             u"Nelze. Není bankovní účet"_s);
    QCOMPARE(refusalOf([&] { store.payRemaining(noAccount); }), u"Nelze. Není bankovní účet"_s);
    QCOMPARE(listed(t.session.db, store.table())[u"202400003"_s][1], u"0.00"_s);
    // F5 on a row with an account: the whole rest.
    store.payRemaining(idOf(t.session.db, u"202400002"_s));
    QCOMPARE(listed(t.session.db, store.table())[u"202400002"_s][1], u"1000.00"_s);
}

// A negative amount may stand in the list, but it counts neither in the number of items nor in the
// sum. With 999.50 and -100 entered, the totals are 1 item and 999.50, not 2 items and 899.50.
// This matches writeBatch, which leaves the negative one out as well.
void TstPaymentOrders::totalsCountPositiveAmountsOnly() {
    TestSession t(u"prikaz_soucty"_s);
    t.db.execFile(fixturePath(u"payments/toorder.sql"_s));
    PaymentOrderStore store(t.session.db, t.session.cisloPC);
    store.rebuild(QDate(2024, 6, 20), false);
    QCOMPARE(store.totals().count, 0);
    store.setAmount(idOf(t.session.db, u"202400002"_s), u"PC"_s, *Money::parse(u"999.50"_s));
    store.setAmount(idOf(t.session.db, u"202400004"_s), u"PC"_s, Money::fromWhole(-100));
    const PaymentOrderStore::Totals s = store.totals();
    QCOMPARE(s.count, 1);
    QCOMPARE(s.sum, *Money::parse(u"999.50"_s));
    QCOMPARE(PaymentOrder::sumText(Money::fromWhole(1234567)), u"1\u00a0234\u00a0567,00"_s);
}

void TstPaymentOrders::batchStoredAndListRebuilt() {
    TestSession t(u"prikaz_davka"_s);
    t.db.execFile(fixturePath(u"payments/toorder.sql"_s));
    PaymentOrderStore store(t.session.db, t.session.cisloPC);
    store.rebuild(QDate(2024, 6, 20), false);
    // 1000 is exactly what is left on this invoice, so it goes through uncut. PRIKAZANO then reads
    // 6000.00, which is this 1000 on top of the 5000 already pending.
    store.setAmount(idOf(t.session.db, u"202400002"_s), u"PC"_s, Money::fromWhole(1000));
    store.setAmount(idOf(t.session.db, u"202400004"_s), u"PC"_s, Money::fromWhole(-100));
    QCOMPARE(store.lastBatch(), 2);
    BankSettings bank;
    // The pay date goes into ZAPLATIT of each stored item, and the default bank settings give the
    // paying account 208-6613095841 and its bank code 0100.
    const PaymentOrderStore::Batch b = store.writeBatch(bank, QDate(2024, 6, 17));
    QCOMPARE(b.number, 3);
    // A skipped amount is no error: the batch is still written from the remaining items, and the
    // caller learns of the skipped one only through the notes.
    QCOMPARE(b.notes,
             QStringList{u"Faktura V4 (poř. č. 202400004): částka -100,00 není kladná, do příkazu se "
                         "nezapisuje."_s});
    QCOMPARE(store.lastBatch(), 3);
    // PRIKAZDATUM is only tested for being filled, because its value is not set by the test. The
    // loop below reads 12 values, so its bound has to change together with this column list.
    QSqlQuery q = t.session.db.exec(
        u"SELECT PORCIS, DODAVATEL, CISLOUCTU, VS, CAST(CASTKA AS CHAR), MENA, ZAPLATIT, BUCET, "
        "BKOD_BANKY, KOD_BANKY, UCET, PRIKAZDATUM IS NOT NULL FROM saldo_prikaz "
        "WHERE PRIKAZCISLO = 3 ORDER BY PORCIS"_s);
    QStringList rows;
    while (q.next()) {
        QStringList r;
        for (int i = 0; i < 12; ++i)
            r << q.value(i).toString();
        rows << r.join(u'|');
    }
    // The negative amount is not stored; the account splits into number and bank code.
    QCOMPARE(rows,
             (QStringList{
                 u"202400002|Beta Doprava|19-2000145399/0800|V2|1000.00|CZK|2024-06-17|208-6613095841|0100|"
                 "0800|19-2000145399|1"_s}));
    // The server now counts the order as pending on the invoice.
    QCOMPARE(t.session.db.scalar(u"SELECT CAST(PRIKAZANO AS CHAR) FROM pri_fakt WHERE CISLOC = '202400002'"_s)
                 .toString(),
             u"6000.00"_s);
    // The rebuild after the batch: nothing entered, the covered invoice gone.
    store.rebuild(QDate(2024, 6, 20), false);
    const auto after = listed(t.session.db, store.table());
    QVERIFY(!after.contains(u"202400002"_s));
    // Checked over all rows, because the rebuild without keeping must also clear the -100 that the
    // batch refused to store.
    for (const QStringList& r : after)
        QCOMPARE(r[1], u"0.00"_s);
    QCOMPARE(after[u"202400004"_s][0], u"3000.00"_s);
}

// Deleting depends on payment: batch 1 is refused and both its items and the paid total of its
// invoice stay, while batch 2 goes and takes its pending amount with it.
void TstPaymentOrders::paidBatchNotDeleted() {
    TestSession t(u"prikaz_smazat"_s);
    t.db.execFile(fixturePath(u"payments/toorder.sql"_s));
    PaymentOrderStore store(t.session.db, t.session.cisloPC);
    const QString text = refusalOf([&] { store.deleteBatch(1); });
    // Only the start of the text is compared, so the reason that follows the batch number may be
    // worded freely.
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
    // The last number falls back from 2 to 1, so it follows the batches still stored and is not a
    // counter that only grows.
    QCOMPARE(store.lastBatch(), 1);
}

// This test loads no fixture, so it starts with no invoices and no batches. lastBatch answers 0
// for that state, and deleteBatch accepts the same 0 without a refusal, so the two can be chained
// without a check in between.
void TstPaymentOrders::noBatchDeletesNothing() {
    TestSession t(u"prikaz_zadna"_s);
    PaymentOrderStore store(t.session.db, t.session.cisloPC);
    QCOMPARE(store.lastBatch(), 0);
    store.deleteBatch(0);
    // Nothing to pay: no batch, no number taken.
    store.rebuild(kToday, false);
    // Number 0 is how writeBatch says that nothing was stored. A caller has to test for it before
    // treating the number as a batch.
    QCOMPARE(store.writeBatch(BankSettings(), kToday).number, 0);
    // The first batch of an empty table is number 1.
    t.session.db.exec(u"INSERT INTO pri_fakt (CISLOC, CFAKT, UCET, NCSD, MENA, SPLATNOST) VALUES "
                      "('202400009', 'V9', '2000145399/0800', 500, 'CZK', '2024-06-01')"_s);
    store.rebuild(kToday, false);
    store.setAmount(idOf(t.session.db, u"202400009"_s), u"PC"_s, Money::fromWhole(500));
    QCOMPARE(store.writeBatch(BankSettings(), kToday).number, 1);
}

// Four workstations write ten batches each at the same time. Each has its own list, prepared
// beforehand, with 1 entered on the same invoice. The 40 ordered in total stay far below the 3000
// due, so no batch is cut or skipped and each of the 40 calls must get a number.
void TstPaymentOrders::concurrentBatchesGetDistinctNumbers() {
    TestSession t(u"prikaz_soubezne"_s);
    t.db.execFile(fixturePath(u"payments/toorder.sql"_s));
    const QStringList codes{u"DU"_s, u"A2"_s, u"B3"_s, u"C4"_s};
    for (const QString& code : codes) {
        PaymentOrderStore store(t.session.db, code);
        store.rebuild(QDate(2024, 6, 20), false);
        store.setAmount(idOf(t.session.db, u"202400004"_s), u"PC"_s, Money::fromWhole(1));
    }
    const int each = 10;
    std::mutex m;
    QList<int> numbers;
    // The store is built inside the worker on the connection handed to it, since a Qt SQL
    // connection may be used only from the thread that opened it. The amount stays in the list
    // after a batch, so ten calls in a row each order 1 again.
    const QStringList errors = inThreads(t.db, int(codes.size()), [&](Db& db, int c) {
        PaymentOrderStore store(db, codes[c]);
        for (int i = 0; i < each; ++i) {
            const int n = store.writeBatch(BankSettings(), kToday).number;
            // The lock comes after writeBatch and covers only the append to the shared list. Taken
            // earlier, it would make the batches wait for each other and the test would no longer
            // race them.
            std::lock_guard<std::mutex> g(m);
            numbers << n;
        }
    });
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'\n')));
    // The threads finish in no fixed order, so only the set of numbers can be compared.
    std::sort(numbers.begin(), numbers.end());
    QList<int> expected;
    // The fixture ends at batch 2, so 4 workstations with 10 batches each must give 3 to 42
    // without a gap or a repeat.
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

// Two workstations build their lists before either writes: the second batch holds each
// amount to what the first left, names the batch that already covers an invoice, and stores
// nothing (no number taken) when nothing is left.
void TstPaymentOrders::amountsHeldToWhatIsDue() {
    TestSession t(u"prikaz_zbyva"_s);
    t.db.execFile(fixturePath(u"payments/toorder.sql"_s));
    Db& db = t.session.db;
    const QDate limit(2024, 6, 20);
    PaymentOrderStore du(db, u"DU"_s);
    PaymentOrderStore a2(db, u"A2"_s);
    du.rebuild(limit, false);
    a2.rebuild(limit, false);
    du.setAmount(idOf(db, u"202400002"_s), u"PC"_s, Money::fromWhole(1500)); // 1 000 left
    du.setAmount(idOf(db, u"202400004"_s), u"PC"_s, Money::fromWhole(3000));
    // The second list takes the whole 3000 of 202400004 although the first has entered the same
    // amount. Entering reserves nothing; only the written batch does.
    a2.payRemaining(idOf(db, u"202400004"_s));
    QCOMPARE(a2.writeBatch(BankSettings(), kToday).number, 3);

    // This list was built before batch 3 existed, so writeBatch has to look at what is due now.
    // 1500 is cut to the 1000 left on V2, and V4 is dropped because batch 3 took all of it.
    PaymentOrderStore::Batch b = du.writeBatch(BankSettings(), kToday);
    QCOMPARE(b.number, 4);
    QCOMPARE(b.notes,
             (QStringList{u"Faktura V2 (poř. č. 202400002): částka snížena z 1\u00a0500,00 na 1\u00a0000,00, "
                          "víc nezbývá uhradit (zbytek je již v dávce č. 2)."_s,
                          u"Faktura V4 (poř. č. 202400004) je již celá v dávce č. 3: vynechána."_s}));
    QCOMPARE(ordered(db), u"202400004:3000.00 202400002:1000.00"_s);

    // The same list once more: everything is covered, nothing stored.
    du.setAmount(idOf(db, u"202400004"_s), u"PC"_s, Money::fromWhole(100));
    // Only V4 was entered again, yet V2 is noted as well, because its amount still stands in the
    // list. V2 is now covered by batches 2 and 4 together, so the note names both.
    b = du.writeBatch(BankSettings(), kToday);
    QCOMPARE(b.number, 0);
    QCOMPARE(b.notes,
             (QStringList{u"Faktura V2 (poř. č. 202400002) je již celá v dávce č. 2, 4: vynechána."_s,
                          u"Faktura V4 (poř. č. 202400004) je již celá v dávce č. 3: vynechána."_s}));
    // Paid by the bank meanwhile, or gone from the received invoices.
    db.exec(u"UPDATE saldo_prikaz SET DATUMUHR = '2024-06-13' WHERE PRIKAZCISLO = 3"_s);
    // The invoice row goes but the list keeps its own copy, which is how the note can still name
    // V2 and its number. V4 has all its money in batch 3, and once that batch is paid the note
    // says paid and no longer covered.
    db.exec(u"DELETE FROM pri_fakt WHERE CISLOC = '202400002'"_s);
    b = du.writeBatch(BankSettings(), kToday);
    QCOMPARE(b.number, 0);
    QCOMPARE(b.notes,
             (QStringList{u"Faktura V2 (poř. č. 202400002) již není mezi přijatými fakturami: vynechána."_s,
                          u"Faktura V4 (poř. č. 202400004) je již uhrazena: vynechána."_s}));
    // Two calls that stored nothing lie between, and the last number is still 4.
    QCOMPARE(du.lastBatch(), 4);
    QCOMPARE(ordered(db), u"202400004:3000.00 202400002:1000.00"_s);
}

// Two and four workstations, each on its own connection, order the same invoices: half of them
// the whole rest (F5), the others 600 of each. Either all write at one moment, or one after the
// other with every list built before the first batch. Whatever the order, every invoice ends up
// ordered exactly once in full, never beyond, and no amount stored is zero or negative.
void TstPaymentOrders::racingWorkstationsOrderNoMoreThanDue_data() {
    // Qt Test runs the test of the same name once for each row. Both modes are needed:
    // simultaneous writes try the locking, while writes one after the other with lists built
    // beforehand try the check against outdated lists.
    QTest::addColumn<int>("workstations");
    QTest::addColumn<bool>("atOnce");
    QTest::newRow("2 at one moment") << 2 << true;
    QTest::newRow("4 at one moment") << 4 << true;
    QTest::newRow("2 one after the other") << 2 << false;
    QTest::newRow("4 one after the other") << 4 << false;
}

void TstPaymentOrders::racingWorkstationsOrderNoMoreThanDue() {
    QFETCH(int, workstations);
    QFETCH(bool, atOnce);
    TestSession t(u"prikaz_zavod"_s);
    Db& db = t.session.db;
    // One round empties both tables, inserts the invoices, builds every list, lets the
    // workstations write and then searches for invoices whose ordered sum is wrong.
    constexpr int invoices = 24;
    // Simultaneous writes interleave differently each time, so they get more rounds. One after the
    // other, the order is the same in every round.
    const int rounds = atOnce ? 12 : 3;
    int badRounds = 0;
    QStringList firstFault;
    for (int round = 0; round < rounds; ++round) {
        db.exec(u"DELETE FROM saldo_prikaz"_s);
        db.exec(u"DELETE FROM pri_fakt"_s);
        QStringList values;
        // For i = 5 this gives invoice 202400005 over 1050, due on 2024-06-11. The last digit i %
        // 4 keeps the due dates between 10 and 13 June, before the limit, so all 24 invoices are
        // listed.
        for (int i = 1; i <= invoices; ++i)
            values << u"('%1', 'V%2', 'Dodavatel %2', '2000145399/0800', %3, 'CZK', '2024-06-1%4')"_s
                          .arg(202400000 + i)
                          .arg(i)
                          .arg(1000 + 10 * i)
                          .arg(i % 4);
        db.exec(u"INSERT INTO pri_fakt (CISLOC, CFAKT, D_ADRESA, UCET, NCSD, MENA, SPLATNOST) VALUES "_s +
                values.join(u','));
        QStringList codes;
        for (int w = 0; w < workstations; ++w) {
            codes << u"W%1"_s.arg(w);
            PaymentOrderStore store(db, codes[w]);
            store.rebuild(kToday, false);
            QSqlQuery ids = db.exec(u"SELECT id FROM "_s + sqlIdentifier(store.table()));
            while (ids.next()) {
                // Workstation 0 enters the whole rest in every setup, so the invoices can end up
                // fully ordered. For the 1010 of the first invoice, either the whole amount goes
                // first and the others are skipped, or a 600 goes first and the next one is cut to
                // 410.
                if (w % 2 == 0)
                    store.payRemaining(ids.value(0).toInt());
                else
                    store.setAmount(ids.value(0).toInt(), u"PC"_s, Money::fromWhole(600));
            }
        }
        // Each workstation on a connection of its own; one after the other, each waits for the
        // one before it to have written.
        std::atomic<int> turn = 0;
        const QStringList errors = inThreads(t.db, workstations, [&](Db& on, int w) {
            // With atOnce false each worker waits until the counter reaches its own index, which
            // makes the writing order 0, 1, 2, 3. With atOnce true nobody waits.
            while (!atOnce && turn.load() != w)
                QThread::msleep(1);
            try {
                PaymentOrderStore(on, codes[w]).writeBatch(BankSettings(), kToday);
            } catch (...) {
                // The turn is passed on after a failure too; otherwise the workers behind this one
                // would wait forever and the test would hang without reporting the error.
                ++turn;
                throw;
            }
            ++turn;
        });
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'\n')));
        // The left join keeps invoices that no batch holds: their sum counts as 0, differs from
        // NCSD and is reported. The sum of the items and PRIKAZANO on the invoice are checked
        // separately, so a total that went out of step with its items is found too.
        QSqlQuery faults = db.exec(
            u"SELECT f.CISLOC, f.NCSD, f.PRIKAZANO, IFNULL(SUM(p.CASTKA), 0), IFNULL(MIN(p.CASTKA), 0) "
            "FROM pri_fakt f LEFT JOIN saldo_prikaz p ON p.PORCIS = CAST(f.CISLOC AS UNSIGNED) GROUP BY f.id "
            "HAVING IFNULL(SUM(p.CASTKA), 0) <> f.NCSD OR f.PRIKAZANO <> f.NCSD OR IFNULL(MIN(p.CASTKA), 0) <= 0"_s);
        QStringList fault;
        while (faults.next())
            fault << u"%1: celkem %2, v příkazech %4 (PRIKAZANO %3, nejmenší %5)"_s.arg(
                faults.value(0).toString(), faults.value(1).toString(), faults.value(2).toString(),
                faults.value(3).toString(), faults.value(4).toString());
        // A bad round does not end the test. All rounds run, so the message can tell how often it
        // happened, and only the first list of faults is kept to keep it readable.
        if (!fault.isEmpty()) {
            ++badRounds;
            if (firstFault.isEmpty())
                firstFault = fault;
        }
    }
    QVERIFY2(badRounds == 0,
             qPrintable(u"%1 of %2 rounds ordered beyond what is due, e.g.\n"_s.arg(badRounds).arg(rounds) +
                        firstFault.join(u'\n')));
}

// The pay date is refused only for Saturdays and Sundays. A public holiday on a working day
// passes.
void TstPaymentOrders::payDateAndNames() {
    QVERIFY(PaymentOrder::checkPayDate(QDate(2024, 6, 14)));  // Friday
    QVERIFY(PaymentOrder::checkPayDate(QDate(2024, 12, 24))); // a holiday, a Tuesday
    const Result<void> sunday = PaymentOrder::checkPayDate(QDate(2024, 6, 16));
    QVERIFY(!sunday);
    QCOMPARE(sunday.error(), u"chybné datum úhrady (víkend)"_s);
    QVERIFY(!PaymentOrder::checkPayDate(QDate(2024, 6, 15))); // Saturday
    // The name is folder, bank code, date as yymmdd and time as hhmm. Seconds are cut off and not
    // rounded, so 10:30:59 gives 1030. A folder that ends in a separator gets no second one, while
    // /srv/kb below gets one added.
    QCOMPARE(PaymentOrder::bankFileBaseName(u"c:\\kb\\"_s, u"0100"_s,
                                            QDateTime(QDate(2024, 3, 15), QTime(10, 30, 59))),
             u"c:\\kb\\0100_240315_1030"_s);
    QCOMPARE(
        PaymentOrder::bankFileBaseName(u"/srv/kb"_s, u"0100"_s, QDateTime(QDate(2024, 3, 5), QTime(9, 5))),
        u"/srv/kb/0100_240305_0905"_s);
    // The lines are parted by a bare carriage return and two spaces stand before the currency. The
    // amount is filled up to two decimals, so 1100.5 reads 1 100,50.
    QCOMPARE(
        PaymentOrder::confirmationText(2, *Money::parse(u"1100.5"_s), u"CZK"_s, u"17.06.2024"_s, u"KB CZK"_s),
        u"počet 2 částka 1\u00a0100,50  CZK\rdatum 17.06.2024\rbanka KB CZK"_s);
}

// The bank and the firm's name of the bank files: the values of dorva.ini, else the defaults.
void TstPaymentOrders::bankSettingsFromIni() {
    // Nothing has been written to the new folder yet, so the first reading finds no values and
    // must give the defaults.
    QTemporaryDir dir;
    IniFile ini(dir.filePath(u"dorva.ini"_s));
    BankSettings defaults = BankSettings::fromIni(ini);
    QCOMPARE(defaults.listingLine(), u"KB CZK  208-6613095841/0100"_s);
    QCOMPARE(firmName(ini), u"Spedice Halux"_s);
    ini.writeString(u"Banka"_s, u"Nazev"_s, u"ČSOB CZK"_s);
    ini.writeString(u"Banka"_s, u"Ucet"_s, u"117720403"_s);
    ini.writeString(u"Banka"_s, u"KodBanky"_s, u"0300"_s);
    ini.writeString(u"Firma"_s, u"Nazev"_s, u"Halux Logistik s.r.o."_s);
    QVERIFY(ini.save());
    // A second object reads the saved file, so the values are shown to survive writing and
    // reading, non-ASCII letters included.
    const IniFile again(ini.path());
    const BankSettings b = BankSettings::fromIni(again);
    QCOMPARE(b.listingLine(), u"ČSOB CZK  117720403/0300"_s);
    // No currency was written, so this value stays at its default although the other bank values
    // were replaced.
    QCOMPARE(b.currency, u"CZK"_s);
    QCOMPARE(firmName(again), u"Halux Logistik s.r.o."_s);
}

// None of these tests needs a widget, so a main without a GUI application is enough.
QTEST_GUILESS_MAIN(TstPaymentOrders)
#include "tst_paymentorders.moc"
