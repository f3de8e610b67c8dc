#include "common/RowCondition.h"
#include "support/TestDb.h"

#include <QSqlQuery>
#include <QTest>

using Op = RowCondition::Op;

namespace {

const QStringList objColumns{"id", "rok", "datum", "CISLOC", "CISLOFAKT", "zisk", "provize", "zapsano"};
const QStringList faktColumns{"id", "CFAKT", "VYSTAVENI", "ZAOK", "UHRADA", "MENA"};
const QStringList priFaktColumns{"id", "CFAKT", "DATUM", "NCSD", "UHRADA", "MENA"};

QStringList columnsOf(const QString& table) {
    if (table == u"fakt")
        return faktColumns;
    if (table == u"pri_fakt")
        return priFaktColumns;
    return objColumns;
}

} // namespace

class TestRowCondition : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void acceptedForms_data();
    void acceptedForms();
    void normalisedForms_data();
    void normalisedForms();
    void refused_data();
    void refused();
    void emptyCondition();
    void orderListBuild();
    void selectionGroupBuild();
    void builderRefusesBadColumns();
    void runsOnServer();
};

// The forms the list windows write: accepted, rendered back identically, and run with bound values.
void TestRowCondition::acceptedForms_data() {
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QVariantList>("binds");

    QTest::newRow("year") << "obj"
                          << " where rok=2021"
                          << " WHERE `rok` = ?" << QVariantList{2021LL};
    QTest::newRow("day") << "obj"
                         << " where rok=2021 and datum='2021-03-23'"
                         << " WHERE `rok` = ? AND `datum` = ?" << QVariantList{2021LL, "2021-03-23"};
    QTest::newRow("month and grid filter")
        << "obj"
        << " where rok=2021 and MONTH(datum)=3 and CISLOFAKT = 'O''Brien' AND zisk >= '1 234,50'"
        << " WHERE `rok` = ? AND MONTH(`datum`) = ? AND `CISLOFAKT` = ? AND `zisk` >= ?"
        << QVariantList{2021LL, 3LL, "O'Brien", "1 234,50"};
    QTest::newRow("all operators")
        << "obj"
        << " where rok<>1 and rok<2 and rok>3 and rok<=4 and rok>=-5 and rok=6"
        << " WHERE `rok` <> ? AND `rok` < ? AND `rok` > ? AND `rok` <= ? AND `rok` >= ? AND `rok` = ?"
        << QVariantList{1LL, 2LL, 3LL, 4LL, -5LL, 6LL};
    QTest::newRow("date-time") << "obj"
                               << " where rok=2021 and zapsano = '2021-03-23 10:11:12'"
                               << " WHERE `rok` = ? AND `zapsano` = ?"
                               << QVariantList{2021LL, "2021-03-23 10:11:12"};
    // SQL inside a literal stays a value.
    QTest::newRow("injection inside literal")
        << "obj"
        << " where CISLOFAKT='x'' or 1=1 -- ;' AND id = 5"
        << " WHERE `CISLOFAKT` = ? AND `id` = ?" << QVariantList{"x' or 1=1 -- ;", 5LL};
    QTest::newRow("backslash is literal")
        << "obj"
        << " where CISLOFAKT='a\\' and id=1"
        << " WHERE `CISLOFAKT` = ? AND `id` = ?" << QVariantList{"a\\", 1LL};
    QTest::newRow("double quotes") << "fakt"
                                   << " where MENA=\"EU\"\"R\" and CFAKT=\"it's\""
                                   << " WHERE `MENA` = ? AND `CFAKT` = ?" << QVariantList{"EU\"R", "it's"};
    QTest::newRow("issued unpaid, dates, marked rows")
        << "fakt"
        << " where true and UHRADA<>ZAOK and VYSTAVENI>='2024-01-01' and VYSTAVENI<='2024-12-31'"
           " AND (cfakt=9 or CFAKT='230100223' or CFAKT='230100224')"
        << " WHERE TRUE AND `UHRADA` <> `ZAOK` AND `VYSTAVENI` >= ? AND `VYSTAVENI` <= ?"
           " AND (`CFAKT` = ? OR `CFAKT` = ? OR `CFAKT` = ?)"
        << QVariantList{"2024-01-01", "2024-12-31", 9LL, "230100223", "230100224"};
    QTest::newRow("received marked rows")
        << "pri_fakt"
        << " where true AND (id=0 or id='17' or id='18')"
        << " WHERE TRUE AND (`id` = ? OR `id` = ? OR `id` = ?)" << QVariantList{0LL, "17", "18"};
    QTest::newRow("group alone") << "pri_fakt"
                                 << " where (id=0 or id='17')"
                                 << " WHERE (`id` = ? OR `id` = ?)" << QVariantList{0LL, "17"};
    // The grid filter's "obsahuje": % and _ of the value behind a backslash, sent with "!" as the
    // escape character (and a "!" of the value doubled).
    QTest::newRow("like, escaped wildcards")
        << "obj"
        << " where rok=2021 and CISLOFAKT LIKE '%50\\%\\_a!b\\\\%'"
        << " WHERE `rok` = ? AND LOWER(`CISLOFAKT`) LIKE LOWER(?) ESCAPE '!'"
        << QVariantList{2021LL, "%50!%!_a!!b\\%"};
    QTest::newRow("empty literal") << "obj"
                                   << " where CISLOFAKT=''"
                                   << " WHERE `CISLOFAKT` = ?" << QVariantList{""};
}

void TestRowCondition::acceptedForms() {
    QFETCH(QString, table);
    QFETCH(QString, text);
    QFETCH(QString, sql);
    QFETCH(QVariantList, binds);

    const auto cond = RowCondition::parse(text, columnsOf(table));
    QVERIFY2(cond, qPrintable(cond.error()));
    QCOMPARE(cond->text(), text);
    QCOMPARE(cond->whereSql(), sql);
    QCOMPARE(cond->binds(), binds);
    for (const QVariant& v : cond->binds())
        QVERIFY(v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::QString);
    // Rendering the parse result again gives the same condition.
    QCOMPARE(RowCondition::parse(cond->text(), columnsOf(table))->whereSql(), sql);
}

// Accepted texts that are not in the written form come back in it.
void TestRowCondition::normalisedForms_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("rendered");
    QTest::addColumn<QString>("sql");

    QTest::newRow("no leading blank, upper WHERE") << "WHERE rok=2021"
                                                   << " where rok=2021"
                                                   << " WHERE `rok` = ?";
    QTest::newRow("extra blanks") << "   where  rok=2021   and\tid  =  1 "
                                  << " where rok=2021 and id = 1"
                                  << " WHERE `rok` = ? AND `id` = ?";
    // The text keeps the spelling; the SQL uses the table's.
    QTest::newRow("column case") << " where ROK=1 and Month(DATUM)=2"
                                 << " where ROK=1 and MONTH(DATUM)=2"
                                 << " WHERE `rok` = ? AND MONTH(`datum`) = ?";
    QTest::newRow("TRUE") << " where TRUE"
                          << " where true"
                          << " WHERE TRUE";
}

void TestRowCondition::normalisedForms() {
    QFETCH(QString, text);
    QFETCH(QString, rendered);
    QFETCH(QString, sql);

    const auto cond = RowCondition::parse(text, objColumns);
    QVERIFY2(cond, qPrintable(cond.error()));
    QCOMPARE(cond->text(), rendered);
    QCOMPARE(cond->whereSql(), sql);
}

void TestRowCondition::refused_data() {
    QTest::addColumn<QString>("text");

    // Breaking out of a literal
    QTest::newRow("quote closes literal, OR") << " where CISLOFAKT='a' or '1'='1'";
    QTest::newRow("quote closes literal, unbalanced") << " where CISLOFAKT='a'' or 1=1";
    QTest::newRow("unbalanced double quote") << " where CISLOFAKT=\"a";
    // Comments and statement separators
    QTest::newRow("dash comment") << " where rok=2021 -- x";
    QTest::newRow("dash comment, no blank") << " where rok=2021--x";
    QTest::newRow("hash comment") << " where rok=2021 # x";
    QTest::newRow("block comment") << " where rok=2021 /* x */";
    QTest::newRow("semicolon") << " where rok=2021; drop table obj";
    // Queries and functions
    QTest::newRow("subquery on the right") << " where id=(select id from obj)";
    QTest::newRow("IN subquery") << " where rok in (select rok from obj)";
    QTest::newRow("UNION") << " where rok=2021 union select * from obj";
    QTest::newRow("function left") << " where SLEEP(5)=0";
    QTest::newRow("function right") << " where rok=SLEEP(5)";
    QTest::newRow("other date function") << " where YEAR(datum)=2021";
    QTest::newRow("MONTH of unknown column") << " where MONTH(nosuch)=1";
    QTest::newRow("MONTH unclosed") << " where MONTH(datum=1";
    // Columns
    QTest::newRow("unknown column") << " where nosuch=1";
    QTest::newRow("unknown column on the right") << " where rok=nosuch";
    QTest::newRow("backticks") << " where `rok`=1";
    QTest::newRow("qualified column") << " where obj.rok=1";
    // Joins
    QTest::newRow("OR outside group") << " where rok=1 or rok=2";
    QTest::newRow("NOT") << " where rok=1 and not rok=2";
    QTest::newRow("two terms without join") << " where rok=1 id=2";
    QTest::newRow("number glued to join") << " where rok=2021and id=1";
    QTest::newRow("dangling join") << " where rok=1 and";
    QTest::newRow("join first") << " where and rok=1";
    QTest::newRow("where alone") << " where ";
    QTest::newRow("no where") << "rok=2021";
    // Operators and values
    QTest::newRow("==") << " where rok==1";
    QTest::newRow("!=") << " where rok!=1";
    QTest::newRow("<=>") << " where rok<=>1";
    QTest::newRow("IS NULL") << " where rok is null";
    QTest::newRow("LIKE a number") << " where CISLOFAKT like 5";
    QTest::newRow("LIKE a column") << " where CISLOFAKT like CISLOC";
    QTest::newRow("LIKE in the group") << " where true AND (id=0 or id like '1%')";
    QTest::newRow("no operator") << " where rok";
    QTest::newRow("no value") << " where rok=";
    QTest::newRow("decimal") << " where rok=1.5";
    QTest::newRow("hex") << " where rok=0x10";
    QTest::newRow("exponent") << " where rok=1e3";
    QTest::newRow("out of range") << " where rok=99999999999999999999";
    QTest::newRow("charset prefix") << " where CISLOFAKT=N'1'";
    QTest::newRow("hex literal") << " where CISLOFAKT=x'41'";
    QTest::newRow("user variable") << " where rok=@a";
    QTest::newRow("placeholder") << " where rok=?";
    QTest::newRow("backslash outside literal") << " where rok=1 \\";
    QTest::newRow("parenthesised term") << " where (rok=1) and id=2";
    // The selection group
    QTest::newRow("group on two columns") << " where true AND (CFAKT=9 or id='1')";
    QTest::newRow("group not last") << " where true AND (CFAKT=9 or CFAKT='1') AND rok=1";
    QTest::newRow("two groups") << " where true AND (CFAKT=9 or CFAKT='1') AND (CFAKT=9 or CFAKT='2')";
    QTest::newRow("group with <") << " where true AND (CFAKT<9)";
    QTest::newRow("group with and") << " where true AND (CFAKT=9 and CFAKT='1')";
    QTest::newRow("group nested") << " where true AND ((CFAKT=9))";
    QTest::newRow("group unclosed") << " where true AND (CFAKT=9 or CFAKT='1'";
    QTest::newRow("group empty") << " where true AND ()";
    QTest::newRow("group column value") << " where true AND (CFAKT=9 or CFAKT=id)";
    QTest::newRow("group dangling or") << " where true AND (CFAKT=9 or)";
}

void TestRowCondition::refused() {
    QFETCH(QString, text);
    QStringList columns = objColumns;
    columns << "CFAKT";
    const auto refused = RowCondition::parse(text, columns);
    QVERIFY(!refused);
    QVERIFY(!refused.error().isEmpty());
}

void TestRowCondition::emptyCondition() {
    for (const QString& text : {QString(), QStringLiteral("   ")}) {
        const auto cond = RowCondition::parse(text, objColumns);
        QVERIFY(cond);
        QVERIFY(cond->isEmpty());
        QCOMPARE(cond->text(), QString());
        QCOMPARE(cond->whereSql(), QString());
        QCOMPARE(cond->termsSql(), QString());
        QVERIFY(cond->binds().isEmpty());
        QVERIFY(RowCondition::parseTerms(text, objColumns)->isEmpty());
    }
}

// The order list: year, day, month, then the grid filter kept as its own text and joined in.
void TestRowCondition::orderListBuild() {
    RowCondition filter;
    filter.setSpacedOperators(true);
    QVERIFY(filter.addText("CISLOFAKT", Op::Eq, "O'Brien"));
    QVERIFY(filter.addInteger("id", Op::Ge, 5, true));
    QVERIFY(filter.addDateTime("zapsano", Op::Lt, QDateTime(QDate(2021, 3, 23), QTime(9, 5, 7)), true));
    const QString filtrSQL1 = filter.termsText();
    QCOMPARE(filtrSQL1, " and CISLOFAKT = 'O''Brien' AND id >= 5 AND zapsano < '2021-03-23 09:05:07'");

    // The fragment read back from the history file gives the same terms.
    const auto fragment = RowCondition::parseTerms(filtrSQL1, objColumns);
    QVERIFY2(fragment, qPrintable(fragment.error()));
    QCOMPARE(fragment->termsText(), filtrSQL1);
    QVERIFY(!RowCondition::parseTerms(" where rok=1", objColumns));
    QVERIFY(!RowCondition::parseTerms(" CISLOFAKT='1'", objColumns));

    RowCondition cond;
    QVERIFY(cond.addInteger("rok", Op::Eq, 2021));
    QVERIFY(cond.addDate("datum", Op::Eq, QDate(2021, 3, 23)));
    QVERIFY(cond.addMonth("datum", Op::Eq, 3));
    cond.append(*fragment);
    const QString filtrTXT = " where rok=2021 and datum='2021-03-23' and MONTH(datum)=3" + filtrSQL1;
    QCOMPARE(cond.text(), filtrTXT);
    QCOMPARE(cond.whereSql(), " WHERE `rok` = ? AND `datum` = ? AND MONTH(`datum`) = ? AND `CISLOFAKT` = ?"
                              " AND `id` >= ? AND `zapsano` < ?");
    QCOMPARE(cond.binds(), (QVariantList{2021LL, "2021-03-23", 3LL, "O'Brien", 5LL, "2021-03-23 09:05:07"}));
    QCOMPARE(RowCondition::parse(filtrTXT, objColumns)->text(), filtrTXT);

    // Only the filter: the first join is dropped after "where".
    QCOMPARE(fragment->text(),
             " where CISLOFAKT = 'O''Brien' AND id >= 5 AND zapsano < '2021-03-23 09:05:07'");
}

void TestRowCondition::selectionGroupBuild() {
    RowCondition cond;
    QVERIFY(cond.addTrue());
    QVERIFY(cond.addColumn("UHRADA", Op::Ne, "ZAOK"));

    QVERIFY(cond.setSelection("cfakt", "9", "CFAKT", {"230100223", "23'01"}));
    const QString text = " where true and UHRADA<>ZAOK AND (cfakt=9 or CFAKT='230100223' or CFAKT='23''01')";
    QCOMPARE(cond.text(), text);
    QCOMPARE(cond.whereSql(),
             " WHERE TRUE AND `UHRADA` <> `ZAOK` AND (`cfakt` = ? OR `CFAKT` = ? OR `CFAKT` = ?)");
    QCOMPARE(cond.binds(), (QVariantList{9LL, "230100223", "23'01"}));
    const auto parsed = RowCondition::parse(text, faktColumns);
    QVERIFY(parsed);
    QCOMPARE(parsed->text(), text);
    QCOMPARE(parsed->binds(), cond.binds());

    // No marked rows: no group at all.
    QVERIFY(cond.setSelection("cfakt", "9", "CFAKT", {}));
    QCOMPARE(cond.text(), " where true and UHRADA<>ZAOK");

    // The group tests one key column only.
    QVERIFY(!cond.setSelection("id", "0", "CFAKT", {"1"}));
    QVERIFY(!cond.selection());

    // A group alone renders after "where" without a join.
    RowCondition marked;
    QVERIFY(marked.setSelection("id", "0", "id", {"17"}));
    QCOMPARE(marked.text(), " where (id=0 or id='17')");
    QCOMPARE(marked.termsText(), " AND (id=0 or id='17')");
}

void TestRowCondition::builderRefusesBadColumns() {
    RowCondition cond;
    QVERIFY(!cond.addText("rok; drop table obj", Op::Eq, "1"));
    QVERIFY(!cond.addInteger("`rok`", Op::Eq, 1));
    QVERIFY(!cond.addColumn("rok", Op::Eq, "(select 1)"));
    QVERIFY(!cond.addMonth("", Op::Eq, 1));
    QVERIFY(!cond.addDate("datum", Op::Eq, QDate()));
    QVERIFY(!cond.setSelection("id) or (1", "0", "id", {"1"}));
    QVERIFY(cond.isEmpty());
}

// The SQL and its binds select the intended rows on a real server: MONTH(), TRUE, the key group
// whose opening test matches no row, and a literal that would break out if it were spliced in.
void TestRowCondition::runsOnServer() {
    TestDb tdb(QStringLiteral("rowcondition"), false);
    tdb.execSql(QStringLiteral(
        "CREATE TABLE fakt (id INT PRIMARY KEY, CFAKT VARCHAR(10), VYSTAVENI DATE, ZAOK DECIMAL(12,2),"
        " UHRADA DECIMAL(12,2), MENA CHAR(3));"
        "INSERT INTO fakt VALUES (1,'230100223','2023-03-23',100,100,'CZK'),"
        " (2,'230100224','2023-04-02',100,0,'CZK'), (3,'O''Brien','2023-04-05',50,0,'EUR'),"
        " (4,'240100001','2023-04-06',1,1,'CZK');"
        "CREATE TABLE vzor (id INT PRIMARY KEY, T VARCHAR(10));"
        "INSERT INTO vzor VALUES (5,'5%_x!'), (6,'5a_x!'), (7,'5%bx!'), (8,'5\\\\x'), (9,'Žďár GmbH');"));
    const QStringList columns{"id", "CFAKT", "VYSTAVENI", "ZAOK", "UHRADA", "MENA"};

    const auto ids = [&](const QString& text, const QString& table = QStringLiteral("fakt")) -> QString {
        const auto cond = RowCondition::parse(text, table == u"fakt" ? columns : QStringList{"id", "T"});
        if (!cond)
            return QStringLiteral("refused: ") + cond.error();
        QSqlQuery q = tdb.db().exec(QStringLiteral("SELECT id FROM ") + table + cond->whereSql() +
                                        QStringLiteral(" ORDER BY id"),
                                    cond->binds());
        QStringList found;
        while (q.next())
            found << q.value(0).toString();
        return found.join(u',');
    };

    QCOMPARE(ids(QString()), QStringLiteral("1,2,3,4"));
    QCOMPARE(ids(" where true and UHRADA<>ZAOK"), QStringLiteral("2,3"));
    QCOMPARE(ids(" where MONTH(VYSTAVENI)=4 and VYSTAVENI <= '2023-04-05'"), QStringLiteral("2,3"));
    QCOMPARE(ids(" where CFAKT='O''Brien'"), QStringLiteral("3"));
    QCOMPARE(ids(" where CFAKT='x'' or ''1''=''1'"), QString());
    QCOMPARE(ids(" where true AND (cfakt=9 or CFAKT='230100223' or CFAKT='O''Brien')"),
             QStringLiteral("1,3"));
    QCOMPARE(ids(" where true AND (id=0 or id='2')"), QStringLiteral("2"));
    // Wildcards of the value stay characters; "!" and a backslash too.
    const QString vzor = QStringLiteral("vzor");
    QCOMPARE(ids(" where T LIKE '%\\%\\_%'", vzor), QStringLiteral("5"));
    QCOMPARE(ids(" where T LIKE '5_\\_x%'", vzor), QStringLiteral("5,6"));
    QCOMPARE(ids(" where T LIKE '%x!%'", vzor), QStringLiteral("5,6,7"));
    QCOMPARE(ids(" where T LIKE '%\\\\x'", vzor), QStringLiteral("8"));
    // Letter case does not matter, Czech letters included.
    QCOMPARE(ids(" where T LIKE '%gmbh'", vzor), QStringLiteral("9"));
    QCOMPARE(ids(" where T LIKE 'ŽĎÁR%'", vzor), QStringLiteral("9"));
    QCOMPARE(ids(" where CFAKT like '2301%' and ZAOK >= 100"), QStringLiteral("1,2"));
}

QTEST_GUILESS_MAIN(TestRowCondition)
#include "tst_rowcondition.moc"
