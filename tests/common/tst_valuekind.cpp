// The kind of a column's values by the type the driver reports, and the readers that use it.
#include "common/CzechFormat.h"
#include "common/Money.h"
#include "common/ValueKind.h"

#include "TestDb.h"

#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(ValueKind)

class TstValueKind : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void kindOfType_data();
    void kindOfType();
    void smallIntegersReadAsNumbers();
    void columnsOfTheDriver();
};

void TstValueKind::kindOfType_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<ValueKind>("kind");
    const struct {
        QMetaType::Type type;
        ValueKind kind;
    } cases[] = {
        {QMetaType::Int, ValueKind::Integer},        {QMetaType::UInt, ValueKind::Integer},
        {QMetaType::Long, ValueKind::Integer},       {QMetaType::ULong, ValueKind::Integer},
        {QMetaType::LongLong, ValueKind::Integer},   {QMetaType::ULongLong, ValueKind::Integer},
        {QMetaType::Short, ValueKind::Integer},      {QMetaType::UShort, ValueKind::Integer},
        {QMetaType::Char, ValueKind::Integer},       {QMetaType::SChar, ValueKind::Integer},
        {QMetaType::UChar, ValueKind::Integer},      {QMetaType::Double, ValueKind::Decimal},
        {QMetaType::Float, ValueKind::Decimal},      {QMetaType::QDate, ValueKind::Date},
        {QMetaType::QDateTime, ValueKind::DateTime}, {QMetaType::QString, ValueKind::Text},
        {QMetaType::QByteArray, ValueKind::Text},    {QMetaType::Bool, ValueKind::Text},
        {QMetaType::QTime, ValueKind::Text},         {QMetaType::UnknownType, ValueKind::Text},
    };
    for (const auto& c : cases)
        QTest::newRow(QMetaType(c.type).name() ? QMetaType(c.type).name() : "unknown")
            << int(c.type) << c.kind;
}

void TstValueKind::kindOfType() {
    QFETCH(int, type);
    QFETCH(ValueKind, kind);
    QCOMPARE(valueKindOf(QMetaType(type)), kind);
}

// A TINYINT comes as a character type: amounts and report numbers read its number, not a
// character of that code.
void TstValueKind::smallIntegersReadAsNumbers() {
    const QVariant values[] = {QVariant::fromValue(char(5)), QVariant::fromValue<signed char>(-3),
                               QVariant::fromValue<uchar>(200), QVariant::fromValue<ushort>(7)};
    const qint64 expected[] = {5, -3, 200, 7};
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(Money::fromVariant(values[i]), Money::fromWhole(expected[i]));
        const std::optional<CzechFormat::Decimal> d = CzechFormat::Decimal::fromVariant(values[i]);
        QVERIFY(d.has_value());
        QCOMPARE(d->units, expected[i]);
        QCOMPARE(d->scale, 0);
    }
}

// The types QMYSQL reports for the column types of the schema.
void TstValueKind::columnsOfTheDriver() {
    TestDb t(u"valuekind"_s, false);
    QSqlQuery q(t.connection());
    QVERIFY(q.exec(u"CREATE TABLE kinds (i INT, t TINYINT, u TINYINT UNSIGNED, d DECIMAL(12,4), dt DATE, "
                   "ts DATETIME, s VARCHAR(10))"_s));
    QVERIFY(
        q.exec(u"INSERT INTO kinds VALUES (5, -3, 200, 2.5, '2027-01-04', '2027-01-04 10:00:00', 'x')"_s));
    QVERIFY(q.exec(u"SELECT i, t, u, d, dt, ts, s FROM kinds"_s));
    QVERIFY(q.next());
    const QSqlRecord r = q.record();
    const ValueKind kinds[] = {ValueKind::Integer, ValueKind::Integer, ValueKind::Integer,
                               ValueKind::Decimal, ValueKind::Date,    ValueKind::DateTime,
                               ValueKind::Text};
    for (int i = 0; i < r.count(); ++i)
        QCOMPARE(valueKindOf(r.field(i).metaType()), kinds[i]);
    QCOMPARE(Money::fromVariant(q.value(3)), Money::parse(u"2.5"_s));
    QCOMPARE(Money::fromVariant(q.value(1)), Money::fromWhole(-3));
    QCOMPARE(Money::fromVariant(q.value(2)), Money::fromWhole(200));
}

QTEST_GUILESS_MAIN(TstValueKind)
#include "tst_valuekind.moc"
