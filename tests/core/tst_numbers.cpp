#include "common/Money.h"
#include "core/services/Numbers.h"
#include "core/services/SqlDates.h"

#include <QTest>

using namespace Qt::StringLiterals;

// Failure messages show the amount.
char* toString(const Money& m) {
    return qstrdup(m.toString(4).toLatin1().constData());
}

namespace {
Money money(const char* text) {
    const std::optional<Money> m = Money::parse(QString::fromLatin1(text));
    if (!m)
        qFatal("bad amount in test: %s", text);
    return *m;
}
} // namespace

class TstNumbers : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void roundHalfAway_data();
    void roundHalfAway();
    void roundToPower_data();
    void roundToPower();
    void doubleRoundingUsesTheWrittenValue();
    void moneyParse_data();
    void moneyParse();
    void moneyArithmetic();
    void moneyFormats();
    void moneyFromDatabaseValues();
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
    QTest::newRow("d=-1") << -1 << u"125"_s << u"130"_s;
    QTest::newRow("d=-1 down") << -1 << u"124.99"_s << u"120"_s;
    QTest::newRow("d=-1 negative") << -1 << u"-125"_s << u"-130"_s;
    QTest::newRow("d=-2 half") << -2 << u"4750"_s << u"4800"_s;
    QTest::newRow("d=-2 below half") << -2 << u"4749.99"_s << u"4700"_s;
    QTest::newRow("d=-2 negative") << -2 << u"-4750"_s << u"-4800"_s;
    QTest::newRow("d=-2 small") << -2 << u"49.99"_s << u"0"_s;
    QTest::newRow("d=-2 tiny") << -2 << u"0.0001"_s << u"0"_s;
}

void TstNumbers::roundToPower() {
    QFETCH(int, d);
    QFETCH(QString, x);
    QFETCH(QString, result);
    QCOMPARE(::roundToPower(d, x.toDouble()), result.toDouble());
    QCOMPARE(::roundToPower(d, *Money::parse(x)), *Money::parse(result));
}

void TstNumbers::doubleRoundingUsesTheWrittenValue() {
    // Values whose binary form lies just below the half.
    QCOMPARE(::roundToPower(2, 1.005), 1.01);
    QCOMPARE(::roundToPower(1, 0.35), 0.4);
    QCOMPARE(::roundHalfAway(0.49999999999999994), qint64(0));
    QCOMPARE(::roundToPower(2, 0.145), 0.15);
    QCOMPARE(::roundHalfAway(1e300), std::numeric_limits<qint64>::max());
}

void TstNumbers::moneyParse_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<qint64>("units");
    QTest::newRow("point") << u"1234.5"_s << true << qint64(12345000);
    QTest::newRow("comma") << u"-0,25"_s << true << qint64(-2500);
    QTest::newRow("groups") << u"1 234,50"_s << true << qint64(12345000);
    QTest::newRow("nbsp groups") << u"1\u00A0234,50"_s << true << qint64(12345000);
    QTest::newRow("sql decimal") << u"100.0000"_s << true << qint64(1000000);
    QTest::newRow("fifth decimal rounds away") << u"-0.00005"_s << true << qint64(-1);
    QTest::newRow("fifth decimal below half") << u"0.00004999"_s << true << qint64(0);
    QTest::newRow("plus and blanks") << u" +3 "_s << true << qint64(30000);
    QTest::newRow("fraction only") << u".5"_s << true << qint64(5000);
    QTest::newRow("empty") << QString() << false << qint64(0);
    QTest::newRow("sign only") << u"-"_s << false << qint64(0);
    QTest::newRow("two marks") << u"1.234,5"_s << false << qint64(0);
    QTest::newRow("letters") << u"12a"_s << false << qint64(0);
    QTest::newRow("exponent") << u"1e5"_s << false << qint64(0);
    QTest::newRow("too large") << u"99999999999999999"_s << false << qint64(0);
}

void TstNumbers::moneyParse() {
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(qint64, units);
    const std::optional<Money> m = Money::parse(text);
    QCOMPARE(m.has_value(), valid);
    if (valid)
        QCOMPARE(m->units(), units);
}

void TstNumbers::moneyArithmetic() {
    // ZISK = PC * KURZP - NC * KURZ - PROVIZE in four places, then to whole hundreds.
    const Money pc = money("1000"), kurzp = money("25.1234"), nc = money("800"), kurz = money("24.9876");
    const Money zisk = pc * kurzp - nc * kurz - money("150.50");
    QCOMPARE(zisk, money("4982.82"));
    QCOMPARE(::roundToPower(-2, zisk), money("5000"));
    // Products are rounded half away to four places.
    QCOMPARE(money("0.0001") * money("0.5"), money("0.0001"));
    QCOMPARE(money("-0.0001") * money("0.5"), money("-0.0001"));
    QCOMPARE(money("10") / money("3"), money("3.3333"));
    QCOMPARE(money("-2") / money("3"), money("-0.6667"));
    QCOMPARE(money("1") / Money(), Money());
    QVERIFY(money("0.1") + money("0.2") == money("0.3"));
    QVERIFY(money("-1") < money("0.5"));
}

void TstNumbers::moneyFormats() {
    QCOMPARE(money("1234.5").toString(), u"1234.50"_s);
    QCOMPARE(money("-0.125").toString(), u"-0.13"_s);
    QCOMPARE(money("-0.004").toString(), u"0.00"_s);
    QCOMPARE(money("2.5").toString(0), u"3"_s);
    QCOMPARE(money("1.23456").toString(4), u"1.2346"_s);
    QCOMPARE(money("1234567.891").toCzech(), u"1\u00A0234\u00A0567,89"_s);
    QCOMPARE(money("-0.5").toCzech(), u"-0,50"_s);
}

void TstNumbers::moneyFromDatabaseValues() {
    QCOMPARE(Money::fromVariant(QVariant(u"12.3400"_s)), money("12.34"));
    QCOMPARE(Money::fromVariant(QVariant(qint64(-5))), money("-5"));
    QCOMPARE(Money::fromVariant(QVariant(0.1)), money("0.1"));
    QCOMPARE(Money::fromVariant(QVariant()), Money());
    QVERIFY(!Money::fromVariant(QVariant(u"abc"_s)).has_value());
    QCOMPARE(Money::fromDouble(2.675), money("2.675"));
}

void TstNumbers::sqlDates() {
    QCOMPARE(dateToSql(QDate(2024, 3, 5)), u"2024-03-05"_s);
    QCOMPARE(dateTimeToSql(QDateTime(QDate(2024, 12, 31), QTime(23, 5, 9))), u"2024-12-31 23:05:09"_s);
    QCOMPARE(dateTimeToSql(QDateTime(QDate(2024, 1, 2), QTime(7, 0, 0, 999))), u"2024-01-02 07:00:00"_s);
    QCOMPARE(dateToSql(QDate()), QString());
    QCOMPARE(yearOf(QDate(1999, 12, 31)), 1999);
    QCOMPARE(monthOf(QDate(1999, 12, 31)), 12);
    QCOMPARE(monthOf(QDate()), 0);
}

QTEST_GUILESS_MAIN(TstNumbers)
#include "tst_numbers.moc"
