/*
 * Checks that a write reaches the database exactly once when the server link breaks around its
 * COMMIT, for payments, payment batches, invoices, orders and bank statements. The code under test
 * works through a relay that can cut the link, while most checks read the tables over the direct
 * connection, which the break does not touch. Most tests run in rounds: prepare the write, arm the
 * relay as the last step before it, write, then count rows. A break before the COMMIT must raise
 * an error and leave no row, and the same call is then made again. A break after it must end as a
 * success, with the key marked as found.
 */
#include "DropProxy.h"
#include "GpcLines.h"
#include "TestSession.h"
#include "common/IniFile.h"
#include "common/WriteKey.h"
#include "common/ui/Guard.h"
#include "invoicing/InvoiceStore.h"
#include "orders/Claims.h"
#include "orders/OrderStore.h"
#include "payments/PaymentEntry.h"
#include "payments/PaymentOrderEditor.h"
#include "payments/PaymentOrderStore.h"
#include "payments/StatementImport.h"
#include "payments/ui/TFuhrada.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

using Drop = DropProxy::Drop;

// Every round one of: no break, the link broken before the COMMIT reaches the server, the link
// broken after the server committed.
Drop dropOfRound(int round) {
    // Rounds 0, 1 and 2 give none, before and after, and round 3 starts over. Keep the number of
    // rounds a multiple of three, so that each kind of break occurs equally often.
    static const Drop drops[] = {Drop::None, Drop::BeforeCommit, Drop::AfterCommit};
    return drops[round % 3];
}

// The test's database reached through the relay, and a session over that connection.
struct Relayed {
    // Members are initialised in the order they are declared: the proxy has to be listening before
    // its port can be opened, and the session is built over the open connection. Do not reorder
    // the fields.
    explicit Relayed(TestSession& t)
        : proxy(t.db.settings().host, t.db.settings().portNumber()),
          db(open(t, proxy.port())), session{db,          t.session.cisloPC, t.dialogs,
                                             t.processes, t.clock,           t.session.programFolder} {}
    // Only host and port differ from the test's own settings. The connection gets a name of its
    // own because Qt keeps connections by name, and a second one under the same name would replace
    // the first.
    static QSqlDatabase open(TestSession& t, int port) {
        ConnectionSettings s = t.db.settings();
        s.host = u"127.0.0.1"_s;
        s.port = QString::number(port);
        return Db::open(s, u"relayed_"_s + t.db.name());
    }
    DropProxy proxy;
    Db db;
    Session session;
};

// Also used to read a single id or price. NULL or no row comes back as 0, so a result of 0 does
// not prove that a row was found.
int count(Db& db, const QString& sql, const QVariantList& binds = {}) {
    return db.scalar(sql, binds).toInt();
}

} // namespace

// Writes started from a window carry a key made once per action: the link to the server broken at
// the COMMIT, the program finds out on a new connection whether the write is in the database and
// says so; the action tried again is never booked twice.
class TstWriteKeys : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void paymentEntryLinkBrokenAtCommit();
    void paymentRepeatedUnderItsKey();
    void batchLinkBrokenAtCommit();
    void batchTellsTheTruth();
    void invoiceLinkBrokenAtCommit();
    void orderSaveLinkBrokenAtCommit();
    void statementLinkBrokenAtCommit();
    void unknownWhenNoConnection();
};

void TstWriteKeys::paymentEntryLinkBrokenAtCommit() {
    TestSession t(u"wk_uhrada"_s);
    t.db.execFile(fixturePath(u"payments/saldo.sql"_s));
    Relayed r(t);
    TFuhrada w(r.session);
    w.show();
    // Focus and the Tab key work only in an active window, so the test waits for that before
    // typing.
    QApplication::setActiveWindow(&w);
    QVERIFY(QTest::qWaitForWindowActive(&w));
    const QString payments = u"SELECT COUNT(*) FROM saldo_b WHERE VS = '230100224'"_s;
    // The fixture may already hold payments of this invoice, so the rounds are counted from here.
    const int before = count(t.db.db(), payments);
    const int rounds = 15;
    // The relay's count runs over the whole test, so the expected number grows with each armed
    // round. It shows that the break really happened and the round did not pass for want of one.
    int drops = 0;
    for (int round = 0; round < rounds; ++round) {
        const Drop drop = dropOfRound(round);
        // The dialog counts below are for this round only.
        t.dialogs.clear();
        w.Edit1->setText(u"230100224"_s);
        // Leaving the field looks the invoice up and enables the button; setText alone would not.
        w.Edit1->setFocus();
        QTest::keyClick(w.Edit1, Qt::Key_Tab);
        QVERIFY(w.Button1->isEnabled());
        w.Edit8->setText(u"1,00"_s);
        // Armed after the lookup, so that the break meets the COMMIT of the payment and nothing
        // earlier.
        r.proxy.arm(drop);
        w.Button1->click();
        if (drop != Drop::None)
            QCOMPARE(r.proxy.drops(), ++drops);
        if (drop == Drop::BeforeCommit) {
            // Not in the database: said so, the payment stays in the window for another try.
            QCOMPARE(t.dialogs.calls().size(), 1);
            QCOMPARE(t.dialogs.last().kind, ScriptedDialogs::Kind::ShowError);
            QCOMPARE(t.dialogs.last().text, WriteKey::notWrittenText());
            // Each earlier round booked one payment. In round 4, a break before the COMMIT, the
            // count is before + 4 here and before + 5 after the second click.
            QCOMPARE(count(t.db.db(), payments), before + round);
            QCOMPARE(w.Edit8->text(), u"1,00"_s);
            QVERIFY(w.Button1->isEnabled());
            // Forget the error already checked, because the retry has to go through without any
            // dialog.
            t.dialogs.clear();
            // The armed break has been used up, so this click reaches the server.
            w.Button1->click();
        }
        if (drop == Drop::AfterCommit) {
            QCOMPARE(t.dialogs.calls().size(), 1);
            QCOMPARE(t.dialogs.last().kind, ScriptedDialogs::Kind::ShowInfo);
            QCOMPARE(t.dialogs.last().text, WriteKey::writtenText());
        } else {
            QCOMPARE(t.dialogs.calls().size(), 0);
        }
        // Booked once, the window ready for the next payment.
        QCOMPARE(count(t.db.db(), payments), before + round + 1);
        QVERIFY(w.Edit1->text().isEmpty());
        QVERIFY(!w.Button1->isEnabled());
    }
    // COUNT(DISTINCT) skips NULL, so rows without a key do not count. Fifteen keys for fifteen
    // rounds means that no key was carried over to the next payment.
    QCOMPARE(count(t.db.db(), u"SELECT COUNT(DISTINCT KLIC_ZAPISU) FROM saldo_b"_s), rounds);
    // The paid amount on the invoice is changed together with the payment row: fifteen payments of
    // 1,00 must give 15.00. A payment applied twice would show here as well.
    QCOMPARE(
        t.db.db().scalar(u"SELECT CAST(UHRADA AS CHAR) FROM fakt WHERE CFAKT = '230100224'"_s).toString(),
        u"%1.00"_s.arg(rounds));
}

void TstWriteKeys::paymentRepeatedUnderItsKey() {
    TestSession t(u"wk_opakovani"_s);
    t.db.execFile(fixturePath(u"payments/saldo.sql"_s));
    PaymentEntry entry(t.session.db);
    QVERIFY(entry.lookUp(u"230100224"_s));
    const PaymentEntry::Payment p{
        u"230100224"_s, QDate(2024, 6, 14), Money::fromWhole(5), u"Beta a.s."_s, {}, Money::fromWhole(1)};
    // Has to be read before record(), which puts a new key in place once the payment is in.
    const QString first = entry.key().text();
    QVERIFY(!entry.record(p));
    // A payment recorded is done: the next one, even of the same invoice and amount, is a payment
    // of its own under a key of its own.
    QVERIFY(entry.key().text() != first);
    QVERIFY(!entry.record(p));
    QCOMPARE(count(t.session.db, u"SELECT COUNT(*) FROM saldo_b WHERE KLIC_ZAPISU = ?"_s, {first}), 1);
    QCOMPARE(count(t.session.db, u"SELECT COUNT(*) FROM saldo_b WHERE D = 5"_s), 2);
    // The unique key refuses a second row under one key, whoever writes it.
    try {
        // Written by plain SQL, past PaymentEntry, so that it is the table's own index that
        // refuses the row. 1062 is the MySQL code for a duplicate key.
        t.session.db.exec(
            u"INSERT INTO saldo_b (VS, DATUM, D, KLIC_ZAPISU) VALUES ('230100224', '2024-06-14', 5, ?)"_s,
            {first});
        QFAIL("a second row under one key");
    } catch (const DbError& e) {
        QCOMPARE(e.code(), 1062);
    }
    // A connection broken while the window waited is opened again before the payment goes in.
    Relayed r(t);
    PaymentEntry relayed(r.db);
    QVERIFY(relayed.lookUp(u"230100224"_s));
    // Broken between the lookup and the payment, with no write under way, so nothing is in doubt
    // and the payment simply goes in as the third row.
    r.proxy.breakLinks();
    QVERIFY(!relayed.record(p));
    QCOMPARE(count(t.session.db, u"SELECT COUNT(*) FROM saldo_b WHERE D = 5"_s), 3);
}

void TstWriteKeys::batchLinkBrokenAtCommit() {
    TestSession t(u"wk_davka"_s);
    t.db.execFile(fixturePath(u"payments/toorder.sql"_s));
    Relayed r(t);
    PaymentOrderStore store(r.db, t.session.cisloPC);
    const QString items = u"SELECT COUNT(*) FROM saldo_prikaz WHERE PORCIS = 202400004"_s;
    const int rounds = 12;
    for (int round = 0; round < rounds; ++round) {
        const Drop drop = dropOfRound(round);
        // The list is built anew each round, so the row's id has to be read again afterwards.
        // Setting an amount on that one row gives a batch with a single item.
        store.rebuild(QDate(2024, 6, 20), false);
        const int id = count(r.db, u"SELECT id FROM "_s + sqlIdentifier(store.table()) +
                                       u" WHERE CISLOC = '202400004'"_s);
        store.setAmount(id, u"PC"_s, Money::fromWhole(1));
        r.proxy.arm(drop);
        int n = 0;
        if (drop == Drop::BeforeCommit) {
            try {
                store.writeBatch(BankSettings(), QDate(2024, 6, 17));
                QFAIL("the link broke before the COMMIT");
            } catch (const DbError& e) {
                QCOMPARE(e.text(), WriteKey::notWrittenText());
            }
            // The failed batch must leave no item behind, so only those of the earlier rounds are
            // there.
            QCOMPARE(count(t.db.db(), items), round);
        }
        // After a failure this is the second try with the same store and nothing prepared again.
        // In the other rounds it is the first and only call.
        n = store.writeBatch(BankSettings(), QDate(2024, 6, 17)).number;
        // After a break before the COMMIT the flag must be false: the retry really wrote the batch
        // and did not find one.
        QCOMPARE(store.key().foundWritten(), drop == Drop::AfterCommit);
        QCOMPARE(count(t.db.db(), items), round + 1);
        QCOMPARE(count(t.db.db(), u"SELECT COUNT(*) FROM saldo_prikaz WHERE PRIKAZCISLO = ?"_s, {n}), 1);
    }
    // One document number per batch: a number taken by a failed try was rolled back with it,
    // otherwise there would be more than twelve.
    QCOMPARE(count(t.db.db(), u"SELECT COUNT(*) FROM cisdokl WHERE TYPD = 'PRIK'"_s), rounds);
    // Two of every three rounds break the link: 2 * 12 / 3 = 8.
    QCOMPARE(r.proxy.drops(), 2 * rounds / 3);
}

void TstWriteKeys::batchTellsTheTruth() {
    TestSession t(u"wk_prikaz"_s);
    t.db.execFile(fixturePath(u"payments/toorder.sql"_s));
    QTemporaryDir bank;
    IniFile ini(t.file(u"dorva.ini"_s));
    // The bank files go to a temporary folder, so that the test can count them. The setting has to
    // be saved before the editor runs.
    ini.writeString(u"Fmozno"_s, u"DirectoryEdit4_Text"_s, bank.path());
    ini.save();
    Relayed r(t);
    PaymentOrderStore store(r.db, r.session.cisloPC);
    PaymentOrderEditor editor(r.session, store);
    editor.begin();
    editor.setAmount(count(t.db.db(), u"SELECT id FROM pri_fakt WHERE CISLOC = '202400002'"_s), u"PC"_s,
                     u"1000"_s);
    editor.payDate = QDate(2024, 6, 17);
    const auto texts = [&] {
        QStringList l;
        for (const ScriptedDialogs::Call& c : t.dialogs.calls())
            l << c.text;
        return l;
    };
    // Not in: said so, no bank file, the same batch can be written again.
    t.dialogs.clear();
    t.dialogs.answer(mrOk);
    r.proxy.arm(Drop::BeforeCommit);
    // guarded() turns the exception into a dialog and returns false. That gives two texts: the one
    // answered with OK, then the message that nothing was written.
    QVERIFY(!guarded(t.dialogs, [&] { editor.souborProBanku(); }));
    QCOMPARE(texts().size(), 2);
    QCOMPARE(texts().last(), WriteKey::notWrittenText());
    QVERIFY(QDir(bank.path()).isEmpty());
    // Still the last batch of the fixture. The number 3 was not used up by the failed try, and the
    // next batch gets it.
    QCOMPARE(store.lastBatch(), 2);
    // In, though the answer was lost: said so, and the bank files follow as after any batch.
    t.dialogs.clear();
    t.dialogs.answer(mrOk);
    r.proxy.arm(Drop::AfterCommit);
    QVERIFY(guarded(t.dialogs, [&] { editor.souborProBanku(); }));
    // The first text is the dialog answered above and is left out. The user is then told that the
    // batch is in, and the action counts as done.
    QCOMPARE(texts().mid(1), (QStringList{u"abo.kpc"_s, WriteKey::writtenText()}));
    QCOMPARE(QDir(bank.path()).entryList(QDir::Files).size(), 1);
    QCOMPARE(store.lastBatch(), 3);
    QCOMPARE(count(t.db.db(), u"SELECT COUNT(*) FROM saldo_prikaz WHERE PRIKAZCISLO = 3"_s), 1);
}

void TstWriteKeys::invoiceLinkBrokenAtCommit() {
    TestSession t(u"wk_faktura"_s);
    const int rounds = 9;
    QStringList sql;
    // One payer with one order for each round, so every round invoices an order not touched
    // before. For p = 3 the order is 202400003, the number padded to five digits.
    for (int p = 1; p <= rounds; ++p)
        sql << u"INSERT INTO platce (id, ICO, ADR1, DNI) VALUES (%1, '%1000000', 'Plátce %1', 14)"_s.arg(p)
            << u"INSERT INTO obj (ROK, CISOBJ, CISLOC, DATUM, P_id, PC, MENAP, P_PCR, CISLOFAKT) VALUES "
               "(2024, %1, '2024%2', '2024-06-01', %1, 100.00, 'CZK', '', '')"_s.arg(p)
                   .arg(p, 5, 10, QChar(u'0'));
    sql << u"INSERT INTO faktbu (id, BANKA, UCET, MENA, KURZ) VALUES (1, 'Fio banka', '2000145399/0800', 'CZK', 1)"_s;
    t.db.execSql(sql.join(u";\n"_s) + u";"_s);
    Relayed r(t);
    InvoiceStore store(r.db, t.session.cisloPC);
    for (int round = 0; round < rounds; ++round) {
        const Drop drop = dropOfRound(round);
        const QString cisloc = u"2024%1"_s.arg(round + 1, 5, 10, QChar(u'0'));
        // The invoice is put together in the store in this order: payer and order, sums, header. A
        // failed writeNew() leaves all of it in place, so the retry needs no new preparation.
        store.prepareForPayer(cisloc);
        store.recompute();
        store.setHeader(QDate(2024, 6, 1), QDate(2024, 6, 14), QDate(2024, 6, 28), u"1"_s, QString());
        r.proxy.arm(drop);
        if (drop == Drop::BeforeCommit) {
            try {
                store.writeNew(true);
                QFAIL("the link broke before the COMMIT");
            } catch (const DbError& e) {
                QCOMPARE(e.text(), WriteKey::notWrittenText());
            }
            QCOMPARE(count(t.db.db(), u"SELECT COUNT(*) FROM fakt"_s), round);
        }
        const QString cfakt = store.writeNew(true);
        QCOMPARE(store.key().foundWritten(), drop == Drop::AfterCommit);
        // Numbers run on without a gap: round 0 gives 240100001 and round 1 gives 240100002,
        // although the first try of round 1 failed. The number is taken inside the same
        // transaction as the invoice.
        QCOMPARE(cfakt, u"2401%1"_s.arg(round + 1, 5, 10, QChar(u'0')));
        // Written again under the same key: the same invoice, nothing new.
        QCOMPARE(store.writeNew(true), cfakt);
        QVERIFY(store.key().foundWritten());
        // Header, line and the number noted on the order must all be there once; any of them
        // missing or doubled means the write was not one whole.
        QCOMPARE(count(t.db.db(), u"SELECT COUNT(*) FROM fakt"_s), round + 1);
        QCOMPARE(count(t.db.db(), u"SELECT COUNT(*) FROM fakt_rad WHERE CFAKT = ?"_s, {cfakt}), 1);
        QCOMPARE(t.db.db().scalar(u"SELECT CISLOFAKT FROM obj WHERE CISLOC = ?"_s, {cisloc}).toString(),
                 cfakt);
        Claims(r.db, t.session.cisloPC).releaseOrders();
    }
}

void TstWriteKeys::orderSaveLinkBrokenAtCommit() {
    TestSession t(u"wk_objednavka"_s);
    Relayed r(t);
    OrderStore store(r.db, t.session.cisloPC);
    const int rounds = 9;
    QSet<QString> keys;
    for (int round = 0; round < rounds; ++round) {
        const Drop drop = dropOfRound(round);
        store.prepareNew();
        QVariantMap row = store.header();
        // A price of its own for each round, 104 in round 4, shows below that the row found is the
        // one just saved.
        row[u"PC"_s] = 100 + round;
        r.proxy.arm(drop);
        if (drop == Drop::BeforeCommit) {
            try {
                store.writeOrder(row, false);
                QFAIL("the link broke before the COMMIT");
            } catch (const DbError& e) {
                QCOMPARE(e.text(), WriteKey::notWrittenText());
            }
            QCOMPARE(count(t.db.db(), u"SELECT COUNT(*) FROM obj"_s), round);
        }
        // The same row is saved again after a failure. The key returned must lead to the order
        // even when the server's answer to the COMMIT was lost.
        const OrderKey key = store.writeOrder(row, false);
        QCOMPARE(store.key().foundWritten(), drop == Drop::AfterCommit);
        QCOMPARE(count(t.db.db(), u"SELECT COUNT(*) FROM obj"_s), round + 1);
        QCOMPARE(count(t.db.db(), u"SELECT CAST(PC AS SIGNED) FROM obj WHERE CISLOC = ?"_s, {key.cisloc}),
                 100 + round);
        // A set drops repeated values, so its size equals the number of rounds only if every order
        // got a different number.
        keys << key.cisloc;
    }
    QCOMPARE(keys.size(), rounds);
    // Numbers without a gap: the number of a save that did not get in was rolled back with it.
    QCOMPARE(count(t.db.db(), u"SELECT MAX(CISOBJ) - MIN(CISOBJ) + 1 FROM obj"_s), rounds);

    // "Opravit NC, PC" under its key too.
    const QString cisloc = *keys.begin();
    const QString pc = u"SELECT CAST(PC AS SIGNED) FROM obj WHERE CISLOC = ?"_s;
    const int pcBefore = count(t.db.db(), pc, {cisloc});
    store.prepareCopyOf(cisloc);
    QVariantMap row = store.header();
    // Outside the range 100 to 108 used above, so a changed price cannot be mistaken for an old
    // one.
    row[u"PC"_s] = 999;
    r.proxy.arm(Drop::BeforeCommit);
    try {
        store.writePrices(row);
        QFAIL("the link broke before the COMMIT");
    } catch (const DbError& e) {
        QCOMPARE(e.text(), WriteKey::notWrittenText());
    }
    QCOMPARE(count(t.db.db(), pc, {cisloc}), pcBefore);
    // The second try meets a break too, this time after the COMMIT. It must return without an
    // exception and with the key found.
    r.proxy.arm(Drop::AfterCommit);
    store.writePrices(row);
    QVERIFY(store.key().foundWritten());
    QCOMPARE(count(t.db.db(), pc, {cisloc}), 999);
}

void TstWriteKeys::statementLinkBrokenAtCommit() {
    TestSession t(u"wk_vypis"_s);
    t.db.execFile(fixturePath(u"payments/saldo.sql"_s));
    Relayed r(t);
    StatementImport imp(r.db, t.session.cisloPC);
    // Only payments that came from a statement are counted, so those entered by other means do not
    // disturb the numbers.
    const QString booked = u"SELECT COUNT(*) FROM saldo_b WHERE VS = '0230100223' AND CISLOVYPISU > 0"_s;
    const int rounds = 9;
    for (int round = 0; round < rounds; ++round) {
        const Drop drop = dropOfRound(round);
        gpc::Item credit;
        credit.amount12 = u"000000000100"_s;
        // Every round has its own file and statement number, from 001 to 009, so that it counts as
        // a new statement and not as a repeat of an earlier one.
        const QString path =
            gpc::write(t.file(u"vypis%1.gpc"_s.arg(round)),
                       gpc::bytes({gpc::header(u"0000000123456789"_s,
                                               u"%1"_s.arg(round + 1, 3, 10, QChar(u'0')), u"150623"_s),
                                   gpc::item(credit)}));
        // The file is read once. Both tries below book the same parsed statement, so a retry does
        // not depend on loading it again.
        const Result<GpcStatement> s = imp.load(path);
        QVERIFY2(s.ok(), qPrintable(s.ok() ? QString() : s.error()));
        r.proxy.arm(drop);
        if (drop == Drop::BeforeCommit) {
            try {
                (void)imp.book(*s);
                QFAIL("the link broke before the COMMIT");
            } catch (const DbError& e) {
                QCOMPARE(e.text(), WriteKey::notWrittenText());
            }
            QCOMPARE(count(t.db.db(), booked), round);
        }
        const Result<void> b = imp.book(*s);
        QVERIFY2(b.ok(), qPrintable(b.ok() ? QString() : b.error()));
        QCOMPARE(imp.key().foundWritten(), drop == Drop::AfterCommit);
        QCOMPARE(count(t.db.db(), booked), round + 1);
        // The record of the statement goes in together with its payments: one row for each round,
        // also when the first try failed.
        QCOMPARE(count(t.db.db(), u"SELECT COUNT(*) FROM saldo_vypisy"_s), round + 1);
    }
    // "Zpracovat" as the window runs it: the booking's answer lost, the user is told it is in, and
    // the file goes to the archive as after any booking.
    gpc::Item credit;
    credit.amount12 = u"000000000100"_s;
    // Number 099 lies outside those used in the rounds, so this statement is new as well.
    const QString path = gpc::write(
        t.file(u"posledni.gpc"_s),
        gpc::bytes({gpc::header(u"0000000123456789"_s, u"099"_s, u"150623"_s), gpc::item(credit)}));
    t.dialogs.clear();
    t.dialogs.answer(mrOk);
    r.proxy.arm(Drop::AfterCommit);
    QVERIFY(processStatementFile(r.session, path));
    QStringList texts;
    for (const ScriptedDialogs::Call& c : t.dialogs.calls())
        texts << c.text;
    QVERIFY2(texts.contains(WriteKey::writtenText()), qPrintable(texts.join(u" | "_s)));
    QCOMPARE(count(t.db.db(), booked), rounds + 1);
    // The file leaves its place only after a booking that counts as done, so its absence shows
    // that the lost answer did not stop the work that follows.
    QVERIFY(!QFile::exists(path));
}

void TstWriteKeys::unknownWhenNoConnection() {
    TestSession t(u"wk_bez_spojeni"_s);
    t.db.execFile(fixturePath(u"payments/saldo.sql"_s));
    Relayed relayed(t);
    Relayed* r = &relayed;
    WriteKey key;
    // The relay goes away with the link: no new connection can say whether the write was done.
    try {
        // writeOnce() can recognise the write only by its key, so the function passed in has to
        // store the key in KLIC_ZAPISU in the same transaction as the data.
        writeOnce(r->db, key, u"saldo_b"_s, [&] {
            Db::Transaction tx(r->db);
            r->db.exec(
                u"INSERT INTO saldo_b (VS, DATUM, D, KLIC_ZAPISU) VALUES ('230100224', '2024-06-14', 7, ?)"_s,
                {key.text()});
            // Set only after the insert, because the link has to work up to the COMMIT. From then
            // on the relay also turns away the new connection needed to look for the key.
            r->proxy.arm(Drop::AfterCommit);
            r->proxy.refuseNew(true);
            tx.commit();
        });
        QFAIL("no connection, no answer");
    } catch (const DbError& e) {
        QCOMPARE(e.text(), WriteKey::unknownText());
    }
    // Once the server can be reached, the same action tried again finds its write.
    r->proxy.refuseNew(false);
    // Stays false, because the key is found in the table and the function passed in is not run.
    // Running it again would book the payment twice.
    bool ranAgain = false;
    writeOnce(r->db, key, u"saldo_b"_s, [&] { ranAgain = true; });
    QVERIFY(!ranAgain);
    QVERIFY(key.foundWritten());
    // The row did get in at the first try, although the user could only be told that the result
    // was unknown. The amount 7 is used nowhere else in this test, so it marks that row.
    QCOMPARE(count(t.db.db(), u"SELECT COUNT(*) FROM saldo_b WHERE D = 7"_s), 1);
}

QTEST_MAIN(TstWriteKeys)
#include "tst_writekeys.moc"
