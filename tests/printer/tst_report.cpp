// The report engine without a database: formatting, template tags, errors, pages and PDF output.
#include "ListRows.h"
#include "PageText.h"
#include "PdfText.h"
#include "common/Clock.h"
#include "common/Money.h"
#include "printer/report/Report.h"
#include "printer/report/ReportFormat.h"
#include "printer/report/ReportPages.h"
#include "printer/report/ReportRenderer.h"
#include "printer/ui/ReportPresenters.h"
#include "support/ScriptedDialogs.h"

#include <QBuffer>
#include <QFile>
#include <QPdfWriter>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace ReportFormat;
using Kind = ReportDataset::Kind;

namespace {

// Every report of these tests is prepared on 17 May 2024, 9:30.
const FixedClock kClock(QDateTime(QDate(2024, 5, 17), QTime(9, 30)));

// Where two PDFs' words differ: in number, text, page, or place by `tolerance` points or more;
// empty when they show the same words at the same places.
QString wordsDiffer(const QList<PdfWord>& a, const QList<PdfWord>& b, double tolerance) {
    // Equal sizes are settled first, so the index loop below stays in range for both lists.
    if (a.size() != b.size())
        return QStringLiteral("%1 words against %2").arg(a.size()).arg(b.size());
    // Words are compared pairwise in list order, and the first difference ends the comparison, so
    // the message names the earliest one.
    for (qsizetype i = 0; i < a.size(); ++i) {
        const PdfWord& x = a.at(i);
        const PdfWord& y = b.at(i);
        // Just the left and top edges are compared, not the size of the box. A shift of exactly
        // the tolerance already counts as a difference.
        if (x.text != y.text || x.pageNo != y.pageNo || qAbs(x.box.left() - y.box.left()) >= tolerance ||
            qAbs(x.box.top() - y.box.top()) >= tolerance)
            return QStringLiteral("page %1: \"%2\" at %3, %4 against page %5: \"%6\" at %7, %8")
                .arg(x.pageNo)
                .arg(x.text)
                .arg(x.box.left())
                .arg(x.box.top())
                .arg(y.pageNo)
                .arg(y.text)
                .arg(y.box.left())
                .arg(y.box.top());
    }
    return {};
}

// Turns the group separator into an ordinary blank, so that expected amounts can be typed plainly.
// The string is taken by value because replace() changes it in place.
QString spaced(QString s) {
    return s.replace(kGroupSeparator, u' ');
}

// Two lines that add up to 1000.50 + 209.50 = 1210.00. The second text holds characters that HTML
// must escape, and the column names are in upper case while the templates write them in lower
// case.
ReportDataset invoiceLines() {
    ReportDataset ds(QStringLiteral("frxDBDataset1"),
                     {QStringLiteral("CFAKT"), QStringLiteral("TEXT"), QStringLiteral("CELKEM"),
                      QStringLiteral("SPLATNOST")},
                     {Kind::Text, Kind::Text, Kind::Decimal, Kind::Date});
    ds.addRow({QStringLiteral("230100223"), QStringLiteral("Přeprava Brno – Žilina"),
               QStringLiteral("1000.50"), QDate(2023, 4, 5)});
    ds.addRow({QStringLiteral("230100223"), QStringLiteral("Clo <A&B>"), QStringLiteral("209.50"),
               QDate(2023, 4, 5)});
    return ds;
}

} // namespace

// Each slot builds its own report, mostly by the same path: load a template, set variables and
// datasets, prepare, then inspect the prepared HTML or write a PDF and read its words back. Slots
// paired with a _data function run once for each row it adds.
class TstReport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void amounts_data();
    void amounts();
    void datesAndOwnPlaces();
    void sumIsExactForLargeAmounts();
    void nameAndTown_data();
    void nameAndTown();
    void groupsByColumn();
    void templateTags();
    void templateErrors_data();
    void templateErrors();
    void pagesRepeatHeaderAndNumber_data();
    void pagesRepeatHeaderAndNumber();
    void rowNeverSplitsAcrossPages();
    void linesKeepTheFramesWidth_data();
    void linesKeepTheFramesWidth();
    void longListsStayInsideThePage_data();
    void longListsStayInsideThePage();
    void threadedPagesMatchOneThread();
    void directPagesMatchDocuments_data();
    void directPagesMatchDocuments();
    void pagesPaintAloneInAnyOrder();
    void portraitAndAuthor();
    void reportWrittenAgainHasItsOwnDate();
    void preparedAgainFollowsEveryChange();
    void presenterWritesPreviewOrReportsError();
};

// Expected amounts are typed with ordinary blanks, since the test passes the result through
// spaced() first.
void TstReport::amounts_data() {
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("grouped") << QVariant(QStringLiteral("1210")) << QStringLiteral("1 210,00");
    // Digits are grouped in threes from the right, the sign stays in front and the missing second
    // decimal is filled with a zero.
    QTest::newRow("millions negative")
        << QVariant(QStringLiteral("-1234567.5")) << QStringLiteral("-1 234 567,50");
    QTest::newRow("half up") << QVariant(QStringLiteral("0.005")) << QStringLiteral("0,01");
    // A tie is rounded away from zero, so -2.345 becomes -2,35 and not -2,34.
    QTest::newRow("half away negative") << QVariant(QStringLiteral("-2.345")) << QStringLiteral("-2,35");
    QTest::newRow("below thousand") << QVariant(QStringLiteral("999.99")) << QStringLiteral("999,99");
    QTest::newRow("integer") << QVariant(qlonglong(21000)) << QStringLiteral("21 000,00");
    // A null, like the text that is no number in the next row, gives an empty string and not 0,00,
    // so a missing amount cannot be taken for zero.
    QTest::newRow("null") << QVariant() << QString();
    QTest::newRow("not a number") << QVariant(QStringLiteral("abc")) << QString();
}

void TstReport::amounts() {
    QFETCH(QVariant, value);
    QFETCH(QString, expected);
    // The raw result is kept because spaced() would hide which kind of blank separates the groups,
    // and the last check needs to know.
    const QString got = czechAmount(value);
    QCOMPARE(spaced(got), expected);
    QVERIFY(!got.contains(u' ')); // the group separator never breaks a line
}

void TstReport::datesAndOwnPlaces() {
    // Day and month carry no leading zeros.
    QCOMPARE(czechDate(QDate(2021, 3, 5)), QStringLiteral("5.3.2021"));
    QCOMPARE(czechDate(QDate()), QString());
    // A time of exactly midnight is left out. In the next case 9:05 shows the hour without a
    // leading zero but the minutes with two digits.
    QCOMPARE(czechDateTime(QDateTime(QDate(2024, 5, 31), QTime(0, 0))), QStringLiteral("31.5.2024"));
    QCOMPARE(czechDateTime(QDateTime(QDate(2024, 5, 31), QTime(9, 5))), QStringLiteral("31.5.2024 9:05"));
    // A rate keeps the places the database gives it, less its trailing zeros.
    QCOMPARE(spaced(czechNumberText(QStringLiteral("25.123456"))), QStringLiteral("25,123456"));
    // Text that is no number comes back unchanged here, whereas czechAmount() gives an empty
    // string for it.
    QCOMPARE(czechNumberText(QStringLiteral("ABC-1")), QStringLiteral("ABC-1"));
    QCOMPARE(czechRate(QStringLiteral("24.300000")), QStringLiteral("24,3"));
    // When all the decimals are zeros, the comma goes with them.
    QCOMPARE(czechRate(QStringLiteral("1.00000")), QStringLiteral("1"));
    QCOMPARE(czechRate(QStringLiteral("25.123456")), QStringLiteral("25,123456"));
    QCOMPARE(czechRate(QVariant()), QString());
    // One unit is a ten-thousandth, so 243350 units are 24.335; in the next line -154880000 units
    // are -15488.00.
    QCOMPARE(CzechFormat::rate(Money::fromUnits(243350)), QStringLiteral("24,335"));
    QCOMPARE(spaced(CzechFormat::amount(Money::fromUnits(-154880000))), QStringLiteral("-15 488,00"));

    // A dataset shows a working table's four-place amounts with two, and a rate as a rate.
    ReportDataset ds(QStringLiteral("d"),
                     {QStringLiteral("PC"), QStringLiteral("KURZ"), QStringLiteral("DEN")},
                     {Kind::Decimal, Kind::Decimal, Kind::Date});
    ds.addRow({QStringLiteral("15488.0000"), QStringLiteral("24.300000"), QDate(2027, 1, 4)});
    // Both columns are of the Decimal kind, yet 15488.0000 is shown with two places and 24.300000
    // loses its trailing zeros. The arguments are row, then column, both counted from zero.
    QCOMPARE(spaced(ds.formatted(0, 0)), QStringLiteral("15 488,00"));
    QCOMPARE(ds.formatted(0, 1), QStringLiteral("24,3"));
    QCOMPARE(ds.formatted(0, 2), QStringLiteral("4.1.2027"));
}

// Ten times 123456789012.10 is 1234567890121.00, and the result must be right to the last place.
void TstReport::sumIsExactForLargeAmounts() {
    ReportDataset ds(QStringLiteral("d"), {QStringLiteral("castka"), QStringLiteral("popis")},
                     {Kind::Decimal, Kind::Text});
    for (int i = 0; i < 10; ++i)
        ds.addRow({QStringLiteral("123456789012.10"), QStringLiteral("x")});
    ds.addRow({QVariant(), QStringLiteral("null counts as nothing")});
    // The column is declared as castka and asked for as CASTKA, so the lookup must ignore case.
    // The null row leaves the total unchanged.
    QCOMPARE(spaced(ds.sumText(QStringLiteral("CASTKA"))), QStringLiteral("1 234 567 890 121,00"));
    // A column that is not Decimal has no total, which shows as an empty string.
    QCOMPARE(ds.sumText(QStringLiteral("popis")), QString());
}

void TstReport::nameAndTown_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("expected");
    // The street is dropped and the postcode is cut from the front of the town, even when it is
    // written with a blank inside, as 591 01.
    QTest::newRow("street and postcode")
        << QStringLiteral("Žďárská logistika a.s., Škroupova 1234/5, 591 01 Žďár nad Sázavou")
        << QStringLiteral("Žďárská logistika a.s., Žďár nad Sázavou");
    // Here the second part, s.r.o., belongs to the name, so taking just the text before the first
    // comma would lose it.
    QTest::newRow("legal form after a comma") << QStringLiteral("Kovář, s.r.o., Opavská 5, 74801 Hlučín")
                                              << QStringLiteral("Kovář, s.r.o., Hlučín");
    // Line breaks divide an address as commas do, and a postcode may carry a country prefix; the
    // result is joined with a comma in either case.
    QTest::newRow("lines") << QStringLiteral("Trans Nord GmbH\r\nHafenstraße 1\r\nD-50667 Köln")
                           << QStringLiteral("Trans Nord GmbH, Köln");
    QTest::newRow("name and town only")
        << QStringLiteral("Kovář Doprava s.r.o., Hlučín") << QStringLiteral("Kovář Doprava s.r.o., Hlučín");
    // With a single part there is no town, and no comma may be left hanging after the name.
    QTest::newRow("name only") << QStringLiteral("ČSAD") << QStringLiteral("ČSAD");
    QTest::newRow("empty") << QString() << QString();
}

void TstReport::nameAndTown() {
    QFETCH(QString, address);
    QFETCH(QString, expected);
    QCOMPARE(ReportFormat::nameAndTown(address), expected);
}

// Totals per currency: the rows grouped by a column, each group with its count and sums.
void TstReport::groupsByColumn() {
    ReportDataset ds(QStringLiteral("frxDBDataset1"), {QStringLiteral("mena"), QStringLiteral("castka")},
                     {Kind::Text, Kind::Decimal});
    ds.addRow({QStringLiteral("CZK"), QStringLiteral("1000.50")});
    ds.addRow({QStringLiteral("EUR"), QStringLiteral("20.00")});
    // The second CZK row does not follow the first one directly, so grouping has to gather rows
    // from the whole dataset and not just neighbours.
    ds.addRow({QStringLiteral("CZK"), QStringLiteral("-0.50")});
    Report r(kClock);
    // The section's name is the dataset's name, _podle_ and the column. The square brackets are
    // plain text that marks where each group begins and ends.
    r.loadFromText(QStringLiteral("t"), QStringLiteral("{{#frxDBDataset1_podle_mena}}[{{mena}} {{_pocet}} "
                                                       "{{_soucet.castka}}]{{/frxDBDataset1_podle_mena}}"));
    r.setDataset(ds);
    QString error;
    const auto p = r.prepare(&error);
    QVERIFY2(p, qPrintable(error));
    // CZK has two rows, 1000.50 - 0.50 = 1000.00, and EUR has one of 20.00. The groups must stand
    // side by side in this order.
    QVERIFY2(spaced(p->bodyHtml).contains(QStringLiteral("[CZK 2 1 000,00][EUR 1 20,00]")),
             qPrintable(p->bodyHtml));
}

void TstReport::templateTags() {
    Report r(kClock);
    // One template covers the tag kinds: a variable, a section repeated for each row with its row
    // number, the count, sum and first row of a dataset, a section shown for an empty dataset, and
    // today's date.
    r.loadFromText(QStringLiteral("t"),
                   QStringLiteral("<p>{{titul}}</p>{{#frxDBDataset1}}<tr><td>{{_radek}}</td><td>{{text}}</td>"
                                  "<td>{{celkem}}</td><td>{{splatnost}}</td></tr>{{/frxDBDataset1}}"
                                  "<p>n={{frxDBDataset1_pocet}} s={{frxDBDataset1_soucet.celkem}} "
                                  "f={{frxDBDataset1_prvni.cfakt}}</p>"
                                  "{{^frxDBDataset2}}<p>bez mist</p>{{/frxDBDataset2}}<p>dnes {{dnes}}</p>"));
    // The value contains markup, which must reach the page as visible text and not as bold type.
    r.setVariable(QStringLiteral("titul"), QStringLiteral("Opravný <b>doklad</b>"));
    r.setDataset(invoiceLines());
    // The dataset has a column but no rows, so the section opened with ^ is expected to appear.
    r.setDataset(ReportDataset(QStringLiteral("frxDBDataset2"), {QStringLiteral("n_misto")}, {Kind::Text}));
    QString error;
    const auto p = r.prepare(&error);
    QVERIFY2(p, qPrintable(error));
    const QString html = spaced(p->bodyHtml);
    QVERIFY(html.contains(QStringLiteral("<p>Opravný &lt;b&gt;doklad&lt;/b&gt;</p>")));
    QVERIFY(html.contains(
        QStringLiteral("<td>1</td><td>Přeprava Brno – Žilina</td><td>1 000,50</td><td>5.4.2023</td>")));
    QVERIFY(html.contains(QStringLiteral("<td>2</td><td>Clo &lt;A&amp;B&gt;</td><td>209,50</td>")));
    // The count is 2, the sum is 1000.50 + 209.50 and the last value is the first row's cfakt; all
    // three are used outside the row section.
    QVERIFY(html.contains(QStringLiteral("n=2 s=1 210,00 f=230100223")));
    QVERIFY(html.contains(QStringLiteral("bez mist")));
    QVERIFY(html.contains(QStringLiteral("<p>dnes 17.5.2024</p>"))); // the report's clock, not the system's
    QCOMPARE(p->created, kClock.now());
    // The template states no orientation, so portrait is the default.
    QCOMPARE(p->orientation, QPageLayout::Portrait);
}

void TstReport::templateErrors_data() {
    QTest::addColumn<QString>("text");
    // Each row is malformed in one way: a section without its end, a section closed under another
    // dataset's name, and a tag without its closing braces.
    QTest::newRow("unclosed section") << QStringLiteral("{{#frxDBDataset1}}<td>{{cfakt}}</td>");
    QTest::newRow("wrong close") << QStringLiteral("{{#frxDBDataset1}}x{{/frxDBDataset2}}");
    QTest::newRow("unclosed tag") << QStringLiteral("<p>{{titul</p>");
}

void TstReport::templateErrors() {
    QFETCH(QString, text);
    Report r(kClock);
    r.loadFromText(QStringLiteral("vadna"), text);
    r.setDataset(invoiceLines());
    QString error;
    QVERIFY(!r.prepare(&error));
    // The error must carry the name given to the template, so that the user can tell which one is
    // at fault.
    QVERIFY2(error.contains(QStringLiteral("vadna")), qPrintable(error));

    Report missing(kClock);
    // Loading a file that is not there is not checked at this point; the failure is expected from
    // prepare(), with the full path in its message. The error string still holds the earlier text,
    // so finding the path also proves that it was replaced.
    missing.loadFromFile(QStringLiteral("/nonexistent/fr3/sest9.html"));
    QVERIFY(!missing.prepare(&error));
    QVERIFY(error.contains(QStringLiteral("/nonexistent/fr3/sest9.html")));
}

// A short list is laid out as one document, a long one page by page: both repeat the header row,
// number the pages and show every row once, also when notes of one to three lines make the rows'
// heights differ from page to page.
void TstReport::pagesRepeatHeaderAndNumber_data() {
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("notes");
    QTest::addColumn<QString>("total");
    // Row i is priced at i * 1000, so the total is 1000 * n(n + 1) / 2: 150 rows give 11325 * 1000
    // and 700 rows give 245350 * 1000.
    QTest::newRow("one document") << 150 << false << QStringLiteral("Celkem 11 325 000,00");
    QTest::newRow("page by page") << 700 << false << QStringLiteral("Celkem 245 350 000,00");
    QTest::newRow("wrapped notes") << 700 << true << QStringLiteral("Celkem 245 350 000,00");
}

void TstReport::pagesRepeatHeaderAndNumber() {
    QFETCH(int, rows);
    QFETCH(bool, notes);
    QFETCH(QString, total);
    ReportDataset ds(QStringLiteral("frxDBDataset1"),
                     {QStringLiteral("cisloc"), QStringLiteral("pc"), QStringLiteral("pozn")},
                     {Kind::Text, Kind::Decimal, Kind::Text});
    // The test for 7 comes before the test for 3, so row 21, divisible by both, gets the longer
    // note.
    for (int i = 1; i <= rows; ++i) {
        // Every 7th row a note of three lines, every 3rd one of two.
        const int repeats = !notes ? 0 : i % 7 == 0 ? 10 : i % 3 == 0 ? 4 : 0;
        // The number is padded to five digits, so row 7 is 202100007. With all keys equally long,
        // none is part of another, and the count of each in the text below is exact.
        ds.addRow({QStringLiteral("2021%1").arg(i, 5, 10, QChar(u'0')), QStringLiteral("%1.00").arg(i * 1000),
                   QStringLiteral("Nakládka Brno, vykládka Žilina & zpět; ").repeated(repeats)});
    }
    Report r(kClock);
    // The head sets landscape, the thead is the part to be repeated on each page, and the text
    // between the paticka comments is the page footer, where strana and stran become the page
    // number and the page count.
    r.loadFromText(
        QStringLiteral("seznam"),
        QStringLiteral(
            "<html><head><title>Seznam objednávek</title>"
            "<meta name=\"orientation\" content=\"landscape\"></head><body>"
            "<table><thead><tr><th>Číslo zakázky</th><th>Prodejní cena</th><th>Poznámka</th></tr></thead>"
            "{{#frxDBDataset1}}<tr><td>{{cisloc}}</td><td>{{pc}}</td><td>{{pozn}}</td></tr>"
            "{{/frxDBDataset1}}"
            "</table><p>Celkem {{frxDBDataset1_soucet.pc}}</p>"
            "<!--paticka--><p>strana {{strana}}/{{stran}}</p><!--/paticka--></body></html>"));
    r.setDataset(ds);
    QString error;
    const auto p = r.prepare(&error);
    QVERIFY2(p, qPrintable(error));
    QCOMPARE(p->orientation, QPageLayout::Landscape);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("seznam.pdf"));
    QVERIFY(ReportRenderer::writePdf(*p, path));
    const QString info = pdfInfo(path);
    // If the output has no page count, the captured text is empty and toInt() gives 0, so the
    // lower bound below fails.
    const int pages = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info).captured(1).toInt();
    // The lower bound makes sure that there are page breaks to test; the wrapped notes need far
    // more pages.
    QVERIFY2(pages >= (notes ? 20 : 3), qPrintable(info));
    // A4 landscape in points; the size is accepted rounded or with two decimals.
    QVERIFY2(info.contains(QStringLiteral("842 x 595")) || info.contains(QStringLiteral("841.89 x 595.28")),
             qPrintable(info));
    const QString text = spaced(pdfText(path));
    // The heading is expected exactly once for each page, which catches both a page without it and
    // a page that has it twice.
    QCOMPARE(text.count(QStringLiteral("Číslo zakázky")), pages);
    for (int i = 1; i <= pages; ++i)
        QVERIFY2(text.contains(QStringLiteral("strana %1/%2").arg(i).arg(pages)),
                 qPrintable(text.right(400)));
    // A count of 0 would be a row lost at a page break, and a count of 2 a row printed on both
    // sides of it.
    for (int i = 1; i <= rows; ++i)
        QCOMPARE(text.count(QStringLiteral("2021%1").arg(i, 5, 10, QChar(u'0'))), 1);
    QVERIFY(text.contains(total));
}

// A table row whose cells wrap into several lines is never cut at a page's foot: it starts the next
// page whole (an invoice line stays on one page).
void TstReport::rowNeverSplitsAcrossPages() {
    // The first and last words of every long text carry the row number, so a row cut by a page
    // break shows up as words on two pages.
    ReportDataset ds(QStringLiteral("frxDBDataset1"), {QStringLiteral("cislo"), QStringLiteral("text")},
                     {Kind::Text, Kind::Text});
    // The text is repeated 1 + i % 4 times, so row 3 has four repeats and row 4 has one. Uneven
    // heights make the page ends fall at different points within the list.
    for (int i = 1; i <= 90; ++i)
        ds.addRow({QStringLiteral("R%1").arg(i, 3, 10, QChar(u'0')),
                   QString(QStringLiteral("zacatek%1 ").arg(i) +
                           QStringLiteral("přeprava Brno – Žilina ").repeated(1 + i % 4) +
                           QStringLiteral("konec%1").arg(i))});
    Report r(kClock);
    // The table takes 60% of the width, which leaves less room for the text and makes the longer
    // ones wrap.
    r.loadFromText(
        QStringLiteral("fa1"),
        QStringLiteral("<html><body><p>Faktura</p><table width=\"60%\" border=\"1\" cellspacing=\"0\">"
                       "<thead><tr><td>Zakázka</td><td>Text</td></tr></thead>"
                       "{{#frxDBDataset1}}<tr><td>{{cislo}}</td><td>{{text}}</td></tr>{{/frxDBDataset1}}"
                       "</table><p>Celkem</p></body></html>"));
    r.setDataset(ds);
    QString error;
    const auto p = r.prepare(&error);
    QVERIFY2(p, qPrintable(error));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fa1.pdf"));
    QVERIFY(ReportRenderer::writePdf(*p, path));
    // A later word with the same text replaces the earlier page number. That does no harm to the
    // words looked up below, as each belongs to a single row.
    QHash<QString, int> pageOf;
    for (const PdfWord& w : pdfWords(path))
        pageOf.insert(w.text, w.pageNo);
    // At least three pages mean at least two breaks at which a row could have been cut.
    QVERIFY(pdfPageCount(path) >= 3);
    for (int i = 1; i <= 90; ++i) {
        // value() gives 0 for a word that was not found, and pages count from 1, so the check that
        // follows catches a missing row.
        const int page = pageOf.value(QStringLiteral("R%1").arg(i, 3, 10, QChar(u'0')));
        QVERIFY(page > 0);
        // Whole words are looked up, so zacatek1 is not mistaken for zacatek10 although these
        // numbers are not padded.
        QCOMPARE(pageOf.value(QStringLiteral("zacatek%1").arg(i)), page);
        QCOMPARE(pageOf.value(QStringLiteral("konec%1").arg(i)), page);
    }
}

// An invoice whose lines fit its first page with the totals overleaf, and one whose lines go on over
// the page: every line once, the totals on the last page, and on every page the lines' table as wide
// as the frame above it (the template's widths, with collapsed borders), its last column ending
// where the frame's right-aligned text does.
void TstReport::linesKeepTheFramesWidth_data() {
    QTest::addColumn<int>("rows");
    QTest::newRow("totals overleaf") << 30;
    QTest::newRow("lines over the page") << 70;
}

void TstReport::linesKeepTheFramesWidth() {
    QFETCH(int, rows);
    ReportDataset ds(QStringLiteral("frxDBDataset1"), {QStringLiteral("cislo"), QStringLiteral("castka")},
                     {Kind::Text, Kind::Decimal});
    for (int i = 1; i <= rows; ++i)
        ds.addRow({QStringLiteral("R%1").arg(i, 3, 10, QChar(u'0')), QStringLiteral("%1.00").arg(i * 100)});
    // The frame and the lines share one opening tag, so width, border and padding are the same and
    // their right edges can be compared.
    const QString table =
        QStringLiteral("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"3\" border=\"1\" "
                       "style=\"border-collapse: collapse;\">");
    Report r(kClock);
    // The forty filler paragraphs push the closing word off the first page even when the rows
    // themselves fit on it.
    r.loadFromText(
        QStringLiteral("fa1"),
        QStringLiteral("<html><body>") + table +
            QStringLiteral("<tr><td align=\"right\">Dodavatel</td></tr></table><br>") + table +
            QStringLiteral("<thead><tr><td width=\"30%\">Zakázka</td><td width=\"70%\" "
                           "align=\"right\">Celkem</td></tr></thead>"
                           "{{#frxDBDataset1}}<tr><td>{{cislo}}</td><td align=\"right\">{{castka}}</td>"
                           "</tr>{{/frxDBDataset1}}</table>") +
            QStringLiteral("<p>mezera</p>").repeated(40) +
            QStringLiteral("<p>Rekapitulace</p></body></html>"));
    r.setDataset(ds);
    QString error;
    const auto p = r.prepare(&error);
    QVERIFY2(p, qPrintable(error));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fa1.pdf"));
    QVERIFY(ReportRenderer::writePdf(*p, path));
    const int pages = pdfPageCount(path);
    QVERIFY(pages >= 2);
    // The last occurrence of a word wins, so this map is used just for words that are printed
    // once; the repeated heading is collected separately in heads.
    QHash<QString, PdfWord> word;
    QHash<QString, int> count;
    QList<PdfWord> heads;
    for (const PdfWord& w : pdfWords(path)) {
        word.insert(w.text, w);
        ++count[w.text];
        if (w.text == QLatin1String("Celkem"))
            heads << w;
    }
    for (int i = 1; i <= rows; ++i)
        QCOMPARE(count.value(QStringLiteral("R%1").arg(i, 3, 10, QChar(u'0'))), 1);
    QCOMPARE(word.value(QStringLiteral("R001")).pageNo, 1);
    QCOMPARE(word.value(QStringLiteral("Rekapitulace")).pageNo, pages);
    // An empty list would let the loop below pass without comparing anything.
    QVERIFY(!heads.isEmpty());
    // The word is right-aligned in the frame's single cell, so its right edge marks where the text
    // of the last column should end as well.
    const double right = word.value(QStringLiteral("Dodavatel")).box.right();
    // The heading stands in the right-aligned last column and is repeated with the table, so each
    // page that carries lines is measured. Less than one point of difference is accepted.
    for (const PdfWord& head : heads)
        QVERIFY2(
            qAbs(head.box.right() - right) < 1.0,
            qPrintable(QStringLiteral("page %1: %2 / %3").arg(head.pageNo).arg(head.box.right()).arg(right)));
}

// The shipped list templates over a few thousand rows with long texts: every word of every page lies
// inside the printable area (A4 landscape less the 12 mm margins), and every row is printed once.
void TstReport::longListsStayInsideThePage_data() {
    QTest::addColumn<QString>("templ");
    // The key is the column whose values the test later counts, one for each row.
    QTest::addColumn<QString>("key");
    QTest::newRow("sest1") << QStringLiteral("sest1") << QStringLiteral("cisloc");
    QTest::newRow("sest2") << QStringLiteral("sest2") << QStringLiteral("cfakt");
    QTest::newRow("sest3") << QStringLiteral("sest3") << QStringLiteral("cisloc");
}

void TstReport::longListsStayInsideThePage() {
    QFETCH(QString, templ);
    QFETCH(QString, key);
    const int rows = 2000;
    Report r(kClock);
    r.loadFromFile(QStringLiteral(DORVA_SOURCE_DIR "/fr3/") + templ + QStringLiteral(".html"));
    QVERIFY(r.isLoaded());
    // The rows are made from the template's text, so the template has to be loaded first.
    r.setDataset(wideListRows(r.templateText(), key, rows));
    r.setVariable(QStringLiteral("titul"), QStringLiteral("všechny objednávky"));
    QString error;
    const auto p = r.prepare(&error);
    QVERIFY2(p, qPrintable(error));
    QTemporaryDir dir;
    const QString path = dir.filePath(templ + QStringLiteral(".pdf"));
    QVERIFY(ReportRenderer::writePdf(*p, path));
    const QList<PdfWord> words = pdfWords(path);
    QVERIFY(words.size() > rows);
    // 12 mm is 12 / 25.4 * 72 = 34.02 points, and half a point less gives about 33.52.
    const double margin = 12.0 / 25.4 * 72 - 0.5; // half a point for the glyphs' own bearings
    int keys = 0;
    int dates = 0;
    // The pattern is anchored at both ends, so a date broken over two lines yields two words that
    // do not match and are not counted.
    static const QRegularExpression date(QStringLiteral("^\\d{1,2}\\.\\d{1,2}\\.\\d{4}$"));
    for (const PdfWord& w : words) {
        if (date.match(w.text).hasMatch())
            ++dates;
        // The same margin is applied to all four sides, with the page's own width and height
        // giving the right and bottom limits.
        QVERIFY2(w.box.left() >= margin && w.box.right() <= w.page.width() - margin &&
                     w.box.top() >= margin && w.box.bottom() <= w.page.height() - margin,
                 qPrintable(QStringLiteral("page %1: \"%2\" at %3..%4 of %5")
                                .arg(w.pageNo)
                                .arg(w.text)
                                .arg(w.box.left())
                                .arg(w.box.right())
                                .arg(w.page.width())));
        // A key is K and nine digits. toInt() gives 0 for anything that is not a number, so other
        // ten-letter words beginning with K are not counted.
        if (w.text.startsWith(QStringLiteral("K")) && w.text.size() == 10 && w.text.mid(1).toInt() > 0)
            ++keys;
    }
    QCOMPARE(keys, rows);   // every row once, none lost at a page break
    QVERIFY(dates >= rows); // each date whole, never broken inside
}

// The PDF writer's pages are laid out in worker threads; a printer's in the one thread. Both give
// the same words at the same places on the same pages.
void TstReport::threadedPagesMatchOneThread() {
    // Writes one prepared report in two ways, so that any difference between the files comes from
    // the layout and not from the data.
    Report r(kClock);
    r.loadFromFile(QStringLiteral(DORVA_SOURCE_DIR "/fr3/sest1.html"));
    r.setDataset(wideListRows(r.templateText(), QStringLiteral("cisloc"), 600));
    QString error;
    const auto p = r.prepare(&error);
    QVERIFY2(p, qPrintable(error));
    QTemporaryDir dir;
    const QString threaded = dir.filePath(QStringLiteral("threaded.pdf"));
    QVERIFY(ReportRenderer::writePdf(*p, threaded));
    const QString serial = dir.filePath(QStringLiteral("serial.pdf"));
    {
        // The printer lives in its own block, so that its file is finished before the words are
        // read from it.
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(serial);
        // Both files must use the renderer's resolution, or rounding of positions could differ
        // between them.
        printer.setResolution(ReportRenderer::kResolution);
        ReportRenderer::paint(*p, &printer);
    }
    const QList<PdfWord> a = pdfWords(threaded);
    // Makes sure that there is something to compare, since two empty lists would also match.
    QVERIFY(a.size() > 600);
    const QString differ = wordsDiffer(a, pdfWords(serial), 0.01);
    QVERIFY2(differ.isEmpty(), qPrintable(differ));
}

// A page painted on its own, in any order, says what it says when the pages are painted in order
// for the PDF (chunks laid out ahead in worker threads); a page past the end paints nothing.
void TstReport::pagesPaintAloneInAnyOrder() {
    Report r(kClock);
    r.loadFromFile(QStringLiteral(DORVA_SOURCE_DIR "/fr3/sest1.html"));
    r.setDataset(wideListRows(r.templateText(), QStringLiteral("cisloc"), 600));
    QString error;
    const auto p = r.prepare(&error);
    QVERIFY2(p, qPrintable(error));
    int pdfPages = 0;
    // The call is made for the page count it stores through the pointer; the PDF it returns is not
    // used.
    ReportRenderer::pdf(*p, &pdfPages);

    // The writer keeps a pointer to the buffer, so each buffer below is declared before its writer
    // and outlives it.
    auto writer = [](QBuffer& sink) {
        sink.open(QIODevice::WriteOnly);
        auto w = std::make_unique<QPdfWriter>(&sink);
        w->setResolution(ReportRenderer::kResolution);
        return w;
    };
    QBuffer sinkA;
    const auto a = writer(sinkA);
    ReportPages inOrder(*p, a.get());
    // This object alone lays its pages out ahead; the second one, further down, is asked for
    // single pages without that step, and both must give the same text.
    inOrder.layOutAhead();
    QCOMPARE(inOrder.pageCount(), pdfPages);
    // With more than ten pages, the first two, the middle three and the last one are all different
    // pages.
    QVERIFY(pdfPages > 10);
    QStringList texts;
    for (int i = 0; i < pdfPages; ++i)
        texts << paintedText([&](QPainter& painter) { inOrder.paintPage(i, painter); });
    // Matches K and nine digits, the first four of them zeros, which covers the keys of all 600
    // rows, such as K000000300.
    static const QRegularExpression key(QStringLiteral("K0000\\d{5}"));
    QCOMPARE(texts.join(u' ').count(key), 600); // every row on exactly one page

    QBuffer sinkB;
    const auto b = writer(sinkB);
    ReportPages alone(*p, b.get());
    const int mid = pdfPages / 2;
    // The order jumps from the end to the start and steps backwards around the middle. The middle
    // page is painted twice, so leftovers from other pages would show as a difference.
    for (int i : {pdfPages - 1, 0, mid, mid - 1, mid + 1, 1, mid})
        QCOMPARE(paintedText([&](QPainter& painter) { alone.paintPage(i, painter); }), texts.at(i));
    // Pages count from zero, so this index is the first one past the end.
    QCOMPARE(paintedText([&](QPainter& painter) { alone.paintPage(pdfPages, painter); }), QString());
}

// The middle pages of a long list are painted without text documents: they show the same words at the
// same places on the same pages as pages drawn from documents, for the shipped list templates with
// texts that wrap and for a narrower table with spaced cells, wider borders and paddings.
void TstReport::directPagesMatchDocuments_data() {
    QTest::addColumn<QString>("templ");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("bold"); // a key shown in bold: a row of its own kind in the list
    QTest::newRow("sest1") << QStringLiteral("sest1") << QStringLiteral("cisloc") << QString();
    QTest::newRow("sest2") << QStringLiteral("sest2") << QStringLiteral("cfakt") << QString();
    // An empty template name selects the table written out in the test below.
    QTest::newRow("spaced cells") << QString() << QStringLiteral("cislo") << QString();
    // Key 300 of 600 lies in the middle of the list, on a page that would be painted directly were
    // it not for the bold row.
    QTest::newRow("sest1, a bold row")
        << QStringLiteral("sest1") << QStringLiteral("cisloc") << QStringLiteral("K000000300");
}

void TstReport::directPagesMatchDocuments() {
    QFETCH(QString, templ);
    QFETCH(QString, key);
    QFETCH(QString, bold);
    const int rows = 600;
    Report r(kClock);
    if (templ.isEmpty()) {
        // Spacing between cells, a width of 80%, a coloured border and a right-aligned column that
        // does not wrap are details the direct painting has to place as a document would.
        r.loadFromText(
            QStringLiteral("mezery"),
            QStringLiteral(
                "<html><head><style>td.c { text-align: right; white-space: nowrap; }</style></head><body>"
                "<p>Seznam</p><table width=\"80%\" cellspacing=\"3\" cellpadding=\"3\" border=\"1\" "
                "style=\"border-color: #336699; border-style: "
                "solid;\"><thead><tr><th>Číslo</th><th>Text</th><th>Částka</th></tr>"
                "</thead>{{#frxDBDataset1}}<tr><td>{{cislo}}</td><td>{{text}}</td><td class=\"c\">{{nc}}</td>"
                "</tr>{{/frxDBDataset1}}</table><p>Konec</p>"
                "<!--paticka--><p>strana {{strana}}/{{stran}}</p><!--/paticka--></body></html>"));
    } else {
        r.loadFromFile(QStringLiteral(DORVA_SOURCE_DIR "/fr3/") + templ + QStringLiteral(".html"));
    }
    r.setDataset(wideListRows(r.templateText(), key, rows));
    QString error;
    auto p = r.prepare(&error);
    QVERIFY2(p, qPrintable(error));
    if (!bold.isEmpty()) {
        // The pattern runs from the end of the opening tag to the closing one, so it matches a
        // cell that holds nothing but the key.
        const QString cell = u'>' + bold + QStringLiteral("</td>");
        // replace() does nothing silently when the text is absent, and the case would then pass
        // without any bold row.
        QVERIFY(p->bodyHtml.contains(cell));
        p->bodyHtml.replace(cell, QStringLiteral("><b>") + bold + QStringLiteral("</b></td>"));
    }
    QTemporaryDir dir;
    // The checks inside return an empty path instead of using QVERIFY, which returns without a
    // value and so does not fit a lambda that returns a string. The caller turns the empty path
    // into a failure.
    auto write = [&](const QString& name, bool direct) {
        const QString path = dir.filePath(name);
        QPdfWriter writer(path);
        writer.setResolution(ReportRenderer::kResolution);
        if (direct) {
            // This object is made just to count pages. With 20 pages at least 10 must be direct,
            // and with a bold row at most 17, since the first, the last and the bold row's page
            // are drawn from documents.
            ReportPages pages(*p, &writer);
            // Most pages are painted directly: all but the first, the last and a few on either side.
            if (pages.directPageCount() < pages.pageCount() / 2)
                return QString();
            // The page of the bold row, as every unusual one, is drawn from its document.
            if (!bold.isEmpty() && pages.directPageCount() > pages.pageCount() - 3)
                return QString();
        }
        // The last argument chooses between direct painting and documents; report, resolution and
        // writer type are the same for both files.
        ReportRenderer::paint(*p, &writer, direct);
        return path;
    };
    const QString direct = write(QStringLiteral("direct.pdf"), true);
    QVERIFY2(!direct.isEmpty(), "the middle pages are not painted directly, or the bold row's page is");
    const QList<PdfWord> a = pdfWords(direct);
    QVERIFY(a.size() > rows);
    // A shift of less than 0.05 points is accepted, since the positions are worked out in two
    // different ways.
    const QString differ = wordsDiffer(a, pdfWords(write(QStringLiteral("documents.pdf"), false)), 0.05);
    QVERIFY2(differ.isEmpty(), qPrintable(differ));
}

void TstReport::portraitAndAuthor() {
    Report r(kClock);
    // The title holds a tag too, so the PDF's title must show the number and not the tag.
    r.loadFromText(QStringLiteral("fa1"),
                   QStringLiteral("<html><head><title>Faktura {{cislo}}</title></head><body>"
                                  "<h1>Faktura - daňový doklad</h1><p>Příliš žluťoučký kůň "
                                  "úpěl ďábelské ódy</p></body></html>"));
    r.setVariable(QStringLiteral("cislo"), QStringLiteral("230100223"));
    QString error;
    const auto p = r.prepare(&error);
    QVERIFY(p);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fa1.pdf"));
    QFile old(path);
    // The old file is made large, so that writing over its beginning without cutting it off would
    // leave the rest of the old bytes behind.
    QVERIFY(old.open(QIODevice::WriteOnly) && old.write(QByteArray(100000, 'x')) > 0);
    old.close();
    QVERIFY(ReportRenderer::writePdf(*p, path)); // replaces the existing file
    const QString info = pdfInfo(path);
    // The blanks after the label are the column padding of the listing that pdfInfo() returns, so
    // they must match exactly.
    QVERIFY2(info.contains(QStringLiteral("Author:          Spedice dorva")), qPrintable(info));
    QVERIFY(info.contains(QStringLiteral("Title:           Faktura 230100223")));
    QVERIFY(!info.contains(QStringLiteral("FastReport")));
    // A4 portrait in points, again accepted rounded or with decimals.
    QVERIFY(info.contains(QStringLiteral("595 x 842")) || info.contains(QStringLiteral("595.28 x 841.89")));
    // The sentence is a familiar Czech pangram full of accented letters, which must survive the
    // way into the PDF and back out as text.
    QVERIFY(pdfText(path).contains(QStringLiteral("Příliš žluťoučký kůň úpěl ďábelské ódy")));
}

// A report written again unchanged (its pages are not laid out again) carries the creation date of
// the report written, not that of the first writing; a changed report is laid out anew.
void TstReport::reportWrittenAgainHasItsOwnDate() {
    Report r(kClock);
    r.loadFromText(QStringLiteral("fa1"),
                   QStringLiteral("<html><head><title>Faktura</title></head><body><p>Obsah {{cislo}}</p>"
                                  "</body></html>"));
    r.setVariable(QStringLiteral("cislo"), QStringLiteral("1"));
    QString error;
    const auto p = r.prepare(&error);
    QVERIFY(p);
    // The copy differs from the first report in nothing but its creation time, so the second
    // writing has unchanged content with a new date.
    PreparedReport later = *p;
    later.created = p->created.addDays(1);
    QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("first.pdf"));
    const QString again = dir.filePath(QStringLiteral("again.pdf"));
    QVERIFY(ReportRenderer::writePdf(*p, first));
    QVERIFY(ReportRenderer::writePdf(later, again));
    QVERIFY2(pdfInfo(first).contains(QStringLiteral(" May 17 ")), qPrintable(pdfInfo(first)));
    QVERIFY2(pdfInfo(again).contains(QStringLiteral(" May 18 ")), qPrintable(pdfInfo(again)));
    // Reading text from a PDF can add line and page ends, so the text is trimmed before the
    // comparison.
    QCOMPARE(pdfText(again).trimmed(), QStringLiteral("Obsah 1"));
    r.setVariable(QStringLiteral("cislo"), QStringLiteral("2"));
    const auto changed = r.prepare(&error);
    // The report is written just when it was prepared, and it replaces again.pdf, so the old text
    // must be gone from the same path.
    QVERIFY(changed && ReportRenderer::writePdf(*changed, again));
    QCOMPARE(pdfText(again).trimmed(), QStringLiteral("Obsah 2"));
}

// A report prepared again (the preview, then the export) takes the time of the second preparation,
// and a new day, a dataset or a template given in between all show in its text.
void TstReport::preparedAgainFollowsEveryChange() {
    // The test needs a clock it can move, so it does not use the shared constant. Starting at
    // 23:59:58, one second later is still 17 May, and two more give 00:00:01 on 18 May.
    FixedClock clock(QDateTime(QDate(2024, 5, 17), QTime(23, 59, 58)));
    Report r(clock);
    r.loadFromText(QStringLiteral("fa1"), QStringLiteral("<p>{{dnes}} {{frxDBDataset1_pocet}}</p>"));
    ReportDataset ds(QStringLiteral("frxDBDataset1"), {QStringLiteral("cislo")}, {Kind::Text});
    ds.addRow({QStringLiteral("1")});
    r.setDataset(ds);
    QString error;
    const auto first = r.prepare(&error);
    QVERIFY(first && first->bodyHtml.contains(QStringLiteral("17.5.2024 1")));
    clock.advanceSeconds(1);
    const auto again = r.prepare(&error);
    QVERIFY(again);
    // Within the same day the text is identical, while the creation time must still be that of the
    // second call.
    QCOMPARE(again->bodyHtml, first->bodyHtml);
    QCOMPARE(again->created, clock.now());
    clock.advanceSeconds(2); // past midnight
    QVERIFY(r.prepare(&error)->bodyHtml.contains(QStringLiteral("18.5.2024 1")));
    ds.addRow({QStringLiteral("2")});
    // The dataset is handed over again under the same name and must replace the earlier one: the
    // count goes from 1 to 2.
    r.setDataset(ds);
    QVERIFY(r.prepare(&error)->bodyHtml.contains(QStringLiteral("18.5.2024 2")));
    // Loading another template keeps the dataset already set, so the count is still 2.
    r.loadFromText(QStringLiteral("fa1"), QStringLiteral("<p>jiná {{frxDBDataset1_pocet}}</p>"));
    QVERIFY(r.prepare(&error)->bodyHtml.contains(QStringLiteral("jiná 2")));
}

void TstReport::presenterWritesPreviewOrReportsError() {
    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    PreviewPresenter presenter(dialogs);
    // Preview files go to the temporary folder, where the test can look for them by the report's
    // name.
    presenter.setPreviewFolder(dir.path());

    Report good(kClock);
    good.loadFromText(QStringLiteral("sest4"), QStringLiteral("<p>{{frxDBDataset1_pocet}} faktur</p>"));
    good.setDataset(invoiceLines());
    QVERIFY(presenter.show(good));
    // The file is named after the name given to the template, and its text shows the count of the
    // two rows in invoiceLines().
    QVERIFY(pdfText(dir.filePath(QStringLiteral("sest4.pdf"))).contains(QStringLiteral("2 faktur")));
    QVERIFY(dialogs.calls().isEmpty());

    Report bad(kClock);
    // The section has no end, so preparing fails in both calls below.
    bad.loadFromText(QStringLiteral("sest2"), QStringLiteral("{{#frxDBDataset1}}"));
    QVERIFY(!presenter.show(bad));
    QVERIFY(!presenter.exportPdf(bad, dir.filePath(QStringLiteral("fa.pdf"))));
    // One error for show() and one for exportPdf(); the good report before them added none.
    QCOMPARE(dialogs.callsOf(ScriptedDialogs::Kind::ShowError).size(), 2);
    // A report that cannot be prepared must leave no file behind, whether in the preview folder or
    // at the export path.
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("sest2.pdf"))));
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("fa.pdf"))));
}

// Supplies main() with the application object that fonts and text layout rely on. The moc file is
// included after it because the class is declared in a source file and not in a header.
QTEST_MAIN(TstReport)
#include "tst_report.moc"
