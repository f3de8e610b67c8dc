#include "TestSession.h"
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

// The balance lists of issued and received invoices and the hand entry of payments, on the
// real database.
class TstSaldo : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void selection_data();
    void selection();
    void totalsCaption();
    void printConditions();
    void paymentsOfInvoiceUnderBothSymbols();
    void linesOfInvoiceAndOrder();
    void openMark_data();
    void openMark();
    void lookUpProposesRest_data();
    void lookUpProposesRest();
    void twoPaymentsInARow();

private:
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
    SaldoStore store(t_->session.db, received ? SaldoStore::Kind::Received : SaldoStore::Kind::Issued);
    SaldoStore::Selection s;
    s.choice = SaldoStore::Choice(choice);
    s.fromOn = from.isValid();
    s.from = from;
    s.toOn = to.isValid();
    s.to = to;
    if (!s.toOn)
        s.to = QDate(2000, 1, 1); // a date whose box is clear selects nothing
    const RowCondition c = store.condition(s);
    QTEST(c.text(), "text");
    QTEST(listed(t_->session.db, store.listStatement(c), u"CFAKT"_s), "rows");
}

void TstSaldo::totalsCaption() {
    SaldoStore issued(t_->session.db, SaldoStore::Kind::Issued);
    SaldoStore::Selection s;
    // CZK 1000 + 2500.50 + 750 = 4250.50, EUR 400; USD in neither.
    const SaldoStore::Totals t = issued.totals(issued.condition(s));
    QCOMPARE(t.czk.toString(2), u"4250.50"_s);
    QCOMPARE(t.eur.toString(2), u"400.00"_s);
    QCOMPARE(SaldoStore::totalsCaption(t), u"4\u00a0251 CZK  400 EUR"_s);
    s.choice = SaldoStore::Paid;
    QCOMPARE(SaldoStore::totalsCaption(issued.totals(issued.condition(s))), u"1\u00a0000 CZK  0 EUR"_s);
    SaldoStore received(t_->session.db, SaldoStore::Kind::Received);
    QCOMPARE(SaldoStore::totalsCaption(received.totals(received.condition({}))), u"800 CZK  300 EUR"_s);
    // Wholly in a payment order, still not paid.
    QCOMPARE(
        t_->session.db.scalar(u"SELECT CONCAT(PRIKAZANO, ' ', UHRADA) FROM pri_fakt WHERE CFAKT = 'D-77'"_s)
            .toString(),
        u"800.00 0.00"_s);
}

void TstSaldo::printConditions() {
    SaldoStore issued(t_->session.db, SaldoStore::Kind::Issued);
    SaldoStore::Selection s;
    s.choice = SaldoStore::Unpaid;
    const RowCondition c = issued.condition(s);
    QCOMPARE(issued.printCondition(c, {}).text(),
             u" where UHRADA<>ZAOK"_s); // nothing marked: the whole selection
    QCOMPARE(issued.printCondition(c, {u"230100224"_s, u"230100227"_s}).text(),
             u" where UHRADA<>ZAOK AND (cfakt=9 or CFAKT='230100224' or CFAKT='230100227')"_s);
    QCOMPARE(issued.printJob(false), u"/SEST2"_s);
    QCOMPARE(issued.printJob(true), u"/SEST4"_s);
    SaldoStore received(t_->session.db, SaldoStore::Kind::Received);
    QCOMPARE(received.printCondition(received.condition({}), {u"1"_s, u"2"_s}).text(),
             u" where true AND (id=0 or id='1' or id='2')"_s);
    QCOMPARE(received.printJob(false), u"/SEST3"_s);
    // The marked rows only, by the bound form the print program runs.
    const RowCondition marked = issued.printCondition(c, {u"230100224"_s});
    QCOMPARE(listed(t_->session.db, issued.listStatement(marked), u"CFAKT"_s), QStringList{u"230100224"_s});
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
    QTEST(SaldoStore::isOpen(uhrada.isNull() ? QVariant() : QVariant(uhrada), amount), "open");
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
