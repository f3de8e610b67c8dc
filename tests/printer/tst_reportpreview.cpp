// The preview window: pages painted as they come into sight, the same pages and texts as the PDF,
// navigation, zoom, printing a range and the PDF export.
#include "AccessibleNames.h"
#include "ListRows.h"
#include "PageText.h"
#include "PdfText.h"
#include "common/Clock.h"
#include "common/Db.h"
#include "printer/report/PreviewPages.h"
#include "printer/report/Report.h"
#include "printer/report/ReportPages.h"
#include "printer/report/ReportRenderer.h"
#include "printer/report/StreamedList.h"
#include "printer/ui/PageView.h"
#include "printer/ui/ReportPreview.h"
#include "support/ScriptedDialogs.h"

#include <QAction>
#include <QLineEdit>
#include <QPrinter>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const FixedClock kClock(QDateTime(QDate(2024, 5, 17), QTime(9, 30)));

// The order list of `rows` rows with texts that wrap in their columns.
PreparedReport orderList(int rows) {
    Report r(kClock);
    r.loadFromFile(QStringLiteral(DORVA_SOURCE_DIR "/fr3/sest1.html"));
    r.setDataset(wideListRows(r.templateText(), QStringLiteral("cisloc"), rows));
    r.setVariable(QStringLiteral("titul"), QStringLiteral("Rok 2024"));
    QString error;
    std::optional<PreparedReport> p = r.prepare(&error);
    if (!p)
        qFatal("%s", qPrintable(error));
    return *p;
}

// The rows of a dataset handed out in steps as a database source does, counting those handed out;
// with `failAt`, asking for rows once that many were handed out throws the error of a lost
// connection.
class StepRows : public ReportRowSource {
public:
    explicit StepRows(ReportDataset rows, qsizetype failAt = -1) : rows_(std::move(rows)), failAt_(failAt) {}

    ReportDataset next(int max) override {
        if (failAt_ >= 0 && served_ >= failAt_)
            throw DbError(DbError::Kind::Lost, QStringLiteral("Lost connection to server during query"),
                          2013);
        QList<ReportDataset::Kind> kinds;
        for (int c = 0; c < rows_.columns().size(); ++c)
            kinds << rows_.kind(c);
        ReportDataset part(QStringLiteral("radky"), rows_.columns(), kinds);
        for (qsizetype r = served_; r < qMin(served_ + max, rows_.rowCount()); ++r)
            part.addRow(rows_.row(r));
        served_ += part.rowCount();
        return part;
    }
    qsizetype served() const { return served_; }

private:
    ReportDataset rows_;
    qsizetype failAt_;
    qsizetype served_ = 0;
};

// A list template prepared with its rows bound, and with the same rows from a source in steps.
struct TwoWays {
    PreparedReport whole;
    PreparedReport stepped;
    std::shared_ptr<StepRows> source;
};

TwoWays twoWays(const QString& templ, const ReportDataset& rows, qsizetype failAt = -1) {
    TwoWays t;
    for (const bool stepped : {false, true}) {
        Report r(kClock);
        r.loadFromFile(QStringLiteral(DORVA_SOURCE_DIR "/fr3/") + templ + QStringLiteral(".html"));
        r.setVariable(QStringLiteral("titul"), QStringLiteral("Rok 2024"));
        if (stepped) {
            t.source = std::make_shared<StepRows>(rows, failAt);
            r.setDataset(rows.name(), t.source);
        } else {
            r.setDataset(rows);
        }
        QString error;
        std::optional<PreparedReport> p = r.prepare(&error);
        if (!p)
            qFatal("%s", qPrintable(error));
        (stepped ? t.stepped : t.whole) = *p;
    }
    return t;
}

QString templateText(const QString& templ) {
    QFile f(QStringLiteral(DORVA_SOURCE_DIR "/fr3/") + templ + QStringLiteral(".html"));
    f.open(QIODevice::ReadOnly);
    return QString::fromUtf8(f.readAll());
}

// The words of a text in order of their sorting, no-break spaces as blanks.
QStringList words(QString text) {
    QStringList w = text.replace(QChar(0x00A0), u' ')
                        .split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    w.sort();
    return w;
}

// A PDF file but for the PDF writer's own time stamp (the document information that follows it holds
// the report's).
QString pdfBytes(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    static const QRegularExpression stamp(QStringLiteral("/CreationDate \\(D:\\d{14}Z\\)"));
    return QString::fromLatin1(f.readAll()).replace(stamp, QString());
}

QString pdfPageText(const QString& path, int page) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                          QString::number(page), path, QStringLiteral("-")});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

// The words a preview page paints, a word broken after its hyphen joined as pdftotext joins it.
QStringList previewWords(PreviewPages& pages, int index) {
    static const QRegularExpression broken(QStringLiteral("(\\S)- (?=\\S)"));
    return words(paintedText([&](QPainter& painter) {
                     pages.paint(index, painter);
                 }).replace(broken, QStringLiteral("\\1")));
}

class TstReportPreview : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void longListShowsItsFirstPageAtOnce();
    void documentWithoutListIsWholeAtOnce();
    void navigationAndZoom();
    void printsARangeAndExports();
    void zoomAndPageField_data();
    void zoomAndPageField();
    void listInStepsRendersAsWhole_data();
    void listInStepsRendersAsWhole();
    void listPreviewShowsItsFirstPageBeforeTheRowsAreRead_data();
    void listPreviewShowsItsFirstPageBeforeTheRowsAreRead();
    void listRowsThatFailToComeCloseThePreview();
};

// The first page of 20 000 rows shows before the rest is fitted, with "…" for the page count; the
// rest is fitted while the window waits, and then the preview has the PDF's pages, its first, a
// middle and its last page with the PDF's words.
void TstReportPreview::longListShowsItsFirstPageAtOnce() {
    const PreparedReport p = orderList(20000);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("sest1.pdf"));
    QVERIFY(ReportRenderer::writePdf(p, pdf));
    const int pdfPages =
        QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(pdfInfo(pdf)).captured(1).toInt();
    QVERIFY(pdfPages > 1000);

    ScriptedDialogs dialogs;
    QPrinter printer;
    const auto preview = makePreviewWindow(p, dialogs, printer, nullptr);
    PreviewPages& pages = preview->pages();
    QVERIFY(!pages.complete());
    QCOMPARE(preview->pageField()->text(), QStringLiteral("1 / …"));
    QVERIFY(previewWords(pages, 0).contains(QStringLiteral("1/…")));
    preview->show();
    QVERIFY(QTest::qWaitForWindowExposed(preview.get()));
    QTRY_VERIFY(preview->pageView()->paintedPages().contains(0));
    QVERIFY(preview->pageView()->paintedPages().size() <= 3); // only the pages in sight

    QTRY_VERIFY_WITH_TIMEOUT(pages.complete(), 60000);
    QCOMPARE(pages.pageCount(), pdfPages);
    QCOMPARE(preview->pageField()->text(), QStringLiteral("1 / %1").arg(pdfPages));
    QVERIFY(pages.cachedPages() <= 8);
    for (int page : {1, pdfPages / 2, pdfPages}) {
        const QStringList pdfWords = words(pdfPageText(pdf, page));
        QVERIFY(pdfWords.size() > 20);
        QCOMPARE(previewWords(pages, page - 1), pdfWords);
    }
}

// A body that is not a long list is laid out whole at once: the page count is known from the start
// and every page says what the PDF's page says.
void TstReportPreview::documentWithoutListIsWholeAtOnce() {
    QString body;
    for (int i = 1; i <= 150; ++i)
        body += QStringLiteral("<p>Odstavec %1: Příliš žluťoučký kůň úpěl ďábelské ódy.</p>").arg(i);
    Report r(kClock);
    r.loadFromText(
        QStringLiteral("dopis"),
        QStringLiteral("<html><body>") + body +
            QStringLiteral("<!--paticka--><p>strana {{strana}}/{{stran}}</p><!--/paticka--></body></html>"));
    QString error;
    const std::optional<PreparedReport> p = r.prepare(&error);
    QVERIFY2(p, qPrintable(error));
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("dopis.pdf"));
    QVERIFY(ReportRenderer::writePdf(*p, pdf));

    PreviewPages pages(*p);
    QVERIFY(pages.complete());
    QVERIFY(pages.pageCount() > 2);
    QVERIFY(
        pdfInfo(pdf).contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(pages.pageCount()))));
    for (int page = 1; page <= pages.pageCount(); ++page)
        QCOMPARE(previewWords(pages, page - 1), words(pdfPageText(pdf, page)));
    QVERIFY(previewWords(pages, 1).contains(QStringLiteral("2/%1").arg(pages.pageCount())));
}

// The tool bar's page commands and the page field move through the pages; the zoom commands fit
// the page to the view or change its size by steps.
void TstReportPreview::navigationAndZoom() {
    const PreparedReport p = orderList(600);
    ScriptedDialogs dialogs;
    QPrinter printer;
    const auto preview = makePreviewWindow(p, dialogs, printer, nullptr);
    preview->showNormal();
    preview->resize(1000, 700);
    QVERIFY(QTest::qWaitForWindowExposed(preview.get()));
    QTRY_VERIFY(preview->pages().complete());
    const int n = preview->pages().pageCount();
    QVERIFY(n > 5);
    PageView* view = preview->pageView();
    QLineEdit* field = preview->pageField();
    auto press = [&](const char* caption) {
        QAction* a = preview->action(QString::fromUtf8(caption));
        QVERIFY2(a, caption);
        a->trigger();
    };
    const struct {
        const char* caption;
        int page;
    } steps[] = {{"Další strana", 2}, {"Další strana", 3}, {"Předchozí strana", 2}, {"Poslední strana", n},
                 {"Další strana", n}, {"První strana", 1}, {"Předchozí strana", 1}};
    for (const auto& step : steps) {
        press(step.caption);
        QCOMPARE(field->text(), QStringLiteral("%1 / %2").arg(step.page).arg(n));
        QCOMPARE(view->currentPage(), step.page - 1);
    }
    field->setFocus();
    field->setText(QStringLiteral("4"));
    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(field->text(), QStringLiteral("4 / %1").arg(n));
    QTRY_VERIFY(view->paintedPages().contains(3));
    QVERIFY(!view->paintedPages().contains(0));
    QTest::keyClick(view, Qt::Key_End);
    QCOMPARE(field->text(), QStringLiteral("%1 / %1").arg(n));

    const int viewWidth = view->viewport()->width();
    QVERIFY(view->factor() > 0);
    press("Přizpůsobit stranu");
    const double fitPage = view->factor();
    const double fitWidth = [&]() {
        press("Přizpůsobit šířku");
        return view->factor();
    }();
    QVERIFY2(fitPage < fitWidth, qPrintable(QStringLiteral("%1 %2").arg(fitPage).arg(fitWidth)));
    QVERIFY(fitWidth * preview->pages().paperWidthInch() * view->logicalDpiX() <= viewWidth);
    press("Zvětšit");
    QVERIFY(qAbs(view->factor() - fitWidth * PreviewZoom::kStep) < 0.01);
    press("Zmenšit");
    press("Zmenšit");
    QVERIFY(qAbs(view->factor() - fitWidth / PreviewZoom::kStep) < 0.01);
    QWheelEvent wheel(QPointF(50, 50), view->viewport()->mapToGlobal(QPointF(50, 50)), QPoint(),
                      QPoint(0, 120), Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(view->viewport(), &wheel); // Ctrl with the wheel: one step larger
    QVERIFY(qAbs(view->factor() - fitWidth) < 0.01);
    QCOMPARE(field->text(), QStringLiteral("%1 / %1").arg(n)); // the page stays in sight
}

// Printing a range paints just those pages, as the PDF has them. The export writes the PDF of the
// print program's PDF output, byte for byte but for the PDF writer's own time stamp (the document
// information that follows it holds the report's); a file that cannot be written is told in a box.
void TstReportPreview::printsARangeAndExports() {
    const PreparedReport p = orderList(600);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("sest1.pdf"));
    QVERIFY(ReportRenderer::writePdf(p, pdf));
    ScriptedDialogs dialogs;
    QPrinter printer(QPrinter::HighResolution);
    setUpPrinter(printer, p);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString printed = dir.filePath(QStringLiteral("printed.pdf"));
    printer.setOutputFileName(printed);
    const auto preview = makePreviewWindow(p, dialogs, printer, nullptr);
    preview->printRange(2, 3);
    QVERIFY(pdfInfo(printed).contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\n"))));
    for (int page : {1, 2})
        QCOMPARE(words(pdfPageText(printed, page)), words(pdfPageText(pdf, page + 1)));

    const QString exported = dir.filePath(QStringLiteral("export.pdf"));
    QVERIFY(preview->exportTo(exported));
    QCOMPARE(pdfBytes(exported), pdfBytes(pdf));
    QVERIFY(dialogs.calls().isEmpty());
    QVERIFY(!preview->exportTo(dir.filePath(QStringLiteral("chybí/export.pdf"))));
    QCOMPARE(dialogs.calls().size(), 1);
}

void TstReportPreview::zoomAndPageField_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("page");
    QTest::newRow("number") << "12" << 12;
    QTest::newRow("as shown") << " 7 / 40" << 7;
    QTest::newRow("past the end") << "99" << 40;
    QTest::newRow("zero") << "0" << 1;
    QTest::newRow("text") << "dvanáct" << 0;
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("negative") << "-3" << 0;
}

// The page field takes the number typed, within the pages; the zoom stays between its limits.
void TstReportPreview::zoomAndPageField() {
    QFETCH(QString, typed);
    QFETCH(int, page);
    QCOMPARE(pageFromField(typed, 40), page);
    QCOMPARE(pageFieldText(3, 40), QStringLiteral("3 / 40"));
    QCOMPARE(pageFieldText(3, 0), QStringLiteral("3 / …"));

    PreviewZoom zoom; // fit width by default
    const double inch = 210 / 25.4;
    const double aspect = 297.0 / 210;
    QCOMPARE(zoom.pageWidth(1000, 600, 10, inch, aspect, 96), 980);
    zoom.fitPage();
    QCOMPARE(zoom.pageWidth(1000, 600, 10, inch, aspect, 96), int(std::lround(580 / aspect)));
    QCOMPARE(zoom.pageWidth(400, 2000, 10, inch, aspect, 96), 380); // a narrow view: its width
    zoom.zoomIn(PreviewZoom::kMax);
    QCOMPARE(zoom.pageWidth(1000, 600, 10, inch, aspect, 96),
             int(std::lround(PreviewZoom::kMax * inch * 96)));
    zoom.zoomOut(PreviewZoom::kMin);
    QCOMPARE(zoom.pageWidth(1000, 600, 10, inch, aspect, 96),
             int(std::lround(PreviewZoom::kMin * inch * 96)));
}

void TstReportPreview::listInStepsRendersAsWhole_data() {
    QTest::addColumn<QString>("templ");
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("inSteps");
    for (const char* t : {"sest1", "sest2", "sest3", "sest4"}) {
        QTest::addRow("%s, 2500 rows", t) << QString::fromLatin1(t) << 2500 << true;
        QTest::addRow("%s, fewer than the first step", t) << QString::fromLatin1(t) << 150 << false;
    }
    // Totals by currency are known only with every row: read whole first.
    QTest::newRow("vypis1, groups") << QStringLiteral("vypis1") << 2500 << false;
}

// A list from a source in steps renders as the same list bound whole: the running parts and the
// title at once, and once every row is read the body with its count and sums, the same rows cut
// as the whole body cuts them.
void TstReportPreview::listInStepsRendersAsWhole() {
    QFETCH(QString, templ);
    QFETCH(int, rows);
    QFETCH(bool, inSteps);
    const ReportDataset data = wideListRows(templateText(templ), QStringLiteral("cisloc"), rows);
    TwoWays t = twoWays(templ, data);
    QCOMPARE(bool(t.stepped.list), inSteps);
    QCOMPARE(t.stepped.headerHtml, t.whole.headerHtml);
    QCOMPARE(t.stepped.footerHtml, t.whole.footerHtml);
    QCOMPARE(t.stepped.title, t.whole.title);
    QCOMPARE(t.stepped.orientation, t.whole.orientation);
    if (!inSteps) {
        QCOMPARE(t.stepped.bodyHtml, t.whole.bodyHtml);
        return;
    }
    QVERIFY(t.source->served() < rows);
    QVERIFY(!t.stepped.list->complete());
    t.stepped.list->readAll();
    QCOMPARE(t.source->served(), qsizetype(rows));
    QCOMPARE(t.stepped.list->bodyHtml(), t.whole.bodyHtml);
    const std::optional<ReportLayout::SplitBody> whole = ReportLayout::splitLongTable(t.whole.bodyHtml, 1);
    QVERIFY(whole);
    const ReportLayout::SplitBody& split = t.stepped.list->split();
    QCOMPARE(split.rows->size(), whole->rows->size());
    for (qsizetype r : {qsizetype(0), qsizetype(rows / 2), qsizetype(rows - 1)})
        QCOMPARE(split.rows->at(r), whole->rows->at(r));
    QCOMPARE(split.rows->range(rows - 300, 300), whole->rows->range(rows - 300, 300));
    QCOMPARE(split.after, whole->after);
    QCOMPARE(split.end, whole->end);
}

void TstReportPreview::listPreviewShowsItsFirstPageBeforeTheRowsAreRead_data() {
    QTest::addColumn<int>("longRow");
    QTest::newRow("widths of the first rows") << -1;
    QTest::newRow("a longer text further down") << 4000;
}

// The preview of a list from a source in steps shows its first page while most rows are still to
// be read; the rest is read as its pages are fitted, and then the preview has the PDF's pages
// (the first, a middle one, the last with the count and the sum) and the page count, and its export
// is the PDF of the list bound whole. A text further down that widens its column fits the pages
// again from the first.
void TstReportPreview::listPreviewShowsItsFirstPageBeforeTheRowsAreRead() {
    QFETCH(int, longRow);
    const int rows = 6000;
    ReportDataset data = wideListRows(templateText(QStringLiteral("sest1")), QStringLiteral("cisloc"), rows);
    if (longRow >= 0) {
        QVariantList row = data.row(longRow);
        row[data.columnIndex(QStringLiteral("cislofakt"))] = QStringLiteral("2401999999 / 2402000000");
        QList<ReportDataset::Kind> kinds;
        for (int c = 0; c < data.columns().size(); ++c)
            kinds << data.kind(c);
        ReportDataset changed(data.name(), data.columns(), kinds);
        for (qsizetype r = 0; r < data.rowCount(); ++r)
            changed.addRow(r == longRow ? row : data.row(r));
        data = changed;
    }
    TwoWays t = twoWays(QStringLiteral("sest1"), data);
    QVERIFY(t.stepped.list);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("sest1.pdf"));
    QVERIFY(ReportRenderer::writePdf(t.whole, pdf));
    const int pdfPages =
        QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(pdfInfo(pdf)).captured(1).toInt();
    QVERIFY(pdfPages > 100);

    ScriptedDialogs dialogs;
    QPrinter printer;
    const auto preview = makePreviewWindow(t.stepped, dialogs, printer, nullptr);
    PreviewPages& pages = preview->pages();
    QCOMPARE(preview->pageField()->text(), QStringLiteral("1 / …"));
    preview->show();
    QVERIFY(QTest::qWaitForWindowExposed(preview.get()));
    QTRY_VERIFY(preview->pageView()->paintedPages().contains(0));
    QVERIFY2(t.source->served() < rows / 2, qPrintable(QString::number(t.source->served())));
    QVERIFY(previewWords(pages, 0).contains(QStringLiteral("1/…")));

    QTRY_VERIFY_WITH_TIMEOUT(pages.complete(), 60000);
    QCOMPARE(t.source->served(), qsizetype(rows));
    QCOMPARE(pages.pageCount(), pdfPages);
    QCOMPARE(preview->pageField()->text(), QStringLiteral("1 / %1").arg(pdfPages));
    for (int page : {1, pdfPages / 2, pdfPages}) {
        const QStringList pdfWords = words(pdfPageText(pdf, page));
        QVERIFY(pdfWords.size() > 20);
        QCOMPARE(previewWords(pages, page - 1), pdfWords);
    }
    QVERIFY(words(pdfPageText(pdf, pdfPages)).contains(QStringLiteral("%1").arg(rows)));

    const QString exported = dir.filePath(QStringLiteral("export.pdf"));
    QVERIFY(preview->exportTo(exported));
    QCOMPARE(pdfBytes(exported), pdfBytes(pdf));
    QVERIFY(dialogs.calls().isEmpty());
}

// Rows that cannot be read after the first page: the preview says so in Czech with the database's
// reason and closes, as a list shown in part would show wrong totals; its export writes no file.
void TstReportPreview::listRowsThatFailToComeCloseThePreview() {
    const ReportDataset data =
        wideListRows(templateText(QStringLiteral("sest1")), QStringLiteral("cisloc"), 3000);
    TwoWays t = twoWays(QStringLiteral("sest1"), data, 1000);
    QVERIFY(t.stepped.list);
    ScriptedDialogs dialogs;
    QPrinter printer;
    const auto preview = makePreviewWindow(t.stepped, dialogs, printer, nullptr);
    preview->show();
    QVERIFY(QTest::qWaitForWindowExposed(preview.get()));
    QTRY_VERIFY(preview->pageView()->paintedPages().contains(0));
    QTRY_VERIFY_WITH_TIMEOUT(!preview->isVisible(), 20000);
    QCOMPARE(preview->result(), int(QDialog::Rejected));
    QCOMPARE(dialogs.calls().size(), 1);
    QCOMPARE(dialogs.last().kind, ScriptedDialogs::Kind::ShowError);
    QVERIFY2(dialogs.last().text.startsWith(
                 QStringLiteral("Sestavu se nepodařilo načíst celou, náhled se zavře.")) &&
                 dialogs.last().text.contains(QStringLiteral("Lost connection")),
             qPrintable(dialogs.last().text));

    TwoWays again = twoWays(QStringLiteral("sest1"), data, 1000);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sest1.pdf"));
    QVERIFY_THROWS_EXCEPTION(DbError, ReportRenderer::writePdf(again.stepped, path));
    QVERIFY(!QFile::exists(path));
}

QTEST_MAIN(TstReportPreview)
#include "tst_reportpreview.moc"
