// Fixed-point money: parsing the forms amounts come in, arithmetic in four places, display.
#include "common/Money.h"

#include <QTest>

using namespace Qt::StringLiterals;

// Failure messages show the amount.
char* toString(const Money& m) {
    // QTest releases the returned string with delete[], so it has to come from qstrdup. All four
    // places are shown, since two would hide small differences.
    return qstrdup(m.toString(4).toLatin1().constData());
}

namespace {
Money money(const char* text) {
    const std::optional<Money> m = Money::parse(QString::fromLatin1(text));
    // A mistyped constant stops the whole run here and cannot be mistaken for a wrong result of
    // the arithmetic.
    if (!m)
        qFatal("bad amount in test: %s", text);
    return *m;
}
} // namespace

class TstMoney : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void moneyParse_data();
    void moneyParse();
    void moneyArithmetic();
    void moneyFormats();
    void moneyFromDatabaseValues();
};

void TstMoney::moneyParse_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<qint64>("units");
    // Units are ten-thousandths: 1234.5 * 10000 = 12345000.
    QTest::newRow("point") << u"1234.5"_s << true << qint64(12345000);
    QTest::newRow("comma") << u"-0,25"_s << true << qint64(-2500);
    QTest::newRow("groups") << u"1 234,50"_s << true << qint64(12345000);
    QTest::newRow("nbsp groups") << u"1\u00A0234,50"_s << true << qint64(12345000);
    QTest::newRow("sql decimal") << u"100.0000"_s << true << qint64(1000000);
    // This is half a unit, and halves round away from zero, giving -1. The next row is 0.4999 of a
    // unit and gives 0.
    QTest::newRow("fifth decimal rounds away") << u"-0.00005"_s << true << qint64(-1);
    QTest::newRow("fifth decimal below half") << u"0.00004999"_s << true << qint64(0);
    QTest::newRow("plus and blanks") << u" +3 "_s << true << qint64(30000);
    QTest::newRow("fraction only") << u".5"_s << true << qint64(5000);
    QTest::newRow("empty") << QString() << false << qint64(0);
    QTest::newRow("sign only") << u"-"_s << false << qint64(0);
    // At most one decimal mark is accepted; a point is not read as a group separator.
    QTest::newRow("two marks") << u"1.234,5"_s << false << qint64(0);
    QTest::newRow("letters") << u"12a"_s << false << qint64(0);
    QTest::newRow("exponent") << u"1e5"_s << false << qint64(0);
    // About 1e17 * 10000 = 1e21 units, beyond the 64-bit limit of about 9.2e18, so it is refused
    // and does not wrap.
    QTest::newRow("too large") << u"99999999999999999"_s << false << qint64(0);
}

void TstMoney::moneyParse() {
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(qint64, units);
    const std::optional<Money> m = Money::parse(text);
    QCOMPARE(m.has_value(), valid);
    // The zeros in the invalid rows are placeholders and are not compared.
    if (valid)
        QCOMPARE(m->units(), units);
}

void TstMoney::moneyArithmetic() {
    // ZISK = PC * KURZP - NC * KURZ - PROVIZE in four places, then to whole hundreds.
    const Money pc = money("1000"), kurzp = money("25.1234"), nc = money("800"), kurz = money("24.9876");
    // 1000 * 25.1234 = 25123.40 and 800 * 24.9876 = 19990.08; the difference 5133.32 less 150.50
    // is 4982.82.
    const Money zisk = pc * kurzp - nc * kurz - money("150.50");
    QCOMPARE(zisk, money("4982.82"));
    // Products are rounded half away to four places.
    QCOMPARE(money("0.0001") * money("0.5"), money("0.0001"));
    QCOMPARE(money("-0.0001") * money("0.5"), money("-0.0001"));
    QCOMPARE(money("10") / money("3"), money("3.3333"));
    QCOMPARE(money("-2") / money("3"), money("-0.6667"));
    // Division by zero yields zero and raises no error.
    QCOMPARE(money("1") / Money(), Money());
    // Exact in whole units (1000 + 2000 = 3000); the same sum in doubles is not equal.
    QVERIFY(money("0.1") + money("0.2") == money("0.3"));
    QVERIFY(money("-1") < money("0.5"));
}

void TstMoney::moneyFormats() {
    QCOMPARE(money("1234.5").toString(), u"1234.50"_s);
    QCOMPARE(money("-0.125").toString(), u"-0.13"_s);
    // An amount that rounds to zero loses its minus sign.
    QCOMPARE(money("-0.004").toString(), u"0.00"_s);
    QCOMPARE(money("2.5").toString(0), u"3"_s);
    // The fifth decimal is already gone after parsing: 1.23456 becomes 12346 units.
    QCOMPARE(money("1.23456").toString(4), u"1.2346"_s);
    // The Czech form groups by no-break spaces and uses a decimal comma with two places.
    QCOMPARE(money("1234567.891").toCzech(), u"1\u00A0234\u00A0567,89"_s);
    QCOMPARE(money("-0.5").toCzech(), u"-0,50"_s);
}

void TstMoney::moneyFromDatabaseValues() {
    QCOMPARE(Money::fromVariant(QVariant(u"12.3400"_s)), money("12.34"));
    QCOMPARE(Money::fromVariant(QVariant(qint64(-5))), money("-5"));
    QCOMPARE(Money::fromVariant(QVariant(0.1)), money("0.1"));
    // A null value counts as zero, while unreadable text gives no amount at all.
    QCOMPARE(Money::fromVariant(QVariant()), Money());
    QVERIFY(!Money::fromVariant(QVariant(u"abc"_s)).has_value());
    // The nearest double lies slightly off 2.675; rounding to four places gives exactly 26750
    // units.
    QCOMPARE(Money::fromDouble(2.675), money("2.675"));
}

QTEST_GUILESS_MAIN(TstMoney)
#include "tst_money.moc"
