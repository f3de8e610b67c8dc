#include "TestSession.h"
#include "common/Refusal.h"
#include "core/Overview.h"
#include "core/OverviewStore.h"

#include <QSqlQuery>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
Money m(const char* text) {
    return *Money::parse(QString::fromLatin1(text));
}

class RecordingLinks : public OverviewLinks {
public:
    void showOrdersOfMonth(int year, int month) override { calls << u"měsíc %1/%2"_s.arg(month).arg(year); }
    void showReceivables(const RowCondition& due, const QString& title) override {
        calls << u"VF"_s + due.text() + u" | "_s + title;
    }
    void showPayables(const RowCondition& c, const QString& title) override {
        calls << u"PF"_s + c.text() + u" | "_s + title;
    }
    QStringList calls;
};
} // namespace

// The overview's sums on the real database, against a small fixture whose every row lies on a
// boundary (months, the top ten payers, the days after due, the fourteen days of payables).
class TstOverview : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void monthsOfYearWithPreviousYear();
    void monthsOfRangeAcrossYears();
    void topPayersAndOthers();
    void ageingBuckets();
    void bucketListsTheSameInvoices_data();
    void bucketListsTheSameInvoices();
    void payablesOfNextFourteenDays();
    void periodRefusedBackwards();
    void clicksOpenFilteredLists();

private:
    std::unique_ptr<TestSession> t_;
};

void TstOverview::initTestCase() {
    t_ = std::make_unique<TestSession>(u"overview"_s); // today 14.6.2024
    t_->db.execFile(fixturePath(u"core/overview.sql"_s));
}

void TstOverview::monthsOfYearWithPreviousYear() {
    OverviewStore s(t_->session.db);
    const auto months = s.monthSums(QDate(2024, 1, 1), QDate(2024, 12, 31));
    QCOMPARE(months.size(), 12);
    QCOMPARE(months[0].month, 1);
    QCOMPARE(months[0].zisk, m("300.50"));
    QCOMPARE(months[0].provize, m("15.25"));
    QCOMPARE(months[1].zisk, Money());     // a month without orders
    QCOMPARE(months[2].zisk, m("-50.00")); // the last day of March
    QCOMPARE(months[11].zisk, m("0.01"));  // the last day of the year
    const auto before = s.monthSums(QDate(2023, 1, 1), QDate(2023, 12, 31));
    QCOMPARE(before[0].zisk, m("70.00"));
    QCOMPARE(before[0].provize, m("7.00"));
    QCOMPARE(before[10].zisk, m("9.00"));
    QCOMPARE(before[11].provize, m("0.50"));

    Overview o(t_->session.db, t_->session.clock);
    o.year = 2024;
    o.refresh();
    QCOMPARE(o.months().size(), 12);
    QCOMPARE(o.previous().size(), 12);
    QCOMPARE(o.previous()[0].year, 2023);
    QCOMPARE(o.previous()[0].zisk, m("70.00"));
    QCOMPARE(o.periodText(), u"rok 2024"_s);
}

void TstOverview::monthsOfRangeAcrossYears() {
    Overview o(t_->session.db, t_->session.clock);
    o.byYear = false;
    o.fromMonth = QDate(2023, 11, 17); // any day: whole months
    o.toMonth = QDate(2024, 2, 3);
    o.refresh();
    QCOMPARE(o.periodText(), u"11/2023–2/2024"_s);
    const auto& now = o.months();
    QCOMPARE(now.size(), 4);
    QCOMPARE(now[0].year * 100 + now[0].month, 202311);
    QCOMPARE(now[0].zisk, m("9.00"));
    QCOMPARE(now[1].zisk, m("1.00"));
    QCOMPARE(now[2].zisk, m("300.50"));
    QCOMPARE(now[3].zisk, Money());
    const auto& before = o.previous();
    QCOMPARE(before.size(), 4);
    QCOMPARE(before[0].year * 100 + before[0].month, 202211);
    QCOMPARE(before[2].zisk, m("70.00"));
    QCOMPARE(before[1].zisk + before[3].zisk, Money());
}

void TstOverview::topPayersAndOthers() {
    OverviewStore s(t_->session.db);
    const auto payers = s.revenueByPayer(QDate(2024, 1, 1), QDate(2024, 12, 31), 10);
    QCOMPARE(payers.size(), 11);
    QCOMPARE(payers[0].payerId, 11);
    QCOMPARE(payers[0].name, u"Plátce 11"_s);
    QCOMPARE(payers[0].amount, m("11000.00"));
    QCOMPARE(payers[8].payerId, 3);
    // 100 EUR at 25.123456 is 2512.35 CZK: above payer 2 (2000), so in the top ten.
    QCOMPARE(payers[9].payerId, 12);
    QCOMPARE(payers[9].amount, m("2512.35"));
    QVERIFY(payers[10].others);
    QCOMPARE(payers[10].name, u"ostatní"_s);
    QCOMPARE(payers[10].amount, m("3000.00")); // payers 1, 2 and the orders without a payer
    // Everything in the top: no "ostatní".
    const auto all = s.revenueByPayer(QDate(2024, 5, 1), QDate(2024, 5, 31), 20);
    QCOMPARE(all.size(), 12);
    QVERIFY(!all.last().others);
}

void TstOverview::ageingBuckets() {
    OverviewStore s(t_->session.db);
    const auto a = s.receivablesAgeing(QDate(2024, 6, 14));
    QCOMPARE(a.size(), 5);
    // Due today counts as not yet due; 30 and 31, 60 and 61, 90 and 91 days fall apart.
    const QList<std::pair<const char*, int>> expected{
        {"3.00", 2}, {"30.00", 2}, {"900.00", 3}, {"3255.56", 3}, {"30000.00", 2}};
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(a[i].bucket, OverviewStore::Bucket(i));
        QCOMPARE(a[i].czk.toString(), QString::fromLatin1(expected[i].first));
        QCOMPARE(a[i].count, expected[i].second);
    }
}

void TstOverview::bucketListsTheSameInvoices_data() {
    QTest::addColumn<int>("bucket");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("invoices");
    QTest::newRow("not due") << 0 << u" where SPLATNOST>='2024-06-14'"_s
                             << QStringList{u"240100001"_s, u"240100002"_s};
    QTest::newRow("1-30") << 1 << u" where SPLATNOST>='2024-05-15' and SPLATNOST<='2024-06-13'"_s
                          << QStringList{u"240100003"_s, u"240100004"_s};
    QTest::newRow("31-60") << 2 << u" where SPLATNOST>='2024-04-15' and SPLATNOST<='2024-05-14'"_s
                           << QStringList{u"240100005"_s, u"240100006"_s, u"240100012"_s};
    QTest::newRow("61-90") << 3 << u" where SPLATNOST>='2024-03-16' and SPLATNOST<='2024-04-14'"_s
                           << QStringList{u"240100007"_s, u"240100008"_s, u"240100013"_s};
    QTest::newRow("over 90") << 4 << u" where SPLATNOST<='2024-03-15'"_s
                             << QStringList{u"240100009"_s, u"240100010"_s};
}

// The condition "Saldo VF" gets for a bucket lists exactly the invoices the bucket summed.
void TstOverview::bucketListsTheSameInvoices() {
    QFETCH(int, bucket);
    QFETCH(QString, text);
    QFETCH(QStringList, invoices);
    const RowCondition due = OverviewStore::bucketDueDates(OverviewStore::Bucket(bucket), QDate(2024, 6, 14));
    QCOMPARE(due.text(), text);
    QSqlQuery q = t_->session.db.exec(
        u"SELECT CFAKT FROM fakt"_s + due.whereSql() + u" AND UHRADA <> ZAOK ORDER BY CFAKT"_s, due.binds());
    QStringList listed;
    while (q.next())
        listed << q.value(0).toString();
    QCOMPARE(listed.join(u' '), invoices.join(u' '));
}

void TstOverview::payablesOfNextFourteenDays() {
    OverviewStore s(t_->session.db);
    const auto p = s.payablesDue(QDate(2024, 6, 14), 14);
    QCOMPARE(p.size(), 2);
    QCOMPARE(p[0].carrierId, 2);
    QCOMPARE(p[0].name, u"Dopravce B"_s);
    QCOMPARE(p[0].czk.toString(), u"1475.00"_s); // 50 EUR at 25.5 and the 200 left of a part paid
    QCOMPARE(p[0].count, 2);
    QCOMPARE(p[1].carrierId, 1);
    QCOMPARE(p[1].czk, m("300.00")); // today and the fourteenth day, not the day before or after
    QCOMPARE(OverviewStore::payablesCondition(QDate(2024, 6, 14), 14, 2).text(),
             u" where SPLATNOST>='2024-06-14' and SPLATNOST<='2024-06-28' and D_id=2"_s);
}

void TstOverview::periodRefusedBackwards() {
    Overview o(t_->session.db, t_->session.clock);
    o.byYear = false;
    o.fromMonth = QDate(2024, 3, 1);
    o.toMonth = QDate(2024, 2, 1);
    QVERIFY_THROWS_EXCEPTION(Refusal, o.refresh());
    o.toMonth = QDate(2024, 3, 31); // one month is a period
    o.refresh();
    QCOMPARE(o.months().size(), 1);
}

void TstOverview::clicksOpenFilteredLists() {
    Overview o(t_->session.db, t_->session.clock);
    o.year = 2024;
    o.refresh();
    RecordingLinks links;
    o.openMonth(2, links);
    o.openBucket(4, links);
    o.openPayable(0, links);
    o.openMonth(12, links); // out of range: nothing
    o.openBucket(-1, links);
    QCOMPARE(links.calls,
             (QStringList{u"měsíc 3/2024"_s,
                          u"VF where SPLATNOST<='2024-03-15' | více než 90 dní po splatnosti k 14.6.2024"_s,
                          u"PF where SPLATNOST>='2024-06-14' and SPLATNOST<='2024-06-28' and D_id=2 | "
                          u"Dopravce B, splatné do 28.6.2024"_s}));
}

QTEST_GUILESS_MAIN(TstOverview)
#include "tst_overview.moc"
