/*
 * Checks the rounding functions in their double and Money forms, and the turning of dates into SQL
 * text. The two _data tables hold amounts as decimal text, and the test of the same name turns
 * each row into a double and a Money, so one table drives both overloads. The other two tests keep
 * their cases inline: doubles whose binary value differs from the written one, and dates, invalid
 * ones included. The tests share no state and need no order.
 */
#include "common/Money.h"
#include "core/services/Numbers.h"
#include "core/services/SqlDates.h"

#include <QTest>

using namespace Qt::StringLiterals;

// Failure messages show the amount.
char* toString(const Money& m) {
    // QTest releases this text with delete[], so it must come from qstrdup and not point into the
    // temporary QByteArray.
    return qstrdup(m.toString(4).toLatin1().constData());
}

class TstNumbers : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void roundHalfAway_data();
    void roundHalfAway();
    void roundToPower_data();
    void roundToPower();
    void doubleRoundingUsesTheWrittenValue();
    void sqlDates();
};

// Shared by the double and the Money forms: both must agree on every case.
void TstNumbers::roundHalfAway_data() {
    QTest::addColumn<QString>("x");
    QTest::addColumn<qint64>("whole");
    QTest::newRow("2.5") << u"2.5"_s << qint64(3);
    QTest::newRow("-2.5") << u"-2.5"_s << qint64(-3);
    QTest::newRow("0.5") << u"0.5"_s << qint64(1);
    QTest::newRow("-0.5") << u"-0.5"_s << qint64(-1);
    QTest::newRow("0.49") << u"0.49"_s << qint64(0);
    QTest::newRow("-0.49") << u"-0.49"_s << qint64(0);
    QTest::newRow("1.4999") << u"1.4999"_s << qint64(1);
    QTest::newRow("whole") << u"7"_s << qint64(7);
    QTest::newRow("large") << u"123456789.5"_s << qint64(123456790);
}

void TstNumbers::roundHalfAway() {
    QFETCH(QString, x);
    QFETCH(qint64, whole);
    // The leading :: is needed: inside the class the plain name means the test slot, which hides
    // the free function.
    QCOMPARE(::roundHalfAway(x.toDouble()), whole);
    QCOMPARE(::roundHalfAway(*Money::parse(x)), Money::fromWhole(whole));
}

void TstNumbers::roundToPower_data() {
    QTest::addColumn<int>("d");
    QTest::addColumn<QString>("x");
    QTest::addColumn<QString>("result");
    QTest::newRow("d=2 up") << 2 << u"12.345"_s << u"12.35"_s;
    QTest::newRow("d=2 down") << 2 << u"12.3449"_s << u"12.34"_s;
    QTest::newRow("d=2 negative") << 2 << u"-12.345"_s << u"-12.35"_s;
    QTest::newRow("d=2 written 2.675") << 2 << u"2.675"_s << u"2.68"_s;
    QTest::newRow("d=0") << 0 << u"-7.5"_s << u"-8"_s;
    // 125 / 10 = 12.5, a half, goes away from zero to 13, hence 130.
    QTest::newRow("d=-1") << -1 << u"125"_s << u"130"_s;
    QTest::newRow("d=-1 down") << -1 << u"124.99"_s << u"120"_s;
    QTest::newRow("d=-1 negative") << -1 << u"-125"_s << u"-130"_s;
    QTest::newRow("d=-2 half") << -2 << u"4750"_s << u"4800"_s;
    QTest::newRow("d=-2 below half") << -2 << u"4749.99"_s << u"4700"_s;
    QTest::newRow("d=-2 negative") << -2 << u"-4750"_s << u"-4800"_s;
    QTest::newRow("d=-2 small") << -2 << u"49.99"_s << u"0"_s;
    QTest::newRow("d=-2 tiny") << -2 << u"0.0001"_s << u"0"_s;
    QTest::newRow("d=-2 profit to hundreds") << -2 << u"4982.82"_s << u"5000"_s;
}

void TstNumbers::roundToPower() {
    QFETCH(int, d);
    QFETCH(QString, x);
    QFETCH(QString, result);
    // QCOMPARE allows doubles a tiny relative difference, but an expected 0 must be met exactly.
    QCOMPARE(::roundToPower(d, x.toDouble()), result.toDouble());
    QCOMPARE(::roundToPower(d, *Money::parse(x)), *Money::parse(result));
}

void TstNumbers::doubleRoundingUsesTheWrittenValue() {
    // Values whose binary form lies just below the half.
    QCOMPARE(::roundToPower(2, 1.005), 1.01);
    QCOMPARE(::roundToPower(1, 0.35), 0.4);
    // The largest double below 0.5: adding 0.5 and cutting off would give 1.
    QCOMPARE(::roundHalfAway(0.49999999999999994), qint64(0));
    QCOMPARE(::roundToPower(2, 0.145), 0.15);
    // Too large for qint64, so the result stops at the maximum.
    QCOMPARE(::roundHalfAway(1e300), std::numeric_limits<qint64>::max());
}

void TstNumbers::sqlDates() {
    QCOMPARE(dateToSql(QDate(2024, 3, 5)), u"2024-03-05"_s);
    QCOMPARE(dateTimeToSql(QDateTime(QDate(2024, 12, 31), QTime(23, 5, 9))), u"2024-12-31 23:05:09"_s);
    // Milliseconds are cut off, not rounded up to the next second.
    QCOMPARE(dateTimeToSql(QDateTime(QDate(2024, 1, 2), QTime(7, 0, 0, 999))), u"2024-01-02 07:00:00"_s);
    QCOMPARE(dateToSql(QDate()), QString());
    QCOMPARE(yearOf(QDate(1999, 12, 31)), 1999);
    QCOMPARE(monthOf(QDate(1999, 12, 31)), 12);
    QCOMPARE(monthOf(QDate()), 0);
}

QTEST_GUILESS_MAIN(TstNumbers)
#include "tst_numbers.moc"
