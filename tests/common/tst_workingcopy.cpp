// Working tables and write-backs against a real MariaDB: every creation form, the names of two
// workstations apart, and write-backs that happen as a whole or not at all.
#include "TestDb.h"
#include "common/WorkingCopy.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

using namespace Qt::StringLiterals;

// The data rows of creationForms carry whole statement lists, and QTest passes its columns through
// Qt's meta-type system, so the list type is declared to it.
Q_DECLARE_METATYPE(QList<SqlStatement>)

class TstWorkingCopy : public QObject {
    Q_OBJECT
    TestDb t{QStringLiteral("workingcopy")};

    // The names come in table order and in lower case, so two lists match when the columns and
    // their order agree, whatever the letter case. Types are not compared. A table that does not
    // exist gives an empty list.
    QStringList columnsOf(const QString& table) {
        const QSqlRecord r = t.connection().record(table);
        QStringList out;
        for (int i = 0; i < r.count(); ++i)
            out << r.fieldName(i).toLower();
        return out;
    }
    // The condition is pasted in as SQL text, and its default of 1 holds for every row.
    int count(const QString& table, const QString& where = u"1"_s) {
        return t.db().scalar(u"SELECT COUNT(*) FROM "_s + table + u" WHERE "_s + where).toInt();
    }
    // Many callers fold several columns or rows into one value with CONCAT or GROUP_CONCAT, so
    // that one string comparison covers them all.
    QString values(const QString& sql) { return t.db().scalar(sql).toString(); }
    // A fingerprint of the shared tables a write-back of orders touches.
    QString sharedState() {
        QStringList out;
        for (const char* table : {"obj", "obj_nakla", "obj_vykla", "cisdokl", "cisdokl_rada", "fakt_rad"}) {
            // CHECKSUM TABLE answers with one row, the table's name and then its checksum, hence
            // column 1 below. The name is put before each checksum so that a mismatch shows which
            // table changed.
            QSqlQuery q = t.db().exec(u"CHECKSUM TABLE "_s + QString::fromLatin1(table));
            q.next();
            out << QString::fromLatin1(table) + u'=' + q.value(1).toString();
        }
        return out.join(u' ');
    }

    // Order 7 has two loading stops and one unloading stop; order 8 is the neighbour whose rows
    // must stay out of every copy and survive every write-back of order 7. The fixed ids let the
    // tests tell new rows from old ones: new headers lie above 42, new loading stops above 503.
    // Only these three tables are reset, so what a test leaves in others, such as cisdokl or
    // pri_fakt, stays for the next.
    void loadOrder() {
        t.db().exec(u"DELETE FROM obj"_s);
        t.db().exec(u"DELETE FROM obj_nakla"_s);
        t.db().exec(u"DELETE FROM obj_vykla"_s);
        // CISLOC is ROK * 100000 + CISOBJ, so 2024 and 7 give 202400007. The comma and the quotes
        // in the first address are there to show that a copy keeps them.
        t.db().exec(u"INSERT INTO obj (id, ROK, CISOBJ, CISLOC, D_ADRESA, NC) VALUES "
                    "(41, 2024, 7, '202400007', 'Dopravce, ''U Lípy''', 1234.50), "
                    "(42, 2024, 8, '202400008', 'Jiný', 1)"_s);
        t.db().exec(u"INSERT INTO obj_nakla (id, CISLOC, CISOBJ, ROK, PORADI, N_MISTO) VALUES "
                    "(501, '202400007', 7, '2024', 1, 'Brno'), (502, '202400007', 7, '2024', 2, 'Ostrava'), "
                    "(503, '202400008', 8, '2024', 1, 'Cizí')"_s);
        t.db().exec(u"INSERT INTO obj_vykla (id, CISLOC, CISOBJ, ROK, PORADI, V_MISTO, PCR) VALUES "
                    "(601, '202400007', 7, '2024', 1, 'Plzeň', 100.25)"_s);
    }

private Q_SLOTS:
    // QTest calls this before each test and before each data row, so the rows of creationForms
    // start from the same orders too.
    void init() { loadOrder(); }

    // Each form: the columns of the real table in its order, and the document's rows only.
    void creationForms_data() {
        QTest::addColumn<QList<SqlStatement>>("form");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("real");
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("keyKept"); // primary key and auto-increment of the real table
        // Only the statements are built here; creationForms runs them, after init has loaded the
        // orders again.
        const WorkingCopy wc(u"DU"_s);
        t.db().exec(u"DELETE FROM fakt_rad"_s);
        t.db().exec(u"INSERT INTO fakt (CFAKT) VALUES ('240100001'), ('240100002')"_s);
        t.db().exec(u"INSERT INTO fakt_rad (CFAKT, CISLOC, CENA) VALUES ('240100001', '202400007', 10), "
                    "('240100001', '202400008', 20), ('240100002', '202400009', 30)"_s);
        // The row for 202400007 is the one expected with the date 2024-06-01. Each of the others
        // differs from it in one point: an NCSD of 0, the currency EUR, or a due date in July.
        t.db().exec(
            u"INSERT INTO pri_fakt (CISLOC, NCSD, UHRADA, MENA, SPLATNOST) VALUES "
            "('202400007', 100, 0, 'CZK', '2024-05-01'), ('202400008', 0, 0, 'CZK', '2024-05-01'), "
            "('202400009', 100, 0, 'EUR', '2024-05-01'), ('202400010', 100, 0, 'CZK', '2024-07-01')"_s);
        QTest::newRow("o empty") << wc.orderHeader() << u"tmpDUo"_s << u"obj"_s << 0 << false;
        QTest::newRow("o order") << wc.orderHeader(u"202400007"_s) << u"tmpDUo"_s << u"obj"_s << 1 << false;
        QTest::newRow("on order") << wc.loadingStops(u"202400007"_s) << u"tmpDUon"_s << u"obj_nakla"_s << 2
                                  << true;
        QTest::newRow("ov order") << wc.unloadingStops(u"202400007"_s) << u"tmpDUov"_s << u"obj_vykla"_s << 1
                                  << true;
        // Both display forms are expected empty although the stop tables have rows by then, so
        // they take over the structure alone.
        QTest::newRow("on2") << wc.loadingDisplay() << u"tmpDUon2"_s << u"obj_nakla"_s << 0 << true;
        QTest::newRow("ov2") << wc.unloadingDisplay() << u"tmpDUov2"_s << u"obj_vykla"_s << 0 << true;
        QTest::newRow("f issued") << wc.issuedInvoiceHeader(u"240100001"_s) << u"tmpDUf"_s << u"fakt"_s << 1
                                  << false;
        QTest::newRow("f received") << wc.receivedInvoiceHeader() << u"tmpDUf"_s << u"pri_fakt"_s << 0
                                    << false;
        QTest::newRow("pri") << wc.paymentsToOrder(QDate(2024, 6, 1)) << u"tmpDUpri"_s << u"pri_fakt"_s << 1
                             << true;
        QTest::newRow("vyp") << wc.bankStatement() << u"tmpDUvyp"_s << u"saldo_vypis"_s << 0 << true;
        // The false leaves out the extra cisloz column that the default adds; with it the columns
        // would not match those of fakt_rad. Two of the three lines belong to this invoice.
        QTest::newRow("fr plain") << wc.invoiceLines(u"240100001"_s, false) << u"tmpDUfr"_s << u"fakt_rad"_s
                                  << 2 << false;
        QTest::newRow("pdf") << wc.documentUpload() << u"tmpDUpdf"_s << u"doklady"_s << 0 << false;
    }
    void creationForms() {
        QFETCH(QList<SqlStatement>, form);
        QFETCH(QString, table);
        QFETCH(QString, real);
        QFETCH(int, rows);
        QFETCH(bool, keyKept);
        // A table of the same name with a foreign column is put in the way first. A form that kept
        // an existing table would fail the column comparison with "leftover".
        t.db().exec(u"DROP TABLE IF EXISTS "_s + table);
        t.db().exec(u"CREATE TABLE "_s + table + u" (leftover INT)"_s); // from an interrupted run
        t.db().batch(form);
        QCOMPARE(columnsOf(table), columnsOf(real));
        QCOMPARE(count(table), rows);
        // SHOW KEYS gives a row for each column of the primary key, so a first row exists just
        // when there is such a key.
        QCOMPARE(t.db().exec(u"SHOW KEYS FROM "_s + table + u" WHERE Key_name = 'PRIMARY'"_s).next(),
                 keyKept);
        // Write-backs update the working tables inside the transaction too, and InnoDB can roll
        // those updates back.
        QCOMPARE(values(u"SELECT ENGINE FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE() "
                        "AND TABLE_NAME = '"_s +
                        table + u'\''),
                 u"InnoDB"_s);
    }

    void copiedRowsKeepTheirValues() {
        const WorkingCopy wc(u"DU"_s);
        t.db().batch(wc.orderHeader(u"202400007"_s) + wc.loadingStops(u"202400007"_s));
        QCOMPARE(values(u"SELECT CONCAT(id, '|', D_ADRESA, '|', NC) FROM tmpDUo"_s),
                 u"41|Dopravce, 'U Lípy'|1234.50"_s);
        // GROUP_CONCAT joins its arguments without a separator inside a row and puts commas
        // between rows, so 501 and Brno become 501Brno.
        QCOMPARE(values(u"SELECT GROUP_CONCAT(id, N_MISTO ORDER BY PORADI) FROM tmpDUon"_s),
                 u"501Brno,502Ostrava"_s);
    }

    void invoiceLinesCarryTheOrderMark() {
        t.db().exec(u"INSERT INTO fakt_rad (CFAKT, CISLOC, CENA) VALUES ('240100005', '202400007', 10)"_s);
        const WorkingCopy wc(u"DU"_s);
        t.db().batch(wc.invoiceLines(u"240100005"_s));
        QStringList expected = columnsOf(u"fakt_rad"_s);
        // The mark is expected as the second column, straight after CFAKT.
        expected.insert(1, u"cisloz"_s);
        QCOMPARE(columnsOf(u"tmpDUfr"_s), expected);
        // Nothing between the slashes means that the mark is an empty string: a NULL would make
        // the whole CONCAT NULL.
        QCOMPARE(values(u"SELECT CONCAT(CFAKT, '/', CISLOZ, '/', CENA) FROM tmpDUfr"_s),
                 u"240100005//10.00"_s);
    }

    void otherTables() {
        const WorkingCopy wc(u"DU"_s);
        t.db().exec(u"DELETE FROM saldo_prikaz"_s);
        // Rows without DATUMUHR are summed for each PORCIS: 10 + 5 = 15 for 202400007, while the
        // dated 99 stays out.
        t.db().exec(u"INSERT INTO saldo_prikaz (PORCIS, CASTKA, DATUMUHR) VALUES (202400007, 10, NULL), "
                    "(202400007, 5, NULL), (202400007, 99, '2024-01-01'), (202400008, 1, NULL)"_s);
        t.db().batch(wc.orderedAmounts());
        QCOMPARE(values(u"SELECT GROUP_CONCAT(PORCIS, '=', CA2 ORDER BY PORCIS) FROM tmpDUpri2"_s),
                 u"202400007=15.00,202400008=1.00"_s);
        // The pri_fakt row for 202400007 is the one creationForms_data inserted, so this test
        // needs that one to have run before. The late date keeps the due dates from excluding it.
        t.db().batch(wc.paymentsToOrder(QDate(2030, 1, 1)));
        t.db().exec(u"UPDATE tmpDUpri SET PC = 7 WHERE CISLOC = '202400007'"_s);
        // This form reads the PC values from tmpDUpri, so it has to run after the update above.
        // Only the row with an amount entered is expected in the result.
        t.db().batch(wc.enteredAmounts());
        QCOMPARE(columnsOf(u"tmpDUpri9"_s), QStringList({u"pc"_s, u"cisloc"_s}));
        QCOMPARE(values(u"SELECT GROUP_CONCAT(CISLOC, '=', PC) FROM tmpDUpri9"_s), u"202400007=7.00"_s);
    }

    // Two workstations' tables never meet: A2 recreating its tables leaves DU's as they were.
    void workstationsApart() {
        const WorkingCopy du(u"DU"_s), a2(u"A2"_s);
        for (const char* s : {"o", "on", "on2", "ov", "ov2", "f", "fr", "pri", "pri2", "pri9", "vyp", "pdf"})
            QVERIFY(du.table(QString::fromLatin1(s)) != a2.table(QString::fromLatin1(s)));
        QCOMPARE(a2.table(u"on2"_s), u"tmpA2on2"_s);
        t.db().batch(du.orderHeader(u"202400007"_s) + du.loadingStops(u"202400007"_s));
        // The second workstation runs the same forms for order 8. With shared names, DU's header
        // would now be order 8 and its two stops would have become one.
        t.db().batch(a2.orderHeader(u"202400008"_s) + a2.loadingStops(u"202400008"_s) + a2.loadingDisplay());
        QCOMPARE(values(u"SELECT CISLOC FROM tmpDUo"_s), u"202400007"_s);
        QCOMPARE(count(u"tmpDUon"_s), 2);
        QCOMPARE(values(u"SELECT CISLOC FROM tmpA2o"_s), u"202400008"_s);
        QCOMPARE(count(u"tmpA2on"_s), 1);
        // The name becomes part of table names, so one with a space is refused at construction.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, WorkingCopy(u"D U"_s));
    }

    // The save of a new order: numbered, header with a new id, stops with new ids and the key.
    void writeBackNewOrder() {
        const WorkingCopy wc(u"DU"_s);
        t.db().batch(wc.orderHeader() + wc.loadingStops() + wc.unloadingStops());
        // The header copy has no primary key, so the id stays 0 there. It turns into a new id when
        // the row reaches obj, where auto-increment replaces the 0.
        t.db().exec(
            u"INSERT INTO tmpDUo (id, ROK, DATUM, D_ADRESA) VALUES (0, 2024, '2024-06-01', 'Nový')"_s);
        t.db().exec(u"INSERT INTO tmpDUon (PORADI, N_MISTO) VALUES (1, 'Kolín'), (2, 'Tábor')"_s);
        t.db().exec(u"INSERT INTO tmpDUov (PORADI, V_MISTO) VALUES (1, 'Cheb')"_s);
        newOrderWriteBack(wc).run(t.db());
        // The number 9 gives 2024 * 100000 + 9 = 202400009; the closing 1 is the result of id >
        // 42.
        QCOMPARE(
            values(u"SELECT CONCAT(CISOBJ, '/', CISLOC, '/', id > 42) FROM obj WHERE D_ADRESA = 'Nový'"_s),
            u"9/202400009/1"_s);
        // Each item is CISLOC, ROK, N_MISTO and the comparison run together: 202400009, 2024,
        // Kolín, 1.
        QCOMPARE(values(u"SELECT GROUP_CONCAT(CISLOC, ROK, N_MISTO, id > 503 ORDER BY PORADI) FROM obj_nakla "
                        "WHERE CISOBJ = 9"_s),
                 u"2024000092024Kolín1,2024000092024Tábor1"_s);
        QCOMPARE(count(u"obj_vykla"_s, u"CISLOC = '202400009'"_s), 1);
    }

    // A correction keeps the header's id and key; its stops are replaced with new ids.
    void writeBackCorrection() {
        const WorkingCopy wc(u"DU"_s);
        t.db().batch(wc.orderHeader(u"202400007"_s) + wc.loadingStops(u"202400007"_s) +
                     wc.unloadingStops(u"202400007"_s));
        t.db().exec(u"UPDATE tmpDUo SET NC = 999"_s);
        t.db().exec(u"DELETE FROM tmpDUon WHERE PORADI = 2"_s);
        WriteBack w(wc);
        // The key has to go before the update below sets every id to 0, as a second stop with id 0
        // would break a primary key.
        w.dropStopKey(u"on"_s);
        w.dropStopKey(u"ov"_s);
        // A correction takes no new number. The order's own 7 is set by hand, and the update below
        // works out 202400007 from it again.
        w.add(u"SET @CisDo = ?"_s, {7});
        // The old rows go before the copies come in; otherwise the stops would be doubled and the
        // header would return with an id, 41, that is still in use.
        for (const char* table : {"obj", "obj_nakla", "obj_vykla"})
            w.add(u"DELETE FROM "_s + QString::fromLatin1(table) + u" WHERE CISLOC = ?"_s, {u"202400007"_s});
        // The header is left out of this update, which is how it keeps its id and key.
        for (const QString& s : {u"on"_s, u"ov"_s})
            w.add(u"UPDATE "_s + wc.sqlTable(s) +
                      u" SET cisobj = @CisDo, id = 0, rok = ?, cisloc = ? * 100000 + @CisDo"_s,
                  {2024, 2024});
        w.copyBack(u"o"_s, u"obj"_s);
        w.copyBack(u"on"_s, u"obj_nakla"_s);
        w.copyBack(u"ov"_s, u"obj_vykla"_s);
        w.run(t.db());
        QCOMPARE(values(u"SELECT CONCAT(id, '/', NC) FROM obj WHERE CISLOC = '202400007'"_s), u"41/999.00"_s);
        // The stop deleted from the working copy is gone from the shared table as well, and Brno
        // has a new id.
        QCOMPARE(
            values(u"SELECT GROUP_CONCAT(N_MISTO, id > 503) FROM obj_nakla WHERE CISLOC = '202400007'"_s),
            u"Brno1"_s);
        // The stop of order 8 shows that the deletes kept to the order's own key.
        QCOMPARE(count(u"obj_nakla"_s, u"CISLOC = '202400008'"_s), 1);
    }

    // The last statement fails: nothing of the write-back is left in the shared tables (not even
    // the number it took), and the same write-back goes through once the cause is gone.
    void failedWriteBackLeavesNothing() {
        const WorkingCopy wc(u"DU"_s);
        t.db().batch(wc.orderHeader() + wc.loadingStops() + wc.unloadingStops());
        t.db().exec(u"INSERT INTO tmpDUo (id, ROK, D_ADRESA) VALUES (0, 2024, 'Nový')"_s);
        t.db().exec(u"INSERT INTO tmpDUon (PORADI, N_MISTO) VALUES (1, 'Kolín')"_s);
        t.db().exec(u"INSERT INTO tmpDUov (PORADI, V_MISTO) VALUES (1, 'Cheb')"_s);
        // The trigger lets every statement up to the insert into obj_vykla succeed, so there is
        // work to undo when that one fails.
        t.db().exec(u"CREATE TRIGGER stop_vykla BEFORE INSERT ON obj_vykla FOR EACH ROW "
                    "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'zastaveno'"_s);
        const QString before = sharedState();
        const WriteBack w = newOrderWriteBack(wc);
        // Guards the premise of the test: were the order of the copies changed, the failure would
        // no longer come last.
        QVERIFY(w.transactional().last().sql.contains(u"obj_vykla"_s));
        try {
            w.run(t.db());
            QFAIL("the write-back went through");
        } catch (const DbError& e) {
            // The trigger's own text must arrive, or the write-back failed for some other reason
            // and the checks below would prove little.
            QVERIFY2(e.text().contains(u"zastaveno"_s), qPrintable(e.text()));
        }
        QCOMPARE(sharedState(), before);
        // The rollback must also end the transaction on this connection, or the later statements
        // would run inside it.
        QCOMPARE(values(u"SELECT @@in_transaction"_s), u"0"_s);
        // The working copy is still there to be saved again.
        QCOMPARE(count(u"tmpDUon"_s), 1);

        t.db().exec(u"DROP TRIGGER stop_vykla"_s);
        // The same object runs a second time. Dropping the stop keys is DDL, which a rollback does
        // not undo, so this run meets stop tables whose keys are already gone and has to get past
        // that.
        w.run(t.db());
        // The number is read back rather than fixed, because cisdokl is not reset between tests.
        // The stops are then looked up by it, which shows that they got the header's key.
        const QString cisloc = values(u"SELECT CISLOC FROM obj WHERE D_ADRESA = 'Nový'"_s);
        QCOMPARE(cisloc.left(4), u"2024"_s);
        QCOMPARE(count(u"obj_nakla"_s, u"CISLOC = '"_s + cisloc + u'\''), 1);
        QCOMPARE(count(u"obj_vykla"_s, u"CISLOC = '"_s + cisloc + u'\''), 1);
    }

    void invoiceLinesWriteBack() {
        const WorkingCopy wc(u"DU"_s);
        t.db().exec(u"DELETE FROM fakt_rad"_s);
        t.db().batch(wc.invoiceLines());
        t.db().exec(u"INSERT INTO tmpDUfr (id, CISLOZ, CISLOC, CENA) VALUES (0, '0007', '202400007', 10)"_s);
        WriteBack w(wc);
        // fakt_rad has no cisloz column, so the mark must be dropped before the lines are copied
        // back, even when it holds a value such as 0007.
        w.dropLineMark();
        w.dropLineMark(); // a repeated step finds the column gone and goes on
        w.add(u"UPDATE "_s + wc.sqlTable(u"fr"_s) + u" SET CFAKT = ?"_s, {u"240100009"_s});
        w.copyBack(u"fr"_s, u"fakt_rad"_s);
        w.run(t.db());
        QCOMPARE(values(u"SELECT CONCAT(CFAKT, '/', CISLOC, '/', CENA, '/', id > 0) FROM fakt_rad"_s),
                 u"240100009/202400007/10.00/1"_s);
    }

    void ddlIsRefusedInsideTheTransaction() {
        WriteBack w(WorkingCopy(u"DU"_s));
        // Leading blanks and letter case do not hide a DDL statement. MariaDB commits implicitly
        // on DDL, which would end the transaction halfway through a write-back.
        QVERIFY_THROWS_EXCEPTION(std::logic_error, w.add(u"  alter TABLE tmpDUon DROP PRIMARY KEY"_s));
        QVERIFY_THROWS_EXCEPTION(std::logic_error, w.add(u"DROP TABLE IF EXISTS tmpDUo"_s));
        QVERIFY_THROWS_EXCEPTION(std::logic_error, w.add(u"Create table x (a int)"_s));
        // The words inside a string literal do not count. The size of 1 below also shows that the
        // refused statements left nothing in the list.
        w.add(u"UPDATE tmpDUo SET NC = 1 WHERE POPIS = 'drop table'"_s);
        QCOMPARE(w.transactional().size(), 1);
        // MariaDB has no nested transactions: starting another would commit the open one, so run
        // refuses while the caller holds one.
        Db::Transaction open(t.db());
        QVERIFY_THROWS_EXCEPTION(std::logic_error, w.run(t.db()));
    }

private:
    // Expects the working tables o, on and ov to be filled, with a header id of 0. The steps
    // depend on each other: the stop keys go first, then the number is taken, written into the
    // three working tables, and only then are they copied to the shared ones.
    static WriteBack newOrderWriteBack(const WorkingCopy& wc) {
        WriteBack w(wc);
        w.dropStopKey(u"on"_s);
        w.dropStopKey(u"ov"_s);
        // This insert has to leave the new number in @CisDo, as no other step here sets it and all
        // the updates below read it.
        w.add(u"INSERT INTO cisdokl (ROK, TYPD, CISLO0, CISLOPC) VALUES (?, 'OBJ', 1, ?)"_s, {2024, u"DU"_s});
        w.add(u"UPDATE "_s + wc.sqlTable(u"o"_s) +
                  u" SET cisobj = @CisDo, rok = ?, cisloc = ? * 100000 + @CisDo"_s,
              {2024, 2024});
        // Setting the ids to 0 makes obj_nakla and obj_vykla assign new ones, so the ids given in
        // the working tables cannot clash with existing stops.
        for (const QString& s : {u"on"_s, u"ov"_s})
            w.add(u"UPDATE "_s + wc.sqlTable(s) +
                      u" SET cisobj = @CisDo, id = 0, rok = ?, cisloc = ? * 100000 + @CisDo"_s,
                  {2024, 2024});
        w.copyBack(u"o"_s, u"obj"_s);
        w.copyBack(u"on"_s, u"obj_nakla"_s);
        // Stays the last step, since failedWriteBackLeavesNothing makes this insert fail and
        // expects all the others to be done by then.
        w.copyBack(u"ov"_s, u"obj_vykla"_s);
        return w;
    }
};

QTEST_GUILESS_MAIN(TstWorkingCopy)
#include "tst_workingcopy.moc"
