// The database helper against a real server: Czech error texts, recovery after an outage, the
// retry of transactions that lose to a concurrent one, values Windows-1250 cannot hold, and
// statements read row by row.
#include "InThreads.h"
#include "TestDb.h"

#include "common/RowCondition.h"

#include <QDate>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTest>

#include <atomic>
#include <latch>

namespace {

// A connection failure starts with this sentence; its reason may follow before the server's text.
const QString kConnect = QStringLiteral("Nelze se připojit k databázovému serveru.");
const QString kLost = QStringLiteral("Spojení s databází bylo přerušeno.\r");

// A port on which nothing listens.
int closedPort() {
    QTcpServer s;
    s.listen(QHostAddress::LocalHost);
    return s.serverPort();
}

DbError errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const DbError& e) {
        return e;
    }
    return DbError(QStringLiteral("(no error)"));
}

void killConnection(TestDb& t, Db& victim) {
    const qlonglong id = victim.scalar(QStringLiteral("SELECT CONNECTION_ID()")).toLongLong();
    t.db().exec(QStringLiteral("KILL CONNECTION ") + QString::number(id));
}

} // namespace

class TstDb : public QObject {
    Q_OBJECT
    TestDb t{QStringLiteral("db")};

private Q_SLOTS:
    // The user reads a Czech sentence first, then the server's own text with its code.
    void errorsInCzech() {
        ConnectionSettings s = t.settings();
        s.port = QString::number(closedPort());
        DbError e = errorOf([&] { Db::open(s, QStringLiteral("closed")); });
        QCOMPARE(e.kind(), DbError::Kind::Connect);
        QVERIFY2(e.text().startsWith(kConnect), qPrintable(e.text()));
        QVERIFY2(e.text().size() > kConnect.size() + 5, qPrintable(e.text()));
        QVERIFY(!e.text().contains(u'\n'));

        s = t.settings();
        s.password += QStringLiteral("x");
        e = errorOf([&] { Db::open(s, QStringLiteral("badpassword")); });
        QVERIFY2(e.text().startsWith(kConnect) && e.text().contains(QStringLiteral("(1045)")),
                 qPrintable(e.text()));
        QVERIFY2(
            e.text().contains(QStringLiteral("Server odmítl přihlášení: zkontrolujte uživatele a heslo v "
                                             "dorva.ini (sekce LogON).\r")),
            qPrintable(e.text()));

        e = errorOf([&] { t.db().exec(QStringLiteral("SELEC 1")); });
        QCOMPARE(e.kind(), DbError::Kind::Other);
        QCOMPARE(e.code(), 1064);
        QVERIFY2(e.text().startsWith(DbError::sentence(DbError::Kind::Other) + u'\r'), qPrintable(e.text()));
        QVERIFY2(e.text().endsWith(QStringLiteral("(1064)")), qPrintable(e.text()));
        QVERIFY(!DbError::sentence(DbError::Kind::Other).isEmpty());
        QSqlDatabase::removeDatabase(QStringLiteral("closed"));
        QSqlDatabase::removeDatabase(QStringLiteral("badpassword"));
    }

    // The common refusals of the server in a Czech sentence of their own, the server's text kept
    // below it.
    void commonServerErrorsInCzech_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("sentence");
        QTest::newRow("too long") << "INSERT INTO cz_child (id, parent, name) VALUES (1, 1, 'abcdefg')"
                                  << 1406
                                  << "Text je delší, než kolik pole name v databázi pojme; zkraťte ho.";
        QTest::newRow("duplicate")
            << "INSERT INTO cz_parent (id) VALUES (1)" << 1062
            << "Záznam s hodnotou „1“ už v databázi je; tato hodnota se nesmí opakovat.";
        QTest::newRow("no parent") << "INSERT INTO cz_child (id, parent, name) VALUES (2, 9, 'a')" << 1452
                                   << "Záznam odkazuje na údaj, který v databázi není.";
        QTest::newRow("referenced") << "DELETE FROM cz_parent WHERE id = 1" << 1451
                                    << "Záznam nelze smazat ani změnit: odkazují na něj jiné záznamy.";
        QTest::newRow("null") << "INSERT INTO cz_child (id, parent, name) VALUES (3, 1, NULL)" << 1048
                              << "Pole name musí být vyplněno.";
        QTest::newRow("out of range") << "INSERT INTO cz_parent (id, small) VALUES (5, 1000)" << 1264
                                      << "Číslo je mimo rozsah pole small.";
        QTest::newRow("missing table")
            << "SELECT * FROM tmpZZvyp" << 1146 << "Tabulka tmpZZvyp v databázi chybí.";
        QTest::newRow("missing column")
            << "SELECT CISLOZ FROM cz_parent" << 1054
            << "Sloupec CISLOZ v databázi chybí; databáze neodpovídá této verzi programu.";
    }
    void commonServerErrorsInCzech() {
        QFETCH(QString, sql);
        QFETCH(int, code);
        QFETCH(QString, sentence);
        t.db().exec(QStringLiteral("CREATE TABLE IF NOT EXISTS cz_parent (id INT PRIMARY KEY, small TINYINT) "
                                   "ENGINE=InnoDB"));
        t.db().exec(
            QStringLiteral("CREATE TABLE IF NOT EXISTS cz_child (id INT PRIMARY KEY, parent INT NOT NULL, "
                           "name VARCHAR(5) NOT NULL, FOREIGN KEY (parent) REFERENCES cz_parent (id)) "
                           "ENGINE=InnoDB"));
        t.db().exec(QStringLiteral("INSERT IGNORE INTO cz_parent (id) VALUES (1)"));
        t.db().exec(QStringLiteral("INSERT IGNORE INTO cz_child (id, parent, name) VALUES (10, 1, 'x')"));
        const DbError e = errorOf([&] { t.db().exec(sql); });
        QCOMPARE(e.code(), code);
        QCOMPARE(e.kind(), DbError::Kind::Other);
        QCOMPARE(e.text(), sentence + u'\r' + e.serverText());
        QVERIFY(e.serverText().endsWith(QStringLiteral("(%1)").arg(code)));
    }

    // A broken connection is reported once as such; the next statement reconnects by itself.
    void reconnectsAfterAnOutage() {
        {
            Db db(t.newConnection(QStringLiteral("victim")));
            db.exec(QStringLiteral("SET @x = 5"));
            killConnection(t, db);
            const DbError e = errorOf([&] { db.exec(QStringLiteral("SELECT 1")); });
            QCOMPARE(e.kind(), DbError::Kind::Lost);
            QVERIFY2(e.text().startsWith(kLost), qPrintable(e.text()));
            QVERIFY(db.connectionLost());
            QCOMPARE(db.scalar(QStringLiteral("SELECT 2")).toInt(), 2);
            QVERIFY(!db.connectionLost());
            QVERIFY(db.scalar(QStringLiteral("SELECT @x")).isNull()); // a fresh session
            // The same for a prepared statement.
            killConnection(t, db);
            QCOMPARE(errorOf([&] { db.exec(QStringLiteral("SELECT ?"), {1}); }).kind(), DbError::Kind::Lost);
            QCOMPARE(db.scalar(QStringLiteral("SELECT ? + 1"), {1}).toInt(), 2);

            // Inside a transaction the rest of it is never run on a new connection.
            t.db().exec(QStringLiteral("CREATE TABLE IF NOT EXISTS t_reconnect (v INT)"));
            {
                Db::Transaction tr(db);
                db.exec(QStringLiteral("INSERT INTO t_reconnect VALUES (1)"));
                killConnection(t, db);
                QCOMPARE(
                    errorOf([&] { db.exec(QStringLiteral("INSERT INTO t_reconnect VALUES (2)")); }).kind(),
                    DbError::Kind::Lost);
                QCOMPARE(
                    errorOf([&] { db.exec(QStringLiteral("INSERT INTO t_reconnect VALUES (3)")); }).kind(),
                    DbError::Kind::Lost);
            }
            QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM t_reconnect")).toInt(), 0);
            db.connection().close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("victim"));

        // Started while the server could not be reached: the first action once it can be opens it.
        {
            ConnectionSettings s = t.settings();
            const int port = s.portNumber();
            s.port = QString::number(closedPort());
            Db db(Db::configure(s, QStringLiteral("later")));
            const DbError e = errorOf([&] { db.exec(QStringLiteral("SELECT 1")); });
            QVERIFY2(e.text().startsWith(kConnect), qPrintable(e.text()));
            db.connection().setPort(port); // the server is back
            QCOMPARE(db.scalar(QStringLiteral("SELECT 3")).toInt(), 3);
            db.connection().close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("later"));
    }

    // Several hosts (the nodes of a cluster): the first that answers is taken, a lost connection
    // moves to the next host and round the list, and each move is told once.
    void failsOverToTheNextHost() {
        {
            ConnectionSettings s = t.settings();
            // 127.0.0.2 answers nothing on the server's port; 127.1 is the server under another name,
            // here with its port written beside it.
            const QString other = QStringLiteral("127.1:") + s.port;
            s.host = QStringLiteral(" 127.0.0.2 , 127.0.0.1,") + other;
            QCOMPARE(s.hosts(), (QStringList{"127.0.0.2", "127.0.0.1", other}));
            s.port = QString::number(closedPort()); // each host below names the server's port itself
            s.host = QStringLiteral("127.0.0.2:") + t.settings().port + QStringLiteral(",127.0.0.1:") +
                     t.settings().port + u',' + other;
            Db db(Db::open(s, QStringLiteral("nodes")));
            QCOMPARE(db.connection().hostName(), QStringLiteral("127.0.0.1"));
            QCOMPARE(db.hostCount(), 3);
            QStringList told;
            db.onHostChanged([&](const QString& h) { told.append(h); });

            // A write that meets the broken connection fails (whether it got in is for its write
            // key to tell); the next statement runs on the next host.
            t.db().exec(QStringLiteral("CREATE TABLE IF NOT EXISTS t_nodes (v INT)"));
            killConnection(t, db);
            QCOMPARE(errorOf([&] { db.exec(QStringLiteral("INSERT INTO t_nodes VALUES (1)")); }).kind(),
                     DbError::Kind::Lost);
            QCOMPARE(db.scalar(QStringLiteral("SELECT 2")).toInt(), 2);
            QCOMPARE(db.connection().hostName(), QStringLiteral("127.1"));
            QCOMPARE(db.connection().port(), t.settings().portNumber());
            // A plain read is simply sent again there: from the last host round to the first, which
            // does not answer, and on to the second. One using the lost session's variables is not.
            killConnection(t, db);
            QCOMPARE(db.scalar(QStringLiteral("SELECT 3")).toInt(), 3);
            QCOMPARE(db.connection().hostName(), QStringLiteral("127.0.0.1"));
            QCOMPARE(told, (QStringList{other, QStringLiteral("127.0.0.1:") + t.settings().port}));
            db.exec(QStringLiteral("SET @mark = 7"));
            killConnection(t, db);
            QCOMPARE(errorOf([&] { db.exec(QStringLiteral("SELECT @mark")); }).kind(), DbError::Kind::Lost);
            QVERIFY(db.scalar(QStringLiteral("SELECT @mark")).isNull());
            QCOMPARE(told.size(), 3);

            // Inside a transaction nothing moves: the transaction is lost as a whole.
            {
                Db::Transaction tr(db);
                killConnection(t, db);
                QCOMPARE(errorOf([&] { db.exec(QStringLiteral("SELECT 1")); }).kind(), DbError::Kind::Lost);
                QCOMPARE(errorOf([&] { db.exec(QStringLiteral("SELECT 1")); }).kind(), DbError::Kind::Lost);
            }
            QCOMPARE(told.size(), 3);
            db.connection().close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("nodes"));

        // No host answers: the last failure is reported as a connection failure.
        ConnectionSettings s = t.settings();
        s.host = QStringLiteral("127.0.0.2,127.0.0.3");
        const DbError e = errorOf([&] { Db::open(s, QStringLiteral("none")); });
        QVERIFY2(e.text().startsWith(kConnect), qPrintable(e.text()));
        QSqlDatabase::removeDatabase(QStringLiteral("none"));
    }

    // Two transactions that lock two rows in opposite order deadlock on their first run; each
    // wrapped in retryOnConflict, both end written.
    void retriesTransactionsThatLose() {
        t.db().exec(QStringLiteral("CREATE TABLE t_pair (id INT PRIMARY KEY, v INT) ENGINE=InnoDB"));
        t.db().exec(QStringLiteral("INSERT INTO t_pair VALUES (1, 0), (2, 0)"));
        std::latch bothLocked(2);
        std::atomic<int> runs{0};
        const QStringList errors = inThreads(t, 2, [&](Db& db, int i) {
            bool first = true;
            retryOnConflict(db, [&] {
                ++runs;
                Db::Transaction tr(db);
                db.exec(QStringLiteral("UPDATE t_pair SET v = v + 1 WHERE id = ?"), {i + 1});
                if (first) {
                    first = false;
                    bothLocked.arrive_and_wait();
                }
                db.exec(QStringLiteral("UPDATE t_pair SET v = v + 1 WHERE id = ?"), {2 - i});
                tr.commit();
            });
        });
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'\n')));
        QCOMPARE(runs.load(), 3);
        QCOMPARE(t.db().scalar(QStringLiteral("SELECT SUM(v) FROM t_pair")).toInt(), 4);
    }

    // What is retried and what is not.
    void retryContract() {
        const DbError conflict(DbError::Kind::Conflict, QStringLiteral("Deadlock found (1213)"), 1213);
        int calls = 0;
        QCOMPARE(retryOnConflict(t.db(),
                                 [&] {
                                     if (++calls < 3)
                                         throw conflict;
                                     return 42;
                                 }),
                 42);
        QCOMPARE(calls, 3);

        calls = 0;
        DbError e = errorOf([&] {
            retryOnConflict(t.db(), [&] {
                ++calls;
                throw conflict;
            });
        });
        QVERIFY(e.isConflict());
        QCOMPARE(calls, Db::kConflictAttempts);

        calls = 0;
        e = errorOf([&] {
            retryOnConflict(t.db(), [&] {
                ++calls;
                t.db().exec(QStringLiteral("SELEC 1"));
            });
        });
        QCOMPARE(e.code(), 1064);
        QCOMPARE(calls, 1);

        // Inside the caller's transaction the whole of it is gone: no retry of a part.
        calls = 0;
        {
            Db::Transaction outer(t.db());
            e = errorOf([&] {
                retryOnConflict(t.db(), [&] {
                    ++calls;
                    throw conflict;
                });
            });
        }
        QVERIFY(e.isConflict());
        QCOMPARE(calls, 1);
        QVERIFY(!t.db().inTransaction());
    }

    // A condition value the cp1250 columns cannot hold matches nothing (or, compared with "<>",
    // every row) instead of failing; values they can hold compare as before.
    void valuesOutsideWindows1250_data() {
        QTest::addColumn<QString>("condition");
        QTest::addColumn<int>("rows");
        QTest::newRow("ø") << QStringLiteral("where P_ADRESA='ø'") << 0;
        QTest::newRow("invalid UTF-8")
            << QStringLiteral("where P_ADRESA='") + QString::fromUtf8("\xff\xfeo") + QStringLiteral("'") << 0;
        QTest::newRow("Ø and text") << QStringLiteral("where P_ADRESA='Øresund' and P_ICO='1'") << 0;
        QTest::newRow("not ø") << QStringLiteral("where P_ADRESA<>'ø'") << 4;
        QTest::newRow("ž") << QStringLiteral("where P_ADRESA='Žatec'") << 1;
        QTest::newRow("o") << QStringLiteral("where P_ADRESA='o'") << 1;
        QTest::newRow("question mark") << QStringLiteral("where P_ADRESA='?'") << 1;
    }
    void valuesOutsideWindows1250() {
        QFETCH(QString, condition);
        QFETCH(int, rows);
        t.db().exec(QStringLiteral("DELETE FROM obj"));
        t.db().exec(QStringLiteral("INSERT INTO obj (CISLOC, P_ADRESA, P_ICO) VALUES ('1', 'o', '1'), "
                                   "('2', 'Žatec', '1'), ('3', '?', '1'), ('4', 'ö', '1')"));
        const auto c = RowCondition::parse(condition, {QStringLiteral("P_ADRESA"), QStringLiteral("P_ICO")});
        QVERIFY2(c, qPrintable(c.error()));
        QSqlQuery q = t.db().select(QStringLiteral("SELECT COUNT(*) FROM obj") + c->whereSql(), c->binds());
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), rows);
        // The same with the values written into a statement read row by row.
        int streamed = 0;
        StreamedQuery s(t.db(), QStringLiteral("SELECT CISLOC FROM obj") + c->whereSql(), c->binds());
        while (s.next())
            ++streamed;
        QCOMPARE(streamed, rows);
    }

    void valuesOutsideWindows1250InOtherStatements() {
        Db& db = t.db();
        // A "?" inside a quoted text is no placeholder.
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM obj WHERE P_ADRESA = '?' OR P_ADRESA LIKE ?"),
                           {QStringLiteral("ø%")})
                     .toInt(),
                 1);
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM obj WHERE P_ICO = ? AND P_ADRESA LIKE ?"),
                           {QStringLiteral("1"), QStringLiteral("%Ø%")})
                     .toInt(),
                 0);
        // Such a value can still never be stored.
        QVERIFY_THROWS_EXCEPTION(DbError,
                                 db.exec(QStringLiteral("INSERT INTO obj (CISLOC, P_ADRESA) VALUES (?, ?)"),
                                         {QStringLiteral("5"), QStringLiteral("ø")}));
    }

    // Columns by name: the column's own name or its alias in any letter case; a name the result
    // lacks or holds twice fails instead of reading an empty or a wrong value.
    void columnsByName() {
        Db& db = t.db();
        QSqlQuery q =
            db.exec(QStringLiteral("SELECT 1 AS id, 'x' AS Kod, 2 AS id2, 3 AS dvakrat, 4 AS DVAKRAT"));
        QVERIFY(q.next());
        const Columns col(q);
        QCOMPARE(col["id"], 0);
        QCOMPARE(col["KOD"], 1);
        QCOMPARE(col.value("kod").toString(), QStringLiteral("x"));
        QCOMPARE(col.value("ID2").toInt(), 2);
        QVERIFY_THROWS_EXCEPTION(DbError, col["i"]);
        QVERIFY_THROWS_EXCEPTION(DbError, col["dvakrat"]);
        QVERIFY(errorOf([&] { col.value("CENA"); }).text().contains(QStringLiteral("CENA")));
        // A statement read row by row finds its fields by the same rule.
        StreamedQuery streamed(db, QStringLiteral("SELECT 1 AS id, 'x' AS Kod, 3 AS dvakrat, 4 AS DVAKRAT"));
        QCOMPARE(streamed.column("ID"), 0);
        QCOMPARE(streamed.column("kod"), 1);
        QVERIFY_THROWS_EXCEPTION(DbError, streamed.column("i"));
        QVERIFY_THROWS_EXCEPTION(DbError, streamed.column("dvakrat"));
    }

    // A statement read row by row: the values written into it stand for themselves whatever they
    // hold; the server's texts as they are (NULL apart); a refusal in Czech; the connection
    // serves on once the query is gone, read to its end or not.
    void streamedRows() {
        Db& db = t.db();
        db.exec(QStringLiteral("DELETE FROM obj"));
        const QStringList texts{QStringLiteral("O'Neil"), QStringLiteral("a\\' OR '1'='1"),
                                QStringLiteral("\"Žluťoučký\"; -- ?"), QStringLiteral("")};
        for (int i = 0; i < texts.size(); ++i)
            db.exec(QStringLiteral("INSERT INTO obj (CISLOC, P_ADRESA, ZISK, DATUM) VALUES (?, ?, ?, ?)"),
                    {QString::number(i), texts[i], QStringLiteral("-1234.5"),
                     i ? QVariant(QDate(2024, 2, 29)) : QVariant()});
        for (int i = 0; i < texts.size(); ++i) {
            StreamedQuery q(
                db,
                QStringLiteral("SELECT CISLOC, ZISK, DATUM, P_ADRESA FROM obj WHERE P_ADRESA = ? AND id > ?"),
                {texts[i], qlonglong(0)});
            QCOMPARE(q.fieldCount(), 4);
            QCOMPARE(q.type(1), StreamedQuery::Type::Number);
            QCOMPARE(q.type(2), StreamedQuery::Type::Date);
            QCOMPARE(q.type(3), StreamedQuery::Type::Text);
            QVERIFY(q.next());
            QCOMPARE(QByteArray(q.data(0)), QByteArray::number(i));
            QCOMPARE(QByteArray(q.data(1), qsizetype(q.size(1))), QByteArray("-1234.50"));
            QCOMPARE(q.data(2) == nullptr, i == 0);
            if (i)
                QCOMPARE(QByteArray(q.data(2)), QByteArray("2024-02-29"));
            QCOMPARE(QString::fromUtf8(q.data(3), qsizetype(q.size(3))), texts[i]);
            QVERIFY(!q.next());
        }
        {
            StreamedQuery q(db, QStringLiteral("SELECT CISLOC FROM obj ORDER BY id"));
            QVERIFY(q.next()); // left with rows unread
        }
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM obj WHERE DATUM = ?"), {QDate(2024, 2, 29)})
                     .toInt(),
                 3);

        DbError e = errorOf([&] { StreamedQuery q(db, QStringLiteral("SELEC 1")); });
        QCOMPARE(e.code(), 1064);
        QVERIFY2(e.text().startsWith(DbError::sentence(DbError::Kind::Other) + u'\r'), qPrintable(e.text()));
        QVERIFY_THROWS_EXCEPTION(DbError, StreamedQuery(db, QStringLiteral("SELECT ?, ?"), {1}));
        QCOMPARE(db.scalar(QStringLiteral("SELECT 1")).toInt(), 1);
    }
};

QTEST_GUILESS_MAIN(TstDb)
#include "tst_db.moc"
