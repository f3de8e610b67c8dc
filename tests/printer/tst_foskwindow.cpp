// The print program's window, switch table, names and settings, and the template editor, in process.
#include "AccessibleNames.h"
#include "DiscardQuestion.h"
#include "PdfText.h"
#include "common/Clock.h"
#include "common/DorvaIni.h"
#include "common/IniFile.h"
#include "common/ProgramFolder.h"
#include "printer/fosk/FoskConfig.h"
#include "printer/fosk/FoskJobs.h"
#include "printer/fosk/FoskSwitches.h"
#include "printer/report/Report.h"
#include "printer/report/ReportRenderer.h"
#include "printer/ui/ReportDesigner.h"
#include "printer/ui/ReportPreview.h"
#include "printer/ui/TForm1.h"
#include "support/ScriptedDialogs.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QtTest>

// Runs the print program's form, switch lookup, output naming, settings reader, template editor
// and a shipped template inside the test process, without a database connection. Each slot builds
// its own objects, so no state passes from one slot to another; slots paired with a _data function
// run once for each row it adds. Files go into temporary folders, and FixedClock pins the date to
// 17 May 2024 where one is needed. ScriptedDialogs takes the place of real message boxes and
// records the calls, which lets a test count errors or require that nothing was asked.
class TstFoskWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void testWindowControls();
    void switchesMatchExactly_data();
    void switchesMatchExactly();
    void invoiceOutputNames_data();
    void invoiceOutputNames();
    void settingsDefaults();
    void designerPreviewsAndSaves();
    void everyControlIsNamed();
    void paymentOrderTemplateRenders();
};

void TstFoskWindow::testWindowControls() {
    ScriptedDialogs dialogs;
    const FixedClock clock(QDate(2024, 5, 17));
    TForm1 form({QStringLiteral("fosk")}, dialogs, clock);
    QCOMPARE(form.windowTitle(), QStringLiteral("Form1"));
    QCOMPARE(form.size(), QSize(645, 450));
    // Equal minimum and maximum sizes mean that the user cannot resize the window.
    QCOMPARE(form.minimumSize(), form.maximumSize());
    QCOMPARE(form.Label1->text(), QStringLiteral("navazuji spojení se serverem IIS"));
    QVERIFY(!form.designMode());
    const QList<QPair<QPushButton*, QString>> buttons = {
        {form.Button1, QStringLiteral("faktura")},  {form.Button2, QStringLiteral("PDF obj")},
        {form.Button3, QStringLiteral("sestava")},  {form.Button4, QStringLiteral("PDF dl")},
        {form.Button5, QStringLiteral("sestava2")}, {form.Button6, QStringLiteral("vypis")},
        {form.Button7, QStringLiteral("sestava3")}, {form.Button8, QStringLiteral("sestava4")},
        {form.Button9, QStringLiteral("upomínka")}};
    for (const auto& [b, caption] : buttons)
        QCOMPARE(b->text(), caption);
    QCOMPARE(form.Edit1->text(), QStringLiteral("230100223"));
    // QString() compares equal to any empty string, so this asks just that the field starts blank.
    QCOMPARE(form.Edit1a->text(), QString());
    QCOMPARE(form.Edit3->text(), QStringLiteral("202100860"));
    QCOMPARE(form.Edit5->text(), QStringLiteral("datum: 23.03.2021"));
    QCOMPARE(form.Edit6->text(), QStringLiteral("202100860"));
    QCOMPARE(form.Edit7->text(), QStringLiteral("DU"));
    // Edit4, Edit2, Edit9 and Edit8 are checked for a fragment alone, so the rest of their
    // starting text may change without breaking the test.
    QVERIFY(form.Edit4->text().contains(QStringLiteral("datum")));
    QVERIFY(form.Edit2->text().contains(QStringLiteral("vystaveni")) &&
            form.Edit9->text().contains(QStringLiteral("vystaveni")));
    QVERIFY(form.Edit8->text().contains(QStringLiteral("datum")));
    // Without a connection a button reports it instead of running a job.
    form.Button5->click();
    // The count covers everything recorded since the dialogs object was made, so one error also
    // proves that building the form reported none. It has to be taken before the second form below
    // starts using the same object.
    QCOMPARE(dialogs.callsOf(ScriptedDialogs::Kind::ShowError).size(), 1);

    // The list is laid out like a command line, program name first; the added /ES is the sole
    // difference from the first form and turns design mode on.
    TForm1 design({QStringLiteral("fosk"), QStringLiteral("/ES")}, dialogs, clock);
    QVERIFY(design.designMode());
}

// A button number of 0 stands for an argument that must match no job.
void TstFoskWindow::switchesMatchExactly_data() {
    QTest::addColumn<QString>("argument");
    QTest::addColumn<int>("button");
    const QStringList known = {QStringLiteral("/FAPDF"), QStringLiteral("/PDFOBJ"), QStringLiteral("/SEST1"),
                               QStringLiteral("/PDFDL"), QStringLiteral("/SEST2"),  QStringLiteral("/VYPIS"),
                               QStringLiteral("/SEST3"), QStringLiteral("/SEST4"),  QStringLiteral("/UPOM")};
    // The list is in button order, because row i expects button i + 1: /FAPDF at index 0 gives 1
    // and /UPOM at index 8 gives 9. A reordered list would change what is expected.
    for (int i = 0; i < known.size(); ++i)
        QTest::newRow(qPrintable(known[i])) << known[i] << i + 1;
    // The next three rows pin an exact comparison: letter case counts, a trailing blank is not
    // trimmed and the slash is required.
    QTest::newRow("lower case") << QStringLiteral("/fapdf") << 0;
    QTest::newRow("trailing blank") << QStringLiteral("/SEST1 ") << 0;
    QTest::newRow("no slash") << QStringLiteral("SEST2") << 0;
    // /ES is a valid argument for the window, but it starts no job and so must not be found here.
    QTest::newRow("design") << QStringLiteral("/ES") << 0;
    QTest::newRow("none") << QString() << 0;
}

void TstFoskWindow::switchesMatchExactly() {
    QFETCH(QString, argument);
    QFETCH(int, button);
    const int i = matchSwitch(argument);
    // A negative index means no match, so switchAt() is called just for an index that
    // matchSwitch() found. The button number is read from the entry and not derived from the
    // index.
    QCOMPARE(i < 0 ? 0 : switchAt(i).button, button);
}

// Without a case reference the name is "fa" and the whole number. With one it is "opf", two digits
// each of year and month, and the last four characters of the number: 230100223 in May 2024 gives
// opf + 2405 + 0223. A number shorter than four characters goes in whole, so 12 gives opf240512.
void TstFoskWindow::invoiceOutputNames_data() {
    QTest::addColumn<QString>("cfakt");
    QTest::addColumn<QString>("caseRef");
    QTest::addColumn<QString>("name");
    QTest::newRow("ordinary") << QStringLiteral("230100223") << QString() << QStringLiteral("fa230100223");
    QTest::newRow("corrective") << QStringLiteral("230100223") << QStringLiteral("P1")
                                << QStringLiteral("opf24050223");
    QTest::newRow("four characters") << QStringLiteral("1234") << QStringLiteral("P1")
                                     << QStringLiteral("opf24051234");
    QTest::newRow("shorter") << QStringLiteral("12") << QStringLiteral("P1") << QStringLiteral("opf240512");
}

void TstFoskWindow::invoiceOutputNames() {
    QFETCH(QString, cfakt);
    QFETCH(QString, caseRef);
    QFETCH(QString, name);
    // The date is passed in, so the result does not hang on the day of the run; the day of the
    // month does not appear in the expected names.
    QCOMPARE(FoskJobs::invoiceOutputName(cfakt, caseRef, QDate(2024, 5, 17)), name);
}

// Writes a single bad entry and leaves the others out, so one read covers both a value that cannot
// be used and values that are absent.
void TstFoskWindow::settingsDefaults() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("dorva.ini"));
    IniFile ini(path);
    ini.writeString(QStringLiteral("LogON"), QStringLiteral("SQLport"), QStringLiteral("abc"));
    // The configuration is read back from the path, so the entry has to be on disk first.
    QVERIFY(ini.save());
    const FoskConfig c = FoskConfig::read(path);
    QCOMPARE(c.connection.cisloPC, QStringLiteral("00"));
    // The port was given as "abc", which is no number, and the default 3306 is expected in its
    // place.
    QCOMPARE(c.connection.portNumber(), 3306);
    QCOMPARE(c.connection.user, QStringLiteral("spedice"));
    QCOMPARE(c.orderPdfFolder, DorvaIni::defaultDocumentFolder());
}

void TstFoskWindow::designerPreviewsAndSaves() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sest9.html"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("<p>Titul: {{titul}}</p>");
    f.close();
    const FixedClock clock(QDate(2024, 5, 17));
    Report report(clock);
    report.loadFromFile(path);
    // The value for the {{titul}} tag has to be set before the designer is built, as the preview
    // is checked straight after construction with no refresh() call.
    report.setVariable(QStringLiteral("titul"), QStringLiteral("Březen"));
    ScriptedDialogs dialogs;
    ReportDesigner designer(report, dialogs);
    QVERIFY(designer.preview()->toPlainText().contains(QStringLiteral("Titul: Březen")));

    // The section is opened but not closed, so the template cannot be prepared; the fault is
    // expected in the status text, with the template's name taken from sest9.html.
    designer.editor()->setPlainText(QStringLiteral("<p>{{#broken}}</p>"));
    designer.refresh();
    QVERIFY(designer.status()->text().contains(QStringLiteral("sest9")));

    designer.editor()->setPlainText(QStringLiteral("<h1>Přehled {{titul}}</h1>"));
    designer.refresh();
    QVERIFY(designer.preview()->toPlainText().contains(QStringLiteral("Přehled Březen")));
    QVERIFY(designer.save());
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The file must hold the template with its tag, not the rendered text with the variable filled
    // in.
    QCOMPARE(QString::fromUtf8(f.readAll()), QStringLiteral("<h1>Přehled {{titul}}</h1>"));
    QCOMPARE(report.templateText(), QStringLiteral("<h1>Přehled {{titul}}</h1>")); // the job goes on with it
    QCOMPARE(report.templatePath(), path);
    // This also covers the broken template above: its error went to the status label and opened no
    // dialog.
    QVERIFY(dialogs.calls().isEmpty());

    // Esc on the template as saved closes the editor; an edit not saved is asked about first and
    // the file keeps what it held.
    designer.show();
    verifyEscapeClosesUntouched(designer, designer.editor(), dialogs);
    // A failed check inside the helper returns from the helper alone, so the slot has to ask for
    // itself before it goes on.
    if (QTest::currentTestFailed())
        return;
    // The Escape check closed the window, so it is shown again to take keys.
    designer.show();
    // Typed keys go in at the cursor, and the callback below looks for them at the very end of the
    // text.
    designer.editor()->moveCursor(QTextCursor::End);
    QTest::keyClicks(designer.editor(), QStringLiteral("<p>Dalsi</p>"));
    verifyDiscardAsked(designer, designer.editor(), dialogs, [&] {
        return designer.editor()->toPlainText().endsWith(QStringLiteral("<p>Dalsi</p>"));
    });
    if (QTest::currentTestFailed())
        return;
    // The file is still open from the earlier read, and open() fails on an open QFile; reopening
    // also starts reading from the beginning.
    f.close();
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The content is still that of the save() above, without the typed paragraph.
    QCOMPARE(QString::fromUtf8(f.readAll()), QStringLiteral("<h1>Přehled {{titul}}</h1>"));
}

// Renders the shipped template all the way to a PDF and searches the text read back from it, so
// the tags in the template must agree with the dataset and variable names used here.
void TstFoskWindow::paymentOrderTemplateRenders() {
    using Kind = ReportDataset::Kind;
    // The rows of the payment-order window's listing.
    ReportDataset ds(QStringLiteral("frxDBDataset1"),
                     {QStringLiteral("SPLATNOST"), QStringLiteral("CISLOC"), QStringLiteral("D_ADRESA"),
                      QStringLiteral("UCET"), QStringLiteral("CFAKT"), QStringLiteral("PC")},
                     {Kind::Date, Kind::Text, Kind::Text, Kind::Text, Kind::Text, Kind::Decimal});
    // Amounts are given as text with a decimal point and dates as QDate; the two amounts add up to
    // 10890.00 + 1210.50 = 12100.50, the total expected below.
    ds.addRow({QDate(2021, 4, 29), QStringLiteral("202100860"), QStringLiteral("Kovář Doprava s.r.o."),
               QStringLiteral("2400111222/2010"), QStringLiteral("KV2021-15"), QStringLiteral("10890.00")});
    ds.addRow({QDate(2021, 4, 30), QStringLiteral("202100862"), QStringLiteral("Šťastný a syn"),
               QStringLiteral("19-123/0800"), QStringLiteral("77"), QStringLiteral("1210.50")});
    const FixedClock clock(QDate(2024, 5, 17));
    Report r(clock);
    // DORVA_SOURCE_DIR is a string literal that the compiler joins to the path, so the template
    // comes from the source tree.
    r.loadFromFile(QStringLiteral(DORVA_SOURCE_DIR "/fr3/prik1.html"));
    r.setDataset(ds);
    r.setVariable(QStringLiteral("bbanka"), QStringLiteral("Komerční banka"));
    r.setVariable(QStringLiteral("splp"), QStringLiteral("29.4.2021"));
    QString error;
    const auto p = r.prepare(&error);
    QVERIFY2(p, qPrintable(error));
    QTemporaryDir dir;
    QVERIFY(ReportRenderer::writePdf(*p, dir.filePath(QStringLiteral("prik1.pdf"))));
    // No-break spaces become ordinary blanks, so that the amounts can be typed plainly in the
    // expected texts.
    const QString text = pdfText(dir.filePath(QStringLiteral("prik1.pdf"))).replace(QChar(0x00A0), u' ');
    // 29.4.2021 is both a variable and the first row's date, so it proves little alone; 30.4.2021
    // comes from the second row and shows that dataset dates are formatted.
    for (const QString& t :
         {QStringLiteral("Komerční banka"), QStringLiteral("29.4.2021"), QStringLiteral("Šťastný a syn"),
          QStringLiteral("10 890,00"), QStringLiteral("Celkem: 12 100,50"), QStringLiteral("30.4.2021")})
        QVERIFY2(text.contains(t), qPrintable(t));
}

// Supplies main() with the application object that widgets need. The slot defined further down
// still runs, since Qt lists slots from the class declaration and not from where their bodies
// stand.
QTEST_MAIN(TstFoskWindow)
#include "tst_foskwindow.moc"

// Every control a user can reach in the test window, the preview and the template editor has a
// name a screen reader reads.
void TstFoskWindow::everyControlIsNamed() {
    ScriptedDialogs dialogs;
    const FixedClock clock(QDate(2024, 5, 17));
    TForm1 form({QStringLiteral("fosk")}, dialogs, clock);
    QVERIFY_CONTROLS_NAMED(&form);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sest9.html"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("<p>Titul: {{titul}}</p>");
    // Closing flushes the text to disk before the report loads it.
    f.close();
    Report report(clock);
    report.loadFromFile(path);
    QString error;
    // The titul variable is left unset here, and preparing is still expected to succeed.
    const std::optional<PreparedReport> prepared = report.prepare(&error);
    QVERIFY2(prepared, qPrintable(error));
    // The preview is given this printer by reference, so it is declared first and destroyed after
    // the preview.
    QPrinter printer;
    const auto preview = makePreviewWindow(*prepared, dialogs, printer, nullptr);
    preview->resize(1600, 900); // the tool bar shows its fields once it is laid out
    preview->show();
    // Showing a window is only a request to the window system; the controls are checked once it is
    // really on screen and laid out.
    QVERIFY(QTest::qWaitForWindowExposed(preview.get()));
    QVERIFY_CONTROLS_NAMED(preview.get());
    preview->resize(300, 200); // now it overflows: its overflow button is shown
    // The name is the one Qt gives a tool bar's extension button. The resize takes effect through
    // events, so the check is repeated until the button shows.
    QTRY_VERIFY(preview->findChild<QWidget*>(QStringLiteral("qt_toolbar_ext_button"))->isVisible());
    QVERIFY_CONTROLS_NAMED(preview.get());

    ReportDesigner designer(report, dialogs);
    QVERIFY_CONTROLS_NAMED(&designer);
}
