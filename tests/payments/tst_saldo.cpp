#include "TestSession.h"
#include "payments/Balances.h"
#include "payments/PaymentEntry.h"
#include "payments/SaldoStore.h"

#include <QSqlQuery>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
QStringList listed(Db& db, const SqlStatement& s, const QString& column) {
    QStringList out;
    QSqlQuery q = db.exec(s.sql, s.binds);
    while (q.next())
        out << q.value(column).toString();
    return out;
}
} // namespace

// The balance lists of issued and received invoices (the store and the Balances logic without a
// window) and the hand entry of payments, on the real database.
class TstSaldo : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void selection_data();
    void selection();
    void totalsCaption();
    void printJobs();
    void presetFromTheOverview();
    void gridFilterAndSort();
    void datesFollowOnlyWhenTicked();
    void listAgainAfterAPayment();
    void paymentsOfInvoiceUnderBothSymbols();
    void linesOfInvoiceAndOrder();
    void openMark_data();
    void openMark();
    void lookUpProposesRest_data();
    void lookUpProposesRest();
    void twoPaymentsInARow();

private:
    SaldoStore::Kind kindOf(bool received) const {
        return received ? SaldoStore::Kind::Received : SaldoStore::Kind::Issued;
    }
    std::unique_ptr<TestSession> t_;
};

void TstSaldo::initTestCase() {
    t_ = std::make_unique<TestSession>(u"saldo"_s);
    t_->db.execFile(fixturePath(u"payments/saldo.sql"_s));
}

void TstSaldo::selection_data() {
    QTest::addColumn<bool>("received");
    QTest::addColumn<int>("choice");
    QTest::addColumn<QDate>("from"); // invalid: box clear
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("rows"); // CFAKT of the listed rows, in list order

    const QStringList all{u"230100223"_s, u"230100224"_s, u"230100225"_s, u"230100226"_s, u"230100227"_s};
    QTest::newRow("all") << false << 0 << QDate() << QDate() << u" where true"_s << all;
    // 230100227 is overpaid by one haléř: not settled.
    QTest::newRow("unpaid") << false << 1 << QDate() << QDate() << u" where UHRADA<>ZAOK"_s
                            << QStringList{u"230100224"_s, u"230100225"_s, u"230100226"_s, u"230100227"_s};
    QTest::newRow("paid") << false << 2 << QDate() << QDate() << u" where UHRADA=ZAOK"_s
                          << QStringList{u"230100223"_s};
    QTest::newRow("dates inclusive")
        << false << 0 << QDate(2023, 2, 15) << QDate(2023, 3, 20)
        << u" where true and VYSTAVENI>='2023-02-15' and VYSTAVENI<='2023-03-20'"_s
        << QStringList{u"230100224"_s, u"230100225"_s};
    // Received: an amount in a payment order is not paid; listed by CFAKTVF.
    QTest::newRow("received unpaid") << true << 1 << QDate() << QDate() << u" where UHRADA<>NCSD"_s
                                     << QStringList{u"D-77"_s};
    QTest::newRow("received by date") << true << 0 << QDate(2023, 2, 1) << QDate()
                                      << u" where true and DATUM>='2023-02-01'"_s << QStringList{u"D-78"_s};
}

void TstSaldo::selection() {
    QFETCH(bool, received);
    QFETCH(int, choice);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    SaldoStore store(t_->session.db, kindOf(received));
    Balances b(t_->session, store);
    b.choice = Balances::Choice(choice);
    b.fromOn = from.isValid();
    b.from = from;
    b.toOn = to.isValid();
    b.to = to.isValid() ? to : QDate(2000, 1, 1); // a date whose box is clear selects nothing
    b.open();
    QTEST(b.condition().text(), "text");
    QCOMPARE(b.reload, Balances::ListReload::Fresh);
    QVERIFY(!b.quiet());
    QTEST(listed(t_->session.db, b.listStatement(), u"CFAKT"_s), "rows");
}

void TstSaldo::totalsCaption() {
    SaldoStore issued(t_->session.db, SaldoStore::Kind::Issued);
    // CZK 1000 + 2500.50 + 750 = 4250.50, EUR 400; USD in neither.
    const SaldoStore::Totals t = issued.totals(RowCondition());
    QCOMPARE(t.czk.toString(2), u"4250.50"_s);
    QCOMPARE(t.eur.toString(2), u"400.00"_s);
    Balances b(t_->session, issued);
    b.refresh();
    QCOMPARE(b.totals, u"4\u00a0251 CZK  400 EUR"_s);
    b.choice = Balances::Paid;
    b.refresh();
    QCOMPARE(b.totals, u"1\u00a0000 CZK  0 EUR"_s);
    SaldoStore received(t_->session.db, SaldoStore::Kind::Received);
    Balances p(t_->session, received);
    p.refresh();
    QCOMPARE(p.totals, u"800 CZK  300 EUR"_s);
    // Wholly in a payment order, still not paid.
    QCOMPARE(
        t_->session.db.scalar(u"SELECT CONCAT(PRIKAZANO, ' ', UHRADA) FROM pri_fakt WHERE CFAKT = 'D-77'"_s)
            .toString(),
        u"800.00 0.00"_s);
}

// The print program's job and condition: the selection, or with "výběr pro tisk" exactly the
// selected rows.
void TstSaldo::printJobs() {
    TestSession t(u"saldo_print"_s);
    t.db.execFile(fixturePath(u"payments/saldo.sql"_s));
    const QString fosk = t.session.programFolder + u"fosk"_s;
    SaldoStore issued(t.session.db, SaldoStore::Kind::Issued);
    Balances b(t.session, issued);
    b.choice = Balances::Unpaid;
    b.refresh();
    const QStringList two{u"230100224"_s, u"230100227"_s};
    b.print(false, two); // rows selected, but "výběr pro tisk" clear: the whole selection
    QCOMPARE(t.processes.runs.last().program, fosk);
    QCOMPARE(t.processes.runs.last().arguments, (QStringList{u"/SEST2"_s, u" where UHRADA<>ZAOK"_s}));
    QVERIFY(!t.processes.runs.last().hidden && t.processes.runs.last().wait);
    b.marking = true;
    b.print(true, {});
    QCOMPARE(t.processes.runs.last().arguments, (QStringList{u"/SEST4"_s, u" where UHRADA<>ZAOK"_s}));
    b.print(true, two);
    QCOMPARE(t.processes.runs.last().arguments,
             (QStringList{u"/SEST4"_s,
                          u" where UHRADA<>ZAOK AND (cfakt=9 or CFAKT='230100224' or CFAKT='230100227')"_s}));
    QVERIFY(!b.quiet());
    // The printed form selects the marked rows only; the list keeps its condition.
    QCOMPARE(listed(t.session.db, issued.listStatement(b.printCondition({u"230100224"_s})), u"CFAKT"_s),
             QStringList{u"230100224"_s});
    QCOMPARE(b.condition().text(), u" where UHRADA<>ZAOK"_s);

    SaldoStore received(t.session.db, SaldoStore::Kind::Received);
    Balances p(t.session, received);
    p.refresh();
    p.marking = true;
    p.print(true, {u"1"_s, u"2"_s}); // one print form only
    QCOMPARE(t.processes.runs.last().arguments,
             (QStringList{u"/SEST3"_s, u" where true AND (id=0 or id='1' or id='2')"_s}));
    QCOMPARE(t.processes.runs.size(), 4);
}

// A bar of the overview opens the balance on its invoices: "jen neuhrazené", whatever dates are
// ticked, the bar in the title; the dates are not stored from such an opening.
void TstSaldo::presetFromTheOverview() {
    SaldoStore store(t_->session.db, SaldoStore::Kind::Issued);
    RowCondition issuedBy;
    issuedBy.addDate(u"VYSTAVENI"_s, RowCondition::Op::Le, QDate(2023, 2, 15));
    Balances b(t_->session, store, BalancePreset{issuedBy, u"do poloviny února"_s});
    QCOMPARE(b.caption(), u"vydané faktury – do poloviny února"_s);
    QVERIFY(!b.storesSelection());
    b.choice = Balances::Paid;
    b.toOn = true;
    b.to = QDate(2023, 1, 31); // would leave out 230100224
    b.open();
    QCOMPARE(b.choice, Balances::Unpaid);
    QVERIFY(!b.fromOn && !b.toOn);
    QCOMPARE(b.condition().text(), u" where UHRADA<>ZAOK and VYSTAVENI<='2023-02-15'"_s);
    QCOMPARE(listed(t_->session.db, b.listStatement(), u"CFAKT"_s), QStringList{u"230100224"_s});
    QCOMPARE(b.totals, u"2\u00a0501 CZK  0 EUR"_s);
    // The user may widen it again; the preset stays.
    b.choice = Balances::All;
    b.refresh();
    QCOMPARE(listed(t_->session.db, b.listStatement(), u"CFAKT"_s),
             (QStringList{u"230100223"_s, u"230100224"_s}));

    Balances plain(t_->session, store);
    QCOMPARE(plain.caption(), u"vydané faktury"_s);
    QVERIFY(plain.storesSelection());
}

void TstSaldo::gridFilterAndSort() {
    SaldoStore store(t_->session.db, SaldoStore::Kind::Issued);
    Balances b(t_->session, store);
    b.open();
    RowCondition czk;
    czk.addText(u"MENA"_s, RowCondition::Op::Eq, u"CZK"_s);
    b.filterChanged(czk);
    QCOMPARE(b.reload, Balances::ListReload::Fresh);
    QCOMPARE(b.totals, u"4\u00a0251 CZK  0 EUR"_s);
    QCOMPARE(listed(t_->session.db, b.listStatement(), u"CFAKT"_s),
             (QStringList{u"230100223"_s, u"230100224"_s, u"230100227"_s}));
    b.sortBy(u"odb1"_s, true); // by the table's column, whatever its spelling
    QCOMPARE(listed(t_->session.db, b.listStatement(), u"CFAKT"_s),
             (QStringList{u"230100227"_s, u"230100224"_s, u"230100223"_s}));
    // A field that is no column of the table sorts nothing.
    b.sortBy(u"ODB1 DESC, (SELECT 1)"_s, false);
    QVERIFY(!b.listStatement().sql.contains(u"SELECT 1"_s));
    QCOMPARE(listed(t_->session.db, b.listStatement(), u"CFAKT"_s),
             (QStringList{u"230100223"_s, u"230100224"_s, u"230100227"_s}));
    b.filterChanged({});
    QCOMPARE(listed(t_->session.db, b.listStatement(), u"CFAKT"_s).size(), 5);
}

void TstSaldo::datesFollowOnlyWhenTicked() {
    SaldoStore store(t_->session.db, SaldoStore::Kind::Issued);
    Balances b(t_->session, store);
    // The settings restored before the first showing change no list.
    b.toOn = true;
    b.dateChanged(false);
    QCOMPARE(b.reload, Balances::ListReload::None);
    b.open();
    b.reload = Balances::ListReload::None;
    b.dateChanged(true); // "od data" clear
    QCOMPARE(b.reload, Balances::ListReload::None);
    b.to = QDate(2023, 3, 1);
    b.dateChanged(false);
    QCOMPARE(b.reload, Balances::ListReload::Fresh);
    QCOMPARE(b.condition().text(), u" where true and VYSTAVENI<='2023-03-01'"_s);
    // Nor while a search runs.
    b.reload = Balances::ListReload::None;
    b.setQuiet(true);
    b.to = QDate(2023, 12, 31);
    b.dateChanged(false);
    QCOMPARE(b.reload, Balances::ListReload::None);
}

// "zápis úhrady" from the balance: the entry for the current invoice, then the list read again
// (the paid total is the database's) on that invoice.
void TstSaldo::listAgainAfterAPayment() {
    TestSession t(u"saldo_payment"_s);
    t.db.execFile(fixturePath(u"payments/saldo.sql"_s));
    SaldoStore store(t.session.db, SaldoStore::Kind::Issued);
    Balances b(t.session, store);
    b.open();
    b.reload = Balances::ListReload::None;
    b.current = u"230100224"_s;
    b.enterPayment(); // no entry connected: nothing
    QCOMPARE(b.reload, Balances::ListReload::None);
    QStringList entered;
    b.setPaymentEntry([&](const QString& cfakt) {
        entered << cfakt;
        PaymentEntry(t.session.db)
            .record({cfakt, QDate(2024, 6, 14), Money::parse(u"2500.50"_s).value(), u"Beta a.s."_s, QString(),
                     Money::fromWhole(1)});
    });
    const QString before = b.condition().text();
    b.enterPayment();
    QCOMPARE(entered, QStringList{u"230100224"_s});
    QCOMPARE(b.reload, Balances::ListReload::Again);
    QCOMPARE(b.moveTo, u"230100224"_s);
    QCOMPARE(b.condition().text(), before);
    QCOMPARE(listed(t.session.db, b.listStatement(), u"UHRADA"_s).value(1), u"2500.5"_s);
}

void TstSaldo::paymentsOfInvoiceUnderBothSymbols() {
    SaldoStore store(t_->session.db, SaldoStore::Kind::Issued);
    QCOMPARE(listed(t_->session.db, store.paymentsStatement(u"230100223"_s), u"D"_s),
             (QStringList{u"600"_s, u"400"_s}));
    QVERIFY(listed(t_->session.db, store.paymentsStatement(u"30100223"_s), u"D"_s).isEmpty());
}

void TstSaldo::linesOfInvoiceAndOrder() {
    SaldoStore issued(t_->session.db, SaldoStore::Kind::Issued);
    QCOMPARE(listed(t_->session.db, issued.linesStatement(u"230100224"_s), u"TEXT"_s),
             QStringList{u"Brno - Wien"_s});
    SaldoStore received(t_->session.db, SaldoStore::Kind::Received);
    QCOMPARE(listed(t_->session.db, received.linesStatement(u"202300001"_s), u"TEXT"_s),
             QStringList{u"Praha - Brno"_s});
}

void TstSaldo::openMark_data() {
    QTest::addColumn<QString>("uhrada");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<bool>("open");
    QTest::newRow("settled") << u"1000.00"_s << u"1000"_s << false;
    QTest::newRow("one haléř over") << u"1000.01"_s << u"1000.00"_s << true;
    QTest::newRow("partly") << u"1"_s << u"1000.00"_s << true;
    QTest::newRow("nothing of nothing") << QString() << u"0.00"_s << false;
}

void TstSaldo::openMark() {
    QFETCH(QString, uhrada);
    QFETCH(QString, amount);
    QTEST(Balances::isOpen(uhrada.isNull() ? QVariant() : QVariant(uhrada), amount), "open");
}

void TstSaldo::lookUpProposesRest_data() {
    QTest::addColumn<QString>("vs");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("rest");
    QTest::newRow("unpaid") << u"230100224"_s << true << u"2500.50"_s;
    QTest::newRow("paid") << u"230100223"_s << true << u"0.00"_s;
    QTest::newRow("overpaid") << u"230100227"_s << true << u"-0.01"_s;
    QTest::newRow("leading zero") << u"0230100224"_s << false << QString();
    QTest::newRow("empty") << QString() << false << QString();
}

void TstSaldo::lookUpProposesRest() {
    QFETCH(QString, vs);
    PaymentEntry entry(t_->session.db);
    const auto invoice = entry.lookUp(vs);
    QTEST(invoice.has_value(), "found");
    if (invoice)
        QTEST(invoice->rest().toString(2), "rest");
}

void TstSaldo::twoPaymentsInARow() {
    TestSession t(u"uhrada_two"_s);
    t.db.execFile(fixturePath(u"payments/saldo.sql"_s));
    PaymentEntry entry(t.session.db);
    const auto eur = entry.lookUp(u"230100225"_s);
    QVERIFY(eur);
    QCOMPARE(eur->kurz.toString(4), u"24.5000"_s);
    QCOMPARE(eur->mena, u"EUR"_s);
    entry.record({u"230100225"_s, QDate(2024, 6, 14), Money::parse(u"150.25"_s).value(), eur->odb1, u"12"_s,
                  eur->kurz});
    entry.record({u"230100225"_s, QDate(2024, 6, 15), Money::parse(u"-0.25"_s).value(), eur->odb1, QString(),
                  Money::fromWhole(1)});
    QSqlQuery q = t.session.db.exec(u"SELECT CONCAT(VS, ' ', DATUM, ' ', D, ' ', TEXT, ' ', CISDOK, ' ', "
                                    u"KURZ) FROM saldo_b WHERE VS = '230100225' "
                                    "ORDER BY Id"_s);
    QStringList rows;
    while (q.next())
        rows << q.value(0).toString();
    QCOMPARE(rows, (QStringList{u"230100225 2024-06-14 150.25 Gama GmbH 12 24.500000"_s,
                                u"230100225 2024-06-15 -0.25 Gama GmbH  1.000000"_s}));
    QCOMPARE(entry.lookUp(u"230100225"_s)->rest().toString(2), u"250.00"_s);
}

QTEST_GUILESS_MAIN(TstSaldo)
#include "tst_saldo.moc"
