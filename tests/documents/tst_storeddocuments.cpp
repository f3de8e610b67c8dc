// The document buttons: stored PDFs fetched whole and opened, the missing ones reported, and the
// delivery note stored by the real print program through "dl.pdf".
#include "common/IniFile.h"
#include "documents/IsdocInvoice.h"
#include "documents/StoredDocuments.h"
#include "documents/ui/wire.h"
#include "support/TestSession.h"

#include "common/ui/Guard.h"
#include "core/OrderListHost.h"
#include "core/ui/MainWindowControls.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QMainWindow>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

namespace {

void store(TestSession& t, int typ, const QString& number, const QByteArray& content) {
    t.db.db().exec(
        QStringLiteral("INSERT INTO doklady (typ, popis, cislodokladu, obsah) VALUES (?, '', ?, ?)"),
        {typ, number, content});
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void writeFile(const QString& path, const QByteArray& content) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(content) == content.size());
}

QStringList lines(const QString& text) {
    return text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
}

// Runs the print program for real (copied into the program folder) and records the call.
class ForwardingRunner : public RecordingProcessRunner {
public:
    ProcessStatus run(const QString& program, const QStringList& arguments, bool hidden, bool wait) override {
        RecordingProcessRunner::run(program, arguments, hidden, wait);
        return real.run(program, arguments, hidden, wait);
    }
    QProcessRunner real;
};

// The main window as the wiring sees it: the five buttons, the grid and the current order.
class FakeMain : public QMainWindow, public OrderListHost {
public:
    FakeMain() {
        auto* central = new QWidget(this);
        for (const char* name : {"ButtonOBJ", "ButtonFaP", "ButtonDL", "ButtonFaV", "Button3"}) {
            auto* b = new QPushButton(QString::fromLatin1(name), central);
            b->setObjectName(QString::fromLatin1(name));
            b->setEnabled(false);
            buttons.insert(QString::fromLatin1(name), b);
        }
        grid = new QTableView(central);
        grid->setObjectName(QStringLiteral("DBGrid1"));
        model.setColumnCount(2);
        grid->setModel(&model);
        setCentralWidget(central);
    }
    void addOrder(const QString& cisloc, const QString& cislofakt) {
        model.appendRow({new QStandardItem(cisloc), new QStandardItem(cislofakt)});
    }
    QString currentCisloc() const override {
        const int row = grid->currentIndex().row();
        return row < 0 ? QString() : model.item(row, 0)->text();
    }
    QVariant currentValue(const QString& field) const override {
        const int row = grid->currentIndex().row();
        if (row < 0)
            return {};
        return field == QLatin1String("CISLOFAKT") ? model.item(row, 1)->text() : QVariant();
    }
    void reloadAndMoveTo(const QString&) override {}
    QPushButton* button(const char* name) const { return buttons.value(QString::fromLatin1(name)); }
    // "FaP" is none of them: it stays as it was built.
    DocumentButtons documentButtons() const {
        return {*button("ButtonOBJ"), *button("ButtonDL"), *button("ButtonFaV"), *button("Button3"), *grid};
    }

    QHash<QString, QPushButton*> buttons;
    QStandardItemModel model;
    QTableView* grid;
};

} // namespace

class TstStoredDocuments : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void orderPdfWrittenWholeAndOpened();
    void printedDocumentsOpenedFromTheDatabase();
    void invoicePdfIntoItsFolder();
    void withoutDesktopViewerThePrintProgramShowsIt();
    void invoiceNumberNotDigitsRefused_data();
    void invoiceNumberNotDigitsRefused();
    void missingDocumentsReported_data();
    void missingDocumentsReported();
    void unwritableTargetReported();
    void waitCursorEndsWithTheCommand_data();
    void waitCursorEndsWithTheCommand();
    void deliveryNoteReplacedThroughPrintProgram();
    void buttonsFollowTheCurrentOrder();
};

// The first stored row is fetched and replaces the earlier obj.pdf; the viewer opens that file.
void TstStoredDocuments::orderPdfWrittenWholeAndOpened() {
    TestSession t(QStringLiteral("docs_obj"));
    const QByteArray first("%PDF-1.4 first\0\xff\x01 order", 24);
    store(t, 1, QStringLiteral("202100860"), first);
    store(t, 1, QStringLiteral("202100860"), "%PDF second copy");
    store(t, 2, QStringLiteral("202100860"), "%PDF invoice of the same number");
    writeFile(t.file(QStringLiteral("obj.pdf")), "an older, much longer fetched order document");
    DocumentCommands c(t.session);
    c.openOrderPdf(QStringLiteral("202100860"));
    QCOMPARE(readAll(t.file(QStringLiteral("obj.pdf"))), first);
    QCOMPARE(t.processes.opened, QStringList{t.file(QStringLiteral("obj.pdf"))});
    QCOMPARE(QDir(t.session.programFolder).entryList(QDir::Files), QStringList{QStringLiteral("obj.pdf")});
}

// The road of an order: saved and printed by the print program ("/PDFOBJ"), invoiced and printed
// ("/FAPDF"); on a workstation without those files "OBJ" and "FaV" open the PDFs the print
// program stored.
void TstStoredDocuments::printedDocumentsOpenedFromTheDatabase() {
    TestSession t(QStringLiteral("docs_printed"));
    t.db.execFile(fixturePath(QStringLiteral("printer/jobs.sql")));
    t.writeIni();
    TestDb::writeFirm(t.file(QStringLiteral("dorva.ini")));
    const QString folder = t.file(QStringLiteral("faktury"));
    QVERIFY(QDir().mkpath(folder) && QDir().mkpath(t.file(QStringLiteral("fr3"))));
    IniFile ini(t.file(QStringLiteral("dorva.ini")));
    ini.writeString(QStringLiteral("Fmozno"), QStringLiteral("DirectoryEdit2_Text"), folder);
    QVERIFY(ini.save());
    QVERIFY(QFile::copy(QStringLiteral(DORVA_BIN_DIR "/fosk"), t.file(QStringLiteral("fosk"))));
    const QDir fr3(QStringLiteral(DORVA_SOURCE_DIR "/fr3"));
    for (const QString& f : fr3.entryList(QDir::Files))
        QVERIFY(QFile::copy(fr3.filePath(f), t.file(QStringLiteral("fr3/") + f)));
    QTemporaryDir preview;
    qputenv("FOSK_PREVIEW_TO", preview.path().toUtf8() + '/');
    ForwardingRunner runner;
    Session s{t.session.db, t.session.cisloPC, t.dialogs, runner, t.clock, t.session.programFolder};
    runner.run(t.file(QStringLiteral("fosk.exe")), {QStringLiteral("/PDFOBJ"), QStringLiteral("202100860")},
               false, true);
    runner.run(t.file(QStringLiteral("fosk.exe")), {QStringLiteral("/FAPDF"), QStringLiteral("230100223")},
               false, true);
    qunsetenv("FOSK_PREVIEW_TO");
    const QByteArray order = readAll(t.file(QStringLiteral("obj.pdf")));
    const QByteArray invoice = readAll(folder + QStringLiteral("/fa230100223.pdf"));
    QVERIFY(order.startsWith("%PDF-") && invoice.startsWith("%PDF-") && order != invoice);
    QVERIFY(QFile::remove(t.file(QStringLiteral("obj.pdf"))) &&
            QFile::remove(folder + QStringLiteral("/fa230100223.pdf")));

    DocumentCommands c(s);
    c.openOrderPdf(QStringLiteral("202100860"));
    c.openInvoicePdf(QStringLiteral("230100223"));
    QCOMPARE(runner.opened,
             (QStringList{t.file(QStringLiteral("obj.pdf")), folder + QStringLiteral("/fa230100223.pdf")}));
    QCOMPARE(readAll(t.file(QStringLiteral("obj.pdf"))), order);
    QCOMPARE(readAll(folder + QStringLiteral("/fa230100223.pdf")), invoice);
    QVERIFY(t.dialogs.calls().isEmpty());
}

void TstStoredDocuments::invoicePdfIntoItsFolder() {
    TestSession t(QStringLiteral("docs_fav"));
    const QString folder = t.file(QStringLiteral("faktury"));
    QVERIFY(QDir().mkpath(folder));
    IniFile ini(t.file(QStringLiteral("dorva.ini")));
    ini.writeString(QStringLiteral("Fmozno"), QStringLiteral("DirectoryEdit2_Text"), folder);
    QVERIFY(ini.save());
    store(t, 2, QStringLiteral("230100223"), "%PDF invoice");
    DocumentCommands c(t.session);
    c.openInvoicePdf(QStringLiteral("230100223"));
    const QString path = folder + QStringLiteral("/fa230100223.pdf");
    QCOMPARE(readAll(path), QByteArray("%PDF invoice"));
    QCOMPARE(t.processes.opened, QStringList{path});
}

// A desktop that cannot open the PDF: the print program's own preview shows the file written,
// waited for; without the print program either, the user is told.
void TstStoredDocuments::withoutDesktopViewerThePrintProgramShowsIt() {
    TestSession t(QStringLiteral("docs_noviewer"));
    store(t, 1, QStringLiteral("202100860"), "%PDF order");
    store(t, 2, QStringLiteral("230100223"), "%PDF invoice");
    t.processes.canOpen = false;
    DocumentCommands c(t.session);
    c.openOrderPdf(QStringLiteral("202100860"));
    c.openInvoicePdf(QStringLiteral("230100223"));
    const QString invoice = c.invoiceFolder() + QStringLiteral("fa230100223.pdf");
    QCOMPARE(t.processes.opened, (QStringList{t.file(QStringLiteral("obj.pdf")), invoice}));
    QCOMPARE(t.processes.runs.size(), 2);
    for (const auto& [run, path] : {std::pair{t.processes.runs[0], t.file(QStringLiteral("obj.pdf"))},
                                    std::pair{t.processes.runs[1], invoice}}) {
        QCOMPARE(run.program, t.file(QStringLiteral("fosk.exe")));
        QCOMPARE(run.arguments, (QStringList{QStringLiteral("/NAHLED"), path}));
        QVERIFY(run.wait);
    }
    QVERIFY(t.dialogs.calls().isEmpty());

    t.processes.canStart = false;
    QVERIFY(!guarded(t.dialogs, [&] { c.openOrderPdf(QStringLiteral("202100860")); }));
    QVERIFY2(t.dialogs.last().text.startsWith(QStringLiteral("Dokument nelze otevřít: ")),
             qPrintable(t.dialogs.last().text));
}

void TstStoredDocuments::invoiceNumberNotDigitsRefused_data() {
    QTest::addColumn<QString>("number");
    QTest::newRow("up and out") << QStringLiteral("/../../pryc");
    QTest::newRow("separator") << QStringLiteral("23/0100223");
    QTest::newRow("backslash") << QStringLiteral("..\\..\\x");
    QTest::newRow("letter") << QStringLiteral("23010022a");
    QTest::newRow("blank") << QStringLiteral(" 230100223");
    QTest::newRow("eleven digits") << QStringLiteral("23010022300");
}

// An invoice number from the order row that is not a number: refused before any path is made of
// it (a PDF stored under it is not written out, no ISDOC file made), no viewer started.
void TstStoredDocuments::invoiceNumberNotDigitsRefused() {
    QFETCH(QString, number);
    TestSession t(QStringLiteral("docs_badnumber"));
    const QString folder = t.file(QStringLiteral("faktury/"));
    QVERIFY(QDir().mkpath(folder + QStringLiteral("fa")));
    IniFile ini(t.file(QStringLiteral("dorva.ini")));
    ini.writeString(QStringLiteral("Fmozno"), QStringLiteral("DirectoryEdit2_Text"), folder);
    QVERIFY(ini.save());
    store(t, 2, number, "%PDF invoice");
    DocumentCommands c(t.session);
    QVERIFY(!guarded(t.dialogs, [&] { c.openInvoicePdf(number); }));
    QCOMPARE(t.dialogs.last().text,
             QStringLiteral("Číslo faktury „") + number +
                 QStringLiteral("“ smí mít jen číslice (nejvýše 10), soubor nelze vytvořit."));
    QVERIFY(!guarded(t.dialogs, [&] { writeIsdocFile(t.session, number, folder); }));
    QVERIFY(t.dialogs.last().text.startsWith(QStringLiteral("Číslo faktury „")));
    QVERIFY(t.processes.opened.isEmpty());
    QDirIterator files(t.file(QString()), QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString f = files.next();
        QVERIFY2(!f.endsWith(QStringLiteral(".pdf")) && !f.endsWith(QStringLiteral(".isdoc")), qPrintable(f));
    }
}

void TstStoredDocuments::missingDocumentsReported_data() {
    QTest::addColumn<int>("button"); // 1 "OBJ", 2 "FaV"
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("message");
    QTest::newRow("OBJ, only a delivery note stored")
        << 1 << QStringLiteral("202100861") << QStringLiteral("PDF OBJ nenalezeno");
    QTest::newRow("FaV, other invoice stored")
        << 2 << QStringLiteral("230100224") << QStringLiteral("PDF faktury vydané nenalezeno");
    QTest::newRow("FaV, order not invoiced")
        << 2 << QString() << QStringLiteral("PDF faktury vydané nenalezeno");
}

void TstStoredDocuments::missingDocumentsReported() {
    QFETCH(int, button);
    QFETCH(QString, number);
    QFETCH(QString, message);
    TestSession t(QStringLiteral("docs_missing"));
    store(t, 3, QStringLiteral("202100861"), "%PDF note");
    store(t, 2, QStringLiteral("230100223"), "%PDF invoice");
    store(t, 2, QString(), "%PDF stored without a number");
    DocumentCommands c(t.session);
    QVERIFY(!guarded(t.dialogs, [&] {
        if (button == 1)
            c.openOrderPdf(number);
        else
            c.openInvoicePdf(number);
    }));
    QCOMPARE(t.dialogs.calls().size(), 1);
    QCOMPARE(t.dialogs.last().kind, ScriptedDialogs::Kind::ShowError);
    QCOMPARE(t.dialogs.last().text, message);
    QVERIFY(t.processes.opened.isEmpty());
    QVERIFY(QDir(t.session.programFolder).entryList(QDir::Files).isEmpty());
}

// The invoice folder is missing: the system's reason is shown and no viewer starts.
void TstStoredDocuments::unwritableTargetReported() {
    TestSession t(QStringLiteral("docs_nofolder"));
    IniFile ini(t.file(QStringLiteral("dorva.ini")));
    ini.writeString(QStringLiteral("Fmozno"), QStringLiteral("DirectoryEdit2_Text"),
                    t.file(QStringLiteral("nic")));
    QVERIFY(ini.save());
    store(t, 2, QStringLiteral("230100223"), "%PDF invoice");
    DocumentCommands c(t.session);
    QVERIFY(!guarded(t.dialogs, [&] { c.openInvoicePdf(QStringLiteral("230100223")); }));
    QVERIFY(t.dialogs.last().text.startsWith(QStringLiteral("Soubor nelze vytvořit: ")));
    QVERIFY(t.processes.opened.isEmpty());
}

void TstStoredDocuments::waitCursorEndsWithTheCommand_data() {
    QTest::addColumn<bool>("invoice"); // "FaV", else "OBJ"
    QTest::addColumn<QString>("number");
    QTest::addColumn<bool>("dropTable");
    QTest::addColumn<bool>("succeeds");
    QTest::newRow("OBJ opened") << false << QStringLiteral("202100860") << false << true;
    QTest::newRow("OBJ not stored") << false << QStringLiteral("202100861") << false << false;
    QTest::newRow("OBJ, database error") << false << QStringLiteral("202100860") << true << false;
    QTest::newRow("FaV, folder missing") << true << QStringLiteral("230100223") << false << false;
}

// The wait cursor is shown while the database is read and is gone again however the command
// ends (the message box comes after it).
void TstStoredDocuments::waitCursorEndsWithTheCommand() {
    QFETCH(bool, invoice);
    QFETCH(QString, number);
    QFETCH(bool, dropTable);
    QFETCH(bool, succeeds);
    TestSession t(QStringLiteral("docs_cursor"));
    IniFile ini(t.file(QStringLiteral("dorva.ini")));
    ini.writeString(QStringLiteral("Fmozno"), QStringLiteral("DirectoryEdit2_Text"),
                    t.file(QStringLiteral("nic")));
    QVERIFY(ini.save());
    store(t, 1, QStringLiteral("202100860"), "%PDF order");
    store(t, 2, QStringLiteral("230100223"), "%PDF invoice");
    if (dropTable)
        t.db.db().exec(QStringLiteral("DROP TABLE doklady"));
    int depth = 0;
    int shown = 0;
    DocumentCommands c(t.session, [&](bool on) {
        depth += on ? 1 : -1;
        shown += on ? 1 : 0;
    });
    QCOMPARE(guarded(t.dialogs,
                     [&] {
                         if (invoice)
                             c.openInvoicePdf(number);
                         else
                             c.openOrderPdf(number);
                     }),
             succeeds);
    QCOMPARE(shown, 1);
    QCOMPARE(depth, 0);
    QCOMPARE(t.dialogs.calls().size(), succeeds ? 0 : 1);
}

// "CMR, DL" with the real print program: the earlier note replaced, dl.pdf gone after; a
// cancelled dialog leaves the note; a dl.pdf that cannot be deleted stops before the dialog.
void TstStoredDocuments::deliveryNoteReplacedThroughPrintProgram() {
    TestSession t(QStringLiteral("docs_dl"));
    t.writeIni();
    QVERIFY(QFile::copy(QStringLiteral(DORVA_BIN_DIR "/fosk"), t.file(QStringLiteral("fosk"))));
    t.db.db().exec(QStringLiteral("INSERT INTO obj (ROK, CISOBJ, CISLOC) VALUES ('2021', 860, '202100860')"));
    store(t, 3, QStringLiteral("202100860"), "old note");
    store(t, 3, QStringLiteral("202100861"), "other order note");
    ForwardingRunner runner;
    Session s{t.session.db, t.session.cisloPC, t.dialogs, runner, t.clock, t.session.programFolder};
    DocumentCommands c(s);
    const auto notes = [&] {
        QStringList rows;
        QSqlQuery q = t.db.db().exec(
            QStringLiteral("SELECT cislodokladu, obsah FROM doklady WHERE typ = 3 ORDER BY cislodokladu"));
        while (q.next())
            rows << q.value(0).toString() + u'=' + QString::fromLatin1(q.value(1).toByteArray());
        return rows;
    };
    const QString chosen = t.file(QStringLiteral("CMR 860.pdf"));
    writeFile(chosen, "%PDF-1.4 new CMR");

    int asked = 0;
    c.storeDeliveryNote(QStringLiteral("202100860"), [&] {
        ++asked;
        return QString();
    });
    QCOMPARE(asked, 1);
    QVERIFY(runner.runs.isEmpty());
    QCOMPARE(notes(), (QStringList{QStringLiteral("202100860=old note"),
                                   QStringLiteral("202100861=other order note")}));

    c.storeDeliveryNote(QStringLiteral("202100860"), [&] { return chosen; });
    QCOMPARE(runner.runs.size(), 1);
    QCOMPARE(runner.runs[0].program, t.file(QStringLiteral("fosk.exe")));
    QCOMPARE(runner.runs[0].arguments, (QStringList{QStringLiteral("/PDFDL"), QStringLiteral("202100860")}));
    QVERIFY(runner.runs[0].wait);
    QCOMPARE(notes(), (QStringList{QStringLiteral("202100860=%PDF-1.4 new CMR"),
                                   QStringLiteral("202100861=other order note")}));
    QVERIFY(!QFile::exists(t.file(QStringLiteral("dl.pdf"))));

    // A dl.pdf that will not go (here a folder in its place, as a file held open elsewhere).
    QVERIFY(QDir().mkpath(t.file(QStringLiteral("dl.pdf/x"))));
    asked = 0;
    QVERIFY(!guarded(t.dialogs, [&] {
        c.storeDeliveryNote(QStringLiteral("202100860"), [&] {
            ++asked;
            return chosen;
        });
    }));
    QCOMPARE(asked, 0);
    QCOMPARE(lines(t.dialogs.last().text),
             (QStringList{QStringLiteral("Pomocný soubor PDF obsazen"), QStringLiteral("Nelze pokračovat")}));
    QCOMPARE(runner.runs.size(), 1);
}

// Without an order nothing is enabled; an order enables "OBJ" and "CMR, DL", its invoice "FaV"
// and "email FaV+DL";
// "FaP" stays disabled. A click acts on the current order.
void TstStoredDocuments::buttonsFollowTheCurrentOrder() {
    TestSession t(QStringLiteral("docs_wire"));
    store(t, 1, QStringLiteral("202100861"), "%PDF order 861");
    FakeMain main;
    main.addOrder(QStringLiteral("202100860"), QStringLiteral("N"));
    main.addOrder(QStringLiteral("202100861"), QStringLiteral("230100223"));
    main.addOrder(QStringLiteral("202100862"), QString());
    wireDocuments(main, t.session, main, main.documentButtons(), [](QWidget*) { return QString(); });
    const auto states = [&] {
        QString s;
        for (const char* name : {"ButtonOBJ", "ButtonFaP", "ButtonDL", "ButtonFaV", "Button3"})
            s += main.button(name)->isEnabled() ? u'1' : u'0';
        return s;
    };
    QCOMPARE(states(), QStringLiteral("00000"));
    const QList<std::pair<int, QString>> rows = {
        {0, QStringLiteral("10100")}, {1, QStringLiteral("10111")}, {2, QStringLiteral("10100")}};
    for (const auto& [row, expected] : rows) {
        main.grid->setCurrentIndex(main.model.index(row, 0));
        QCOMPARE(states(), expected);
    }
    main.grid->setCurrentIndex(main.model.index(1, 0));
    main.button("ButtonOBJ")->click();
    QCOMPARE(readAll(t.file(QStringLiteral("obj.pdf"))), QByteArray("%PDF order 861"));
    QCOMPARE(t.processes.opened, QStringList{t.file(QStringLiteral("obj.pdf"))});
    main.model.clear();
    QTRY_COMPARE(states(), QStringLiteral("00000"));
}

QTEST_MAIN(TstStoredDocuments)
#include "tst_storeddocuments.moc"
