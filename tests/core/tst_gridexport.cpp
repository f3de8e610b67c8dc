// Grid exports read back by an independent reader (openpyxl, Python's csv): the whole order list
// under a filter and sort, against the database cell by cell; a refused character,
// a failure and an interruption leave no file; cell kinds from a grid's texts; sheet names.
#include "TestSession.h"
#include "common/CzechFormat.h"
#include "common/Refusal.h"
#include "core/GridExport.h"
#include "core/OrderList.h"
#include "core/OrderListExport.h"
#include "core/OrderListModel.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using GridExport::Format;

namespace {

// Runs the Python reader on the file and parses the JSON it prints. On failure the result is an
// empty object, so the caller's comparisons fail instead of passing on stale data. The encoding
// matters for CSV; the xlsx callers leave it at its default.
QJsonObject readBack(const QString& path, const QString& kind, const QString& encoding = u"utf-8"_s) {
    QProcess py;
    py.start(u"/usr/bin/python3"_s,
             {QStringLiteral(DORVA_SOURCE_DIR "/tests/core/read_export.py"), path, kind, encoding});
    // A reader that does not start, runs longer than 60 seconds or exits with an error ends here,
    // and its stderr goes to the test log to show the cause.
    if (!py.waitForFinished(60000) || py.exitCode() != 0) {
        qWarning() << py.readAllStandardError();
        return {};
    }
    return QJsonDocument::fromJson(py.readAllStandardOutput()).object();
}

// Rows that fail after the first two.
class FailingRows : public GridExport::Rows {
public:
    QList<GridExport::Column> columns() const override { return {{u"a"_s, GridExport::Kind::Text}}; }
    bool next(QVariantList& row) override {
        // Calls one and two deliver a row and the third throws, so the writer has already taken
        // rows when the source breaks. The counter is not reset, so an object serves one export.
        if (++n_ > 2)
            throw DbError(u"Spojení s databází bylo přerušeno"_s);
        row = {u"x"_s};
        return true;
    }

private:
    int n_ = 0;
};

} // namespace

// The session with its filled table is built once in initTestCase and shared by the slots; the
// order list test only reads from it. The failure test uses a folder of its own, because it checks
// the folder's complete contents.
class TstGridExport : public QObject {
    Q_OBJECT
    std::unique_ptr<TestSession> t;
    QTemporaryDir dir;

    // The exported columns in on-screen order: grid columns of the order list.
    QList<int> gridColumns(const QStringList& fields) {
        // The outer loop runs over the requested fields, so the result keeps their order and not
        // that of the grid. A field the grid does not have is dropped silently, which would leave
        // fewer columns than titles.
        QList<int> out;
        const auto& cols = OrderListModel::gridColumns();
        for (const QString& f : fields)
            for (int c = 0; c < cols.size(); ++c)
                if (cols[c].field == f)
                    out << c;
        return out;
    }

private Q_SLOTS:
    void initTestCase() {
        t = std::make_unique<TestSession>(u"gridexport"_s);
        // Leading zeros, separators, quotes and line breaks in texts, Czech letters, negative and
        // large amounts, missing dates; ties in the sort column.
        t->db.execSql(
            u"SET NAMES utf8mb4; INSERT INTO obj (ROK, CISOBJ, CISLOC, DATUM, D_ADRESA, P_ICO, POPIS, NC, "
            u"ZISK) "
            "SELECT 2025, seq, CONCAT('2025', LPAD(seq, 5, '0')), "
            "IF(seq % 6 = 0, NULL, '2025-01-01' + INTERVAL (seq * 11) DAY), "
            "CONCAT('Dopravce ', CHAR(65 + seq % 4), IF(seq % 5 = 0, ' Šťastný; \"Žluťoučký\"', '')), "
            "LPAD(seq * 37, 8, '0'), "
            "IF(seq % 3 = 0, CONCAT('řádek 1', CHAR(10), 'řádek 2'), CONCAT('zboží ', seq)), "
            "seq * 1234.5 + 1000000, (seq % 7) * 100.25 - 300 FROM seq_1_to_40"_s);
        // An order of another year, which the list must leave out because list.year is 2025.
        t->db.execSql(
            u"INSERT INTO obj (ROK, CISOBJ, CISLOC, DATUM, NC) VALUES (2024, 1, '202400001', '2024-01-01', 5)"_s);
    }

    // The whole list under its filter and sort, read as one stream, in every format: every cell
    // as the database holds it, amounts as numbers, dates as dates, texts as texts.
    void orderListMatchesTheDatabase_data() {
        QTest::addColumn<Format>("format");
        QTest::newRow("xlsx") << Format::Xlsx;
        QTest::newRow("csv utf-8") << Format::CsvUtf8;
        QTest::newRow("csv windows-1250") << Format::CsvCp1250;
    }
    void orderListMatchesTheDatabase() {
        QFETCH(Format, format);
        OrderList list(t->db.db(), u"DU"_s);
        list.year = 2025;
        // ZISK is (seq % 7) * 100.25 - 300, so remainders 0 and 1 give -300 and -199.75 and fall
        // out, while remainder 2 gives -99.5 and stays. Of the 40 orders of 2025, 11 are dropped
        // and 29 remain.
        const auto filter = RowCondition::parseTerms(u" and ZISK > -150"_s, list.columns());
        QVERIFY(filter);
        QVERIFY(list.setGridFilter(*filter));
        QVERIFY(list.sortBy(u"D_ADRESA"_s, false));

        // Fields and titles run in parallel: position n in one belongs to position n in the other,
        // and the reference query below selects the same fields in the same order. The order
        // differs from the table's, so a writer that ignored the requested order would be caught.
        const QStringList fields{u"ZISK"_s,  u"CISOBJ"_s,   u"DATUM"_s, u"P_ICO"_s,
                                 u"POPIS"_s, u"D_ADRESA"_s, u"NC"_s};
        const QStringList titles{u"ZISK"_s,      u"číslo"_s,    u"datum"_s, u"IČO plátce"_s,
                                 u"typ zboží"_s, u"dopravce"_s, u"NC"_s};
        OrderListRows rows(t->db.db(), list, list.condition(), gridColumns(fields), titles);
        const QString path = dir.filePath(u"list."_s + GridExport::suffix(format));
        GridExport::Progress progress;
        QVERIFY(GridExport::write(format, path, u"Zakázky: rok 2025 / filtr [ZISK]"_s, rows, &progress));

        // The expected rows come from a query written out by hand, not from the list's own
        // condition. The sort column has many ties, so the second key, id DESC, is needed to make
        // the order definite; the export must break ties the same way.
        QSqlQuery q = t->db.db().exec(u"SELECT ZISK, CISOBJ, DATUM, P_ICO, POPIS, D_ADRESA, NC FROM obj "
                                      "WHERE rok = 2025 AND ZISK > -150 ORDER BY D_ADRESA DESC, id DESC"_s);
        QList<QVariantList> expected;
        while (q.next()) {
            QVariantList r;
            for (int c = 0; c < 7; ++c)
                r << q.value(c);
            expected << r;
        }
        // The carrier text has eight possible values, four letters with or without the suffix, so
        // more than eight rows guarantee at least one tie. It also keeps the comparisons below
        // from passing on an empty result.
        QVERIFY(expected.size() > 8);
        // Total and done must both end at the number of data rows; titles and the sum row are not
        // counted.
        QCOMPARE(progress.total.load(), expected.size());
        QCOMPARE(progress.done.load(), expected.size());
        // Positions of ZISK and NC in the field list, the two columns written as numbers and
        // summed.
        const QList<int> amounts{0, 6};

        if (format == Format::Xlsx) {
            const QJsonObject book = readBack(path, u"xlsx"_s);
            QCOMPARE(book["sheet"].toString(), u"Zakázky rok 2025 filtr ZISK"_s);
            QCOMPARE(book["freeze"].toString(), u"A2"_s);
            // The filter range covers the title row and the data but not the sum row: 29 orders
            // give A1:G30.
            QCOMPARE(book["filter"].toString(), u"A1:G%1"_s.arg(expected.size() + 1));
            const QJsonArray sheet = book["rows"].toArray();
            QCOMPARE(sheet.size(), expected.size() + 2); // titles, rows, sums
            for (int c = 0; c < 7; ++c)
                QCOMPARE(sheet[0][c]["s"].toString(), titles[c]);
            for (int r = 0; r < expected.size(); ++r) {
                // Row 0 holds the titles, so database row r is sheet row r + 1.
                const QJsonArray cells = sheet[r + 1].toArray();
                for (int c = 0; c < 7; ++c) {
                    const QVariant& v = expected[r][c];
                    const QJsonValue cell = cells[c];
                    if (amounts.contains(c)) {
                        QCOMPARE(cell["n"].toDouble(), v.toDouble());
                        QCOMPARE(cell["f"].toString(), u"#,##0.00"_s);
                    } else if (c == 2) {
                        // A missing date must be an empty cell, not an empty text or a zero date.
                        if (v.isNull()) {
                            QVERIFY(cell.isNull());
                        } else {
                            QCOMPARE(cell["d"].toString(), v.toDate().toString(Qt::ISODate));
                            QCOMPARE(cell["f"].toString(), u"d.m.yyyy"_s);
                        }
                    } else {
                        // The order number is checked as a text too, although the database
                        // computes it from a number. P_ICO must keep its leading zeros, as in
                        // 00000037 for the first order.
                        QCOMPARE(cell["s"].toString(), v.toString());
                    }
                }
            }
            // The sums are formulas over the data rows. With 29 orders the data fills rows 2 to
            // 30, so the first is =SUM(A2:A30). The order number is a text column and gets no sum.
            const QJsonArray sums = sheet.last().toArray();
            QCOMPARE(sums[0]["formula"].toString(), u"=SUM(A2:A%1)"_s.arg(expected.size() + 1));
            QCOMPARE(sums[6]["formula"].toString(), u"=SUM(G2:G%1)"_s.arg(expected.size() + 1));
            QVERIFY(sums[1].isNull());
            const QJsonArray widths = book["widths"].toArray();
            QVERIFY(widths[4].toDouble() >= 8);                   // "řádek 1 / řádek 2", "zboží 12"
            QVERIFY(widths[5].toDouble() > widths[1].toDouble()); // long carrier names
        } else {
            const bool cp1250 = format == Format::CsvCp1250;
            const QJsonObject file = readBack(path, u"csv"_s, cp1250 ? u"cp1250"_s : u"utf-8"_s);
            // The UTF-8 file starts with a byte order mark and the Windows-1250 file has none.
            QCOMPARE(file["bom"].toBool(), !cp1250);
            const QJsonArray lines = file["rows"].toArray();
            // Titles and rows only: CSV has no sum row, unlike XLSX.
            QCOMPARE(lines.size(), expected.size() + 1);
            for (int c = 0; c < 7; ++c)
                QCOMPARE(lines[0][c].toString(), titles[c]);
            for (int r = 0; r < expected.size(); ++r) {
                const QJsonArray cells = lines[r + 1].toArray();
                QCOMPARE(cells.size(), 7);
                for (int c = 0; c < 7; ++c) {
                    const QVariant& v = expected[r][c];
                    // Texts are expected unchanged, line breaks and quotes included. Amounts get
                    // two decimals, a decimal comma and no thousands separator, so -99.5 becomes
                    // -99,50. Dates take the Czech form.
                    QString want = v.toString();
                    if (amounts.contains(c))
                        want = CzechFormat::Decimal::fromVariant(v)->rescaled(2).toPlain().replace('.', ',');
                    else if (c == 2)
                        want = CzechFormat::date(v.toDate());
                    QCOMPARE(cells[c].toString(), want);
                }
            }
        }
        // The folder is shared with other tests and keeps the finished files, so only names
        // containing ".list." count as leftovers. Hidden files must be listed, since a name
        // starting with a dot is otherwise skipped.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).filter(u".list."_s), QStringList());
    }

    // Nothing is left of an export that is refused, fails or is interrupted: an earlier file of
    // the name stays as it was, and no temporary file remains.
    void failedExportLeavesNothing_data() {
        QTest::addColumn<Format>("format");
        QTest::addColumn<int>("what"); // 0 refused character, 1 failing source, 2 interrupted
        QTest::addColumn<QString>("message");
        // The row number in the message counts the title row: titles are row 1, Šárka row 2 and
        // Søren row 3.
        QTest::newRow("windows-1250 lacks ø")
            << Format::CsvCp1250 << 0
            << u"Text „Søren“ nelze uložit: obsahuje znak „ø“ (U+00F8), který "
               "kódování Windows-1250 nemá. (řádek 3, sloupec „jméno“). "
               "Zvolte export v kódování UTF-8."_s;
        QTest::newRow("xlsx, source fails") << Format::Xlsx << 1 << u"Spojení s databází bylo přerušeno"_s;
        QTest::newRow("csv, source fails") << Format::CsvUtf8 << 1 << u"Spojení s databází bylo přerušeno"_s;
        // An interruption is not an error: write returns false without throwing, so the expected
        // message is empty.
        QTest::newRow("xlsx interrupted") << Format::Xlsx << 2 << QString();
        QTest::newRow("csv interrupted") << Format::CsvUtf8 << 2 << QString();
    }
    void failedExportLeavesNothing() {
        QFETCH(Format, format);
        QFETCH(int, what);
        QFETCH(QString, message);
        QTemporaryDir folder;
        const QString path = folder.filePath(u"saldo."_s + GridExport::suffix(format));
        {
            // The inner block closes the file, so its content is on disk before the export starts.
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("earlier");
        }
        GridExport::TableRows names({{u"jméno"_s, GridExport::Kind::Text}},
                                    {{u"Šárka"_s}, {u"Søren"_s}, {u"Jiří"_s}});
        FailingRows failing;
        // The cast gives both branches of the conditional a common base type. The table of names
        // serves the refused character and the interruption alike.
        GridExport::Rows& rows = what == 1 ? static_cast<GridExport::Rows&>(failing) : names;
        GridExport::Progress progress;
        // The flag is set before the export starts, so the interrupted case does not depend on
        // timing.
        progress.cancel = what == 2;
        QString error;
        // Starts as true because an exception skips the assignment. A true result is therefore
        // accepted below only together with an error text.
        bool written = true;
        try {
            written = GridExport::write(format, path, u"saldo"_s, rows, &progress);
        } catch (const Refusal& r) {
            error = r.text();
        } catch (const DbError& e) {
            error = e.text();
        }
        QCOMPARE(error, message);
        QVERIFY(!written || !error.isEmpty());
        if (what == 2)
            QVERIFY(!written);
        QFile old(path);
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("earlier"));
        // The folder must hold exactly the earlier file, so a leftover under whatever name, hidden
        // or not, fails the test.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QFileInfo(path).fileName()});
    }

    // A grid's cell texts: amount and date columns known by every filled cell, anything else
    // (an IČO, a rate, a mixed column) stays a text; in XLSX the amounts are numbers again.
    void kindsFromGridTexts() {
        const QStringList titles{u"částka"_s, u"IČO"_s, u"datum"_s, u"kurz"_s, u"směs"_s, u"prázdný"_s};
        const QList<QStringList> texts{
            {u"1\u00a0234,50"_s, u"00123456"_s, u"4.1.2027"_s, u"24,3"_s, u"1,00"_s, u""_s},
            {u"-12,00"_s, u"01234567"_s, u""_s, u"25,125"_s, u"abc"_s, u""_s},
            {u""_s, u"12345678"_s, u"31.12.2026"_s, u"1"_s, u"2.1.2027"_s, u""_s},
        };
        auto rows = GridExport::fromTexts(titles, texts);
        using K = GridExport::Kind;
        QList<K> kinds;
        for (const auto& c : rows->columns())
            kinds << c.kind;
        // Blank cells do not count against a kind, so the first and third columns are still Amount
        // and Date. The rates lack a fixed two decimals and the IČO has none, so both stay Text,
        // and so does a column with no filled cell.
        QCOMPARE(kinds, (QList<K>{K::Amount, K::Text, K::Date, K::Text, K::Text, K::Text}));

        const QString path = dir.filePath(u"texts.xlsx"_s);
        QVERIFY(GridExport::write(Format::Xlsx, path, u"banka"_s, *rows));
        const QJsonArray sheet = readBack(path, u"xlsx"_s)["rows"].toArray();
        QCOMPARE(sheet[1][0]["n"].toDouble(), 1234.5);
        QCOMPARE(sheet[2][0]["n"].toDouble(), -12.0);
        // A blank amount becomes an empty cell, not a zero.
        QVERIFY(sheet[3][0].isNull());
        QCOMPARE(sheet[1][1]["s"].toString(), u"00123456"_s);
        QCOMPARE(sheet[3][2]["d"].toString(), u"2026-12-31"_s);
        QCOMPARE(sheet[2][3]["s"].toString(), u"25,125"_s);
        // Index 4 follows the titles and three data rows, so the sum covers A2 to A4, the blank
        // cell included.
        QCOMPARE(sheet[4][0]["formula"].toString(), u"=SUM(A2:A4)"_s);

        const QString csv = dir.filePath(u"texts.csv"_s);
        // Rows are handed out one by one through next(), and the first export has read them to the
        // end, so the second one needs a new object.
        rows = GridExport::fromTexts(titles, texts);
        QVERIFY(GridExport::write(Format::CsvUtf8, csv, u"banka"_s, *rows));
        const QJsonArray lines = readBack(csv, u"csv"_s)["rows"].toArray();
        // The no-break space between thousands in the grid text is gone from the CSV amount.
        QCOMPARE(lines[1][0].toString(), u"1234,50"_s);
        QCOMPARE(lines[1][2].toString(), u"4.1.2027"_s);
        QCOMPARE(lines[2][3].toString(), u"25,125"_s);
    }

    // The extension typed in the save dialog decides over the type chosen in its list.
    void formatOfTheChosenName() {
        using F = Format;
        QCOMPARE(GridExport::formatFor(u"/x/saldo.xlsx"_s, F::CsvCp1250), F::Xlsx);
        // The extension is matched without regard to case. It does not tell the encoding, so with
        // XLSX chosen in the list the result is UTF-8.
        QCOMPARE(GridExport::formatFor(u"/x/saldo.CSV"_s, F::Xlsx), F::CsvUtf8);
        // When the chosen type is already a CSV, its encoding is kept.
        QCOMPARE(GridExport::formatFor(u"/x/saldo.csv"_s, F::CsvCp1250), F::CsvCp1250);
        // An unknown extension leaves the chosen type in force.
        QCOMPARE(GridExport::formatFor(u"/x/saldo.txt"_s, F::CsvUtf8), F::CsvUtf8);
    }

    void sheetNames_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("name");
        QTest::newRow("as it is") << u"vydané faktury"_s << u"vydané faktury"_s;
        // Each forbidden character turns into a space. Where that makes a run of spaces, one
        // remains, as the order list's title above shows: "Zakázky: rok" becomes "Zakázky rok".
        QTest::newRow("forbidden characters") << u"a[b]c:d*e?f/g\\h"_s << u"a b c d e f g h"_s;
        // Excel allows 31 characters in a sheet name; the cut falls inside the word "ještě" and
        // leaves "ješ".
        QTest::newRow("31 characters")
            << u"Baknovní účty, měna, kurz a ještě něco"_s << u"Baknovní účty, měna, kurz a ješ"_s;
        QTest::newRow("apostrophes at the ends") << u"'Adresář'"_s << u"Adresář"_s;
        // Both brackets are replaced and nothing but blanks is left, so the fallback name is used,
        // since a sheet cannot be nameless.
        QTest::newRow("nothing left") << u"[]"_s << u"List1"_s;
    }
    void sheetNames() {
        QFETCH(QString, title);
        QFETCH(QString, name);
        QCOMPARE(GridExport::sheetName(title), name);
    }
};

// Runs without a GUI application, which the export and the reader process do not need. The moc
// include after it is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TstGridExport)
#include "tst_gridexport.moc"
