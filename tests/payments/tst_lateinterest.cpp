// Statutory late-payment interest: the rate fixed by the half-year in which the delay began,
// actual days / 365, rounded to the haléř; figures worked by hand.
#include "payments/LateInterest.h"

#include <QTest>

namespace {

Money m(const char* text) {
    return *Money::parse(QString::fromLatin1(text));
}

// The seeded history of the schema (rows from 2023-12-21 on).
std::vector<RepoRate> history() {
    return {{QDate(2023, 12, 21), m("6.75")}, {QDate(2024, 2, 8), m("6.25")},
            {QDate(2024, 3, 21), m("5.75")},  {QDate(2024, 5, 3), m("5.25")},
            {QDate(2024, 6, 28), m("4.75")},  {QDate(2024, 8, 2), m("4.50")},
            {QDate(2024, 9, 26), m("4.25")},  {QDate(2024, 11, 7), m("4.00")},
            {QDate(2025, 2, 6), m("3.75")},   {QDate(2025, 5, 9), m("3.50")}};
}

} // namespace

class TestLateInterest : public QObject {
    Q_OBJECT
private slots:
    void rateByHalfYear_data() {
        QTest::addColumn<QDate>("due");
        QTest::addColumn<QString>("rate");
        // Delay from 21.6.2024: first half of 2024, repo 6,75 on 1.1.2024 (the cuts of February to
        // May do not count).
        QTest::newRow("first half-year") << QDate(2024, 6, 20) << "14.75";
        // Due on the last day of June: the delay begins on 1.7.2024, repo 4,75 (from 28.6.2024).
        QTest::newRow("delay begins 1 July") << QDate(2024, 6, 30) << "12.75";
        QTest::newRow("delay begins 30 June") << QDate(2024, 6, 29) << "14.75";
        // Due 31.12.2024: the delay begins on 1.1.2025, repo 4,00 (from 7.11.2024).
        QTest::newRow("delay begins 1 January") << QDate(2024, 12, 31) << "12.00";
        QTest::newRow("second half of 2025") << QDate(2025, 8, 15) << "11.50";
    }
    void rateByHalfYear() {
        QFETCH(QDate, due);
        QFETCH(QString, rate);
        const Result<Money> r = LateInterest::annualRate(history(), due);
        QVERIFY2(r.ok(), qPrintable(r.error()));
        QCOMPARE(r->toString(2), rate);
    }

    // The rate is the one valid on the first day of the half-year: a change that takes effect on
    // 1 July already counts for a delay that begins in July.
    void changeOnFirstDayOfHalfYear() {
        const std::vector<RepoRate> h{{QDate(2029, 12, 1), m("2.00")}, {QDate(2030, 7, 1), m("3.00")}};
        QCOMPARE(LateInterest::annualRate(h, QDate(2030, 7, 3))->toString(2), QStringLiteral("11.00"));
        QCOMPARE(LateInterest::annualRate(h, QDate(2030, 6, 29))->toString(2), QStringLiteral("10.00"));
    }

    void missingRateRefused() {
        const Result<Money> r = LateInterest::annualRate(history(), QDate(2023, 6, 1));
        QVERIFY(!r.ok());
        QCOMPARE(r.error(), QStringLiteral("Chybí repo sazba ČNB platná k 1.1.2023, úrok z prodlení nelze "
                                           "spočítat. Doplňte ji v přehledu „Repo sazby ČNB“."));
        QVERIFY(!LateInterest::annualRate(history(), QDate()).ok());
    }

    void interestWorkedByHand_data() {
        QTest::addColumn<QString>("left");
        QTest::addColumn<QDate>("due");
        QTest::addColumn<QDate>("asOf");
        QTest::addColumn<int>("days");
        QTest::addColumn<QString>("interest");
        // 10 000 x 14,75 % x 30 / 365 = 121,2329: the delay runs from June into July (second
        // half-year, repo 4,75) and keeps the rate of June.
        QTest::newRow("across the half-year")
            << "10000.00" << QDate(2024, 6, 20) << QDate(2024, 7, 20) << 30 << "121.23";
        // 25 000 x 14,75 % x 200 / 365 = 2 020,5479 (into January 2025).
        QTest::newRow("across the year")
            << "25000.00" << QDate(2024, 6, 20) << QDate(2025, 1, 6) << 200 << "2020.55";
        // 54 321,50 x 12 % x 60 / 365 = 1 071,5474.
        QTest::newRow("from 1 January")
            << "54321.50" << QDate(2024, 12, 31) << QDate(2025, 3, 1) << 60 << "1071.55";
        QTest::newRow("due today") << "1000.00" << QDate(2025, 3, 1) << QDate(2025, 3, 1) << 0 << "0.00";
        QTest::newRow("not yet due") << "1000.00" << QDate(2025, 3, 2) << QDate(2025, 3, 1) << 0 << "0.00";
    }
    void interestWorkedByHand() {
        QFETCH(QString, left);
        QFETCH(QDate, due);
        QFETCH(QDate, asOf);
        QFETCH(int, days);
        QFETCH(QString, interest);
        QCOMPARE(LateInterest::daysOverdue(due, asOf), days);
        const Money rate = *LateInterest::annualRate(history(), due);
        QCOMPARE(LateInterest::interest(*Money::parse(left), rate, days).toString(2), interest);
    }

    // Half a haléř goes up; nothing is charged on nothing left or on a refund.
    void rounding() {
        QCOMPARE(LateInterest::interest(m("18.25"), m("10"), 1).toString(2), QStringLiteral("0.01"));
        QCOMPARE(LateInterest::interest(m("18.24"), m("10"), 1).toString(2), QStringLiteral("0.00"));
        QCOMPARE(LateInterest::interest(m("-500"), m("12"), 30), Money());
        // A large amount over years stays exact (no overflow of the intermediate product).
        QCOMPARE(LateInterest::interest(m("987654321.99"), m("15.75"), 3650).toString(2),
                 QStringLiteral("1555555557.13"));
    }

    void flatCosts() { QCOMPARE(LateInterest::flatCosts().toString(2), QStringLiteral("1200.00")); }
};

QTEST_GUILESS_MAIN(TestLateInterest)
#include "tst_lateinterest.moc"
