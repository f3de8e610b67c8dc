// The print program as a real process against a fixture database: every job, its output files,
// the refused arguments and the failures that must still end the program.
#include "PdfText.h"
#include "common/IniFile.h"
#include "printer/fosk/FoskJobs.h"
#include "printer/report/Report.h"
#include "printer/report/ReportPresenter.h"
#include "printer/report/StreamedList.h"
#include "support/TestDb.h"

#include "common/Clock.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

namespace {

// Printed amounts are grouped with no-break spaces. Making them plain blanks lets the tests write
// 14 520,40 with an ordinary space.
QString spaced(QString s) {
    return s.replace(QChar(0x00A0), u' ');
}

// A program folder of its own: fosk with its viewer module, fr3/ and a dorva.ini for the test database.
class ProgramFolder {
public:
    ProgramFolder(const TestDb& db, const QString& cisloPC = QStringLiteral("DU")) {
        dir_ = root_.path() + QStringLiteral("/prog/");
        QDir().mkpath(dir_ + QStringLiteral("fr3"));
        QVERIFY(QFile::copy(QStringLiteral(DORVA_BIN_DIR "/fosk"), dir_ + QStringLiteral("fosk")));
        QVERIFY(QFile::copy(QStringLiteral(DORVA_BIN_DIR "/fosk_nahled.so"),
                            dir_ + QStringLiteral("fosk_nahled.so")));
        const QDir fr3(QStringLiteral(DORVA_SOURCE_DIR "/fr3"));
        for (const QString& f : fr3.entryList(QDir::Files))
            QVERIFY(QFile::copy(fr3.filePath(f), dir_ + QStringLiteral("fr3/") + f));
        db.writeIni(ini(), cisloPC);
        setFirm();
    }
    QString path(const QString& name = {}) const { return dir_ + name; }
    QString ini() const { return dir_ + QStringLiteral("dorva.ini"); }
    QString preview(const QString& name = {}) const {
        return root_.path() + QStringLiteral("/preview/") + name;
    }
    QString other(const QString& name) const { return root_.path() + u'/' + name; }

    // Loads the ini, changes one key and saves it, leaving the other settings as they are. Call it
    // before run(), as fosk is a separate process and sees just what is on disk.
    void setFolder(const QString& key, const QString& folder) const {
        IniFile f(ini());
        f.writeString(QStringLiteral("Fmozno"), key, folder);
        QVERIFY(f.save());
    }
    // The firm's details as a deployment writes them (every folder starts with them).
    void setFirm() const {
        // Called by the tests that look for the firm's details on paper; the others run without
        // these keys.
        IniFile f(ini());
        const QList<QPair<QString, QString>> keys = {
            {QStringLiteral("Nazev"), QStringLiteral("Dorva Spedice s.r.o.")},
            {QStringLiteral("Ulice"), QStringLiteral("Nádražní 12")},
            {QStringLiteral("Mesto"), QStringLiteral("702 00 Ostrava")},
            {QStringLiteral("ICO"), QStringLiteral("27654321")},
            {QStringLiteral("DIC"), QStringLiteral("CZ27654321")},
            {QStringLiteral("Rejstrik"),
             QStringLiteral("Zapsáno v obchodním rejstříku, oddíl C, vložka 99999")},
            {QStringLiteral("Telefon"), QStringLiteral("+420 596 000 111")},
            {QStringLiteral("Email"), QStringLiteral("spedice@dorva.cz")}};
        for (const auto& [key, value] : keys)
            f.writeString(QStringLiteral("Firma"), key, value);
        QVERIFY(f.save());
    }
    // What fosk reported in message boxes during a run. A file that is not there reads as empty,
    // so comparing with an empty string checks that the user was told nothing.
    QString messages() const {
        QFile f(preview(QStringLiteral("fosk-messages.txt")));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    // Runs fosk; false when it did not end within the time (it is then killed).
    bool run(const QStringList& args, int timeoutMs = 60000) const {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Tells fosk where to leave its previews and messages, which is how a test gets to see
        // them.
        env.insert(QStringLiteral("FOSK_PREVIEW_TO"), preview());
        // Qt's offscreen platform lets a program with windows run on a machine without a display.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p.setProcessEnvironment(env);
        // What fosk writes to standard error shows up in the test's own output.
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(dir_ + QStringLiteral("fosk"), args);
        if (!p.waitForStarted())
            return false;
        if (!p.waitForFinished(timeoutMs)) {
            p.kill();
            // The killed process has to be gone before QProcess is destroyed and the temporary
            // folder is removed.
            p.waitForFinished();
            return false;
        }
        // False for a crash. The exit code is not looked at, so errors the user was told about
        // have to be checked through messages().
        return p.exitStatus() == QProcess::NormalExit;
    }

private:
    // Removed with everything in it when the object goes, so a test has to read its output files
    // while the ProgramFolder is alive.
    QTemporaryDir root_;
    QString dir_;
};

// The body of the report a job shows, with every row read.
class WholeBody : public ReportPresenter {
public:
    bool show(Report& report) override {
        QString error;
        std::optional<PreparedReport> p = report.prepare(&error);
        if (!p)
            return false;
        stepped = bool(p->list);
        if (p->list)
            p->list->readAll();
        body = p->list ? p->list->bodyHtml() : p->bodyHtml;
        return true;
    }
    bool exportPdf(Report&, const QString&) override { return false; }

    QString body;
    bool stepped = false;
};

// Sorted by name so that lists can be compared directly. Subfolders such as fr3 are not included,
// and a folder that does not exist gives an empty list.
QStringList fileNames(const QString& folder) {
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

// Orders 1 to `count` written into obj, 250 rows a statement: `columns` names the columns, `row`
// is one row's VALUES text and `values(i)` the bound values of order i.
void insertOrders(Db& db, int count, const QString& columns, const QString& row,
                  const std::function<QVariantList(int)>& values) {
    for (int start = 1; start <= count; start += 250) {
        QString sql = QStringLiteral("INSERT INTO obj (") + columns + QStringLiteral(") VALUES ");
        QVariantList binds;
        for (int i = start; i < qMin(count + 1, start + 250); ++i) {
            sql += (i > start ? QStringLiteral(",") : QString()) + row;
            binds += values(i);
        }
        db.exec(sql, binds);
    }
}

} // namespace

class TstFosk : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();

    void invoiceCopiesUnderItsName_data();
    void invoiceCopiesUnderItsName();
    void invoiceTemplateErrorShownTwiceAndNothingWritten();
    void invoiceIsATaxDocument_data();
    void invoiceIsATaxDocument();
    void emptyAddressLineLeavesNoGap();
    void orderWithFurtherPlaces();
    void orderWithOnePlaceGetsBlankMark();
    void orderListByConditionWithTitle();
    void longOrderListReadInSteps();
    void orderListReadInStepsAsReadWhole();
    void orderListConnectionLostAfterTheFirstRowsFails();
    void invoiceListWithoutArgumentListsAll();
    void invoiceListSelectionOfTwo();
    void receivedAndShortLists();
    void refusedConditionsProduceNothing_data();
    void refusedConditionsProduceNothing();
    void quotedLiteralStaysAValue();
    void longConditionKeptWhole();
    void documentNumbersRefused_data();
    void documentNumbersRefused();
    void statementListsCreditsOfTheCode();
    void statementMarksReversals();
    void statementCodeRefused();
    void databaseErrorStillEnds();
    void deliveryNoteReplacesOnlyItsOwnRow();
    void deliveryNoteMissingFileKeepsStoredNote();
    void orderAndInvoicePdfsStoredOncePerNumber();
    void storedPdfPreviewed();
    void unknownSwitchShowsTestWindow();
    void connectionFailureRunsNoJob();

private:
    // Filled once for all tests, which Qt Test runs in the order of their declaration. Several of
    // them count on exactly four rows in fakt, so a test that adds invoices has to take them out
    // again.
    std::unique_ptr<TestDb> db_;
};

void TstFosk::initTestCase() {
    db_ = std::make_unique<TestDb>(QStringLiteral("fosk"));
    db_->execFile(fixturePath(QStringLiteral("printer/jobs.sql")));
}

void TstFosk::invoiceCopiesUnderItsName_data() {
    QTest::addColumn<QString>("cfakt");
    QTest::addColumn<QString>("caseRef");
    QTest::addColumn<bool>("trailingSeparator");
    QTest::addColumn<QString>("expectedName");
    QTest::addColumn<QString>("preview");
    QTest::addColumn<QStringList>("texts");
    const QString yymm = QDate::currentDate().toString(QStringLiteral("yyMM"));
    QTest::newRow("ordinary, folder without separator")
        << QStringLiteral("230100223") << QString() << false << QStringLiteral("fa230100223.pdf")
        << QStringLiteral("fa1.pdf")
        << QStringList{QStringLiteral("Faktura - daňový doklad"),
                       QStringLiteral("Žďárská logistika a.s."),
                       QStringLiteral("Přeprava Brno – Žilina, 12 palet"),
                       QStringLiteral("14 520,40"),
                       QStringLiteral("14 520,00"),
                       QStringLiteral("-0,40"),
                       QStringLiteral("2 520,07"),
                       QStringLiteral("22.3.2023"),
                       QStringLiteral("21.5.2023"),
                       QStringLiteral("CZ6501000000000123456789")};
    QTest::newRow("ordinary, folder with separator")
        << QStringLiteral("230100223") << QString() << true << QStringLiteral("fa230100223.pdf")
        << QStringLiteral("fa1.pdf") << QStringList{QStringLiteral("230100223")};
    QTest::newRow("corrective") << QStringLiteral("230100224") << QStringLiteral("PŘ-2024/7") << false
                                << QStringLiteral("opf") + yymm + QStringLiteral("0224.pdf")
                                << QStringLiteral("fa1opravny.pdf")
                                << QStringList{QStringLiteral("Opravný daňový doklad"),
                                               QStringLiteral("PŘ-2024/7"),
                                               QStringLiteral("Ústecké sklárny")};
    QTest::newRow("corrective, number shorter than four")
        << QStringLiteral("123") << QStringLiteral("X1") << true
        << QStringLiteral("opf") + yymm + QStringLiteral("123.pdf") << QStringLiteral("fa1opravny.pdf")
        << QStringList{QStringLiteral("1 210,00")};
}

void TstFosk::invoiceCopiesUnderItsName() {
    QFETCH(QString, cfakt);
    QFETCH(QString, caseRef);
    QFETCH(bool, trailingSeparator);
    QFETCH(QString, expectedName);
    QFETCH(QString, preview);
    QFETCH(QStringList, texts);
    ProgramFolder prog(*db_);
    const QString folder = prog.other(QStringLiteral("faktury"));
    QDir().mkpath(folder);
    prog.setFolder(QStringLiteral("DirectoryEdit2_Text"), trailingSeparator ? folder + u'/' : folder);
    // Leaves a five-byte fa.pdf in place beforehand. If the export failed to replace it, the size
    // check further down would notice.
    QFile stale(prog.path(QStringLiteral("fa.pdf")));
    QVERIFY(stale.open(QIODevice::WriteOnly) && stale.write("stale") == 5);
    stale.close();

    QStringList args{QStringLiteral("/FAPDF"), cfakt};
    // An ordinary invoice has to be run with no third argument at all, not with an empty one.
    if (!caseRef.isEmpty())
        args << caseRef;
    QVERIFY(prog.run(args));
    QCOMPARE(prog.messages(), QString());
    // Comparing the whole listing also shows that no second file was left in the folder.
    QCOMPARE(fileNames(folder), QStringList{expectedName});
    const QString copy = folder + u'/' + expectedName;
    const QFileInfo source(prog.path(QStringLiteral("fa.pdf")));
    QVERIFY(source.size() > 1000); // the stale file was replaced by the export
    // Equal size and equal modification time show that the file in the folder is a copy of fa.pdf
    // and that copying kept its time.
    QCOMPARE(QFileInfo(copy).size(), source.size());
    QCOMPARE(QFileInfo(copy).lastModified(), source.lastModified());
    QVERIFY(pdfInfo(copy).contains(QStringLiteral("Spedice dorva")));
    const QString text = spaced(pdfText(prog.preview(preview)));
    for (const QString& t : texts)
        QVERIFY2(text.contains(t), qPrintable(t + QStringLiteral(" missing in:\n") + text));
    // The word must not appear anywhere on an ordinary invoice.
    if (caseRef.isEmpty())
        QVERIFY(!text.contains(QStringLiteral("Opravný")));
}

// What a Czech tax document needs: the firm's own details from dorva.ini, the VAT recapitulation of
// the rates that occur (rounding shown as such, a 0 % supply with its legal reason), the rate only
// for another currency, never the e-mail log of POZN; the corrective document with its own number,
// the original's number and date, and its differences where the previous version is kept.
void TstFosk::invoiceIsATaxDocument_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QStringList>("setUp");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");
    const QStringList firm = {
        QStringLiteral("Dorva Spedice s.r.o."), QStringLiteral("Nádražní 12"),
        QStringLiteral("702 00 Ostrava"),       QStringLiteral("IČO: 27654321"),
        QStringLiteral("DIČ: CZ27654321"),      QStringLiteral("oddíl C, vložka 99999")};
    const QString invoice = QStringLiteral("/FAPDF");
    QTest::newRow("CZK at 21 %")
        << QStringList{invoice, QStringLiteral("230100223")}
        << QStringList{QStringLiteral("UPDATE fakt SET POZN = 'odesláno 22.3.2023 na ucetni@zdar.cz' "
                                      "WHERE CFAKT = '230100223'")}
        << firm + QStringList{QStringLiteral("21%"), QStringLiteral("12 000,33"), QStringLiteral("2 520,07"),
                              QStringLiteral("zaokrouhlení"), QStringLiteral("-0,40")}
        << QStringList{QStringLiteral("Kurz"),         QStringLiteral(" 0%"),
                       QStringLiteral("Osvobozeno"),   QStringLiteral("ucetni@zdar.cz"),
                       QStringLiteral("celkem v CZK"), QStringLiteral("URMA")};
    QTest::newRow("CZK at 0 %") << QStringList{invoice, QStringLiteral("230100224")} << QStringList{}
                                << QStringList{QStringLiteral(" 0%"),
                                               QStringLiteral("Osvobozeno od daně dle § 69 "
                                                              "zákona č. 235/2004 Sb.")}
                                << QStringList{QStringLiteral("21%"), QStringLiteral("Kurz")};
    QTest::newRow("EUR with rounding")
        << QStringList{invoice, QStringLiteral("230100226")}
        << QStringList{QStringLiteral(
                           "INSERT INTO fakt (CFAKT, ODB1, VYSTAVENI, PLNENI, SPLATNOST, SUMA_Z0, SUMA_ZV, "
                           "SUMA_DPHV, SUMA_FA, ZAOK, HALERE, ROKD, MENA, KURZ) VALUES ('230100226', "
                           "'Trans Nord GmbH', '2023-03-25', '2023-03-25', '2023-05-24', -9.80, 24508.09, "
                           "5146.70, 1210.40, 1210.00, -0.40, '2023', 'EUR', 24.5)"),
                       QStringLiteral(
                           "INSERT INTO fakt_rad (CFAKT, CISLOC, TEXT, CENA, DAN, DPH, CELKEM) VALUES "
                           "('230100226', '202100861', 'Přeprava Ostrava – Köln', 1000.33, 21, 210.07, "
                           "1210.40)")}
        << QStringList{QStringLiteral("Kurz EUR/CZK: 24,5"),
                       QStringLiteral("21%"),
                       QStringLiteral("24 508,09"),
                       QStringLiteral("zaokrouhlení"),
                       QStringLiteral("-9,80"),
                       QStringLiteral("celkem v CZK"),
                       QStringLiteral("29 644,99"),
                       QStringLiteral("1 210,00 EUR")}
        << QStringList{QStringLiteral(" 0%")};
    QTest::newRow("corrective, no previous version")
        << QStringList{invoice, QStringLiteral("230100224"), QStringLiteral("PŘ-2024/7")} << QStringList{}
        << QStringList{QStringLiteral("Opravný daňový doklad"),
                       QStringLiteral("č. PŘ-2024/7"),
                       QStringLiteral("k daňovému dokladu č. 230100224 ze dne 23.3.2023"),
                       QStringLiteral("po opravě"),
                       QStringLiteral("Důvod opravy:"),
                       QStringLiteral("Datum opravy:")}
        << QStringList{QStringLiteral("Rozdíly")};
    QTest::newRow("corrective against the previous version")
        << QStringList{invoice, QStringLiteral("230100223"), QStringLiteral("PŘ-2024/8")}
        << QStringList{QStringLiteral(
               "INSERT INTO fakt_puvodni (id, CFAKT, ODB1, VYSTAVENI, SUMA_ZV, SUMA_DPHV, SUMA_FA, ZAOK, "
               "MENA, "
               "OPRAVENO, OPRAVIL_PC, DUVOD) VALUES (1, '230100223', 'Žďárská logistika a.s.', '2023-03-20', "
               "15000.00, 3150.00, 18150.00, 18150.00, 'CZK', '2023-04-02 10:00:00', 'DU', 'sleva za "
               "zpoždění')")}
        << QStringList{QStringLiteral("Rozdíly proti původnímu dokladu"),
                       QStringLiteral("ze dne 20.3.2023"),
                       QStringLiteral("Datum opravy: 2.4.2023"),
                       QStringLiteral("sleva za zpoždění"),
                       QStringLiteral("15 000,00"),
                       QStringLiteral("-2 999,67"),
                       QStringLiteral("-629,93"),
                       QStringLiteral("-3 629,60"),
                       QStringLiteral("-3 630,00")}
        << QStringList{QStringLiteral("po opravě")};
}

void TstFosk::invoiceIsATaxDocument() {
    QFETCH(QStringList, args);
    QFETCH(QStringList, setUp);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);
    for (const QString& sql : setUp)
        db_->db().exec(sql);
    ProgramFolder prog(*db_);
    prog.setFolder(QStringLiteral("DirectoryEdit2_Text"), prog.other(QString()));
    const bool ran = prog.run(args);
    for (const QString& sql :
         {QStringLiteral("DELETE FROM fakt_rad WHERE CFAKT = '230100226'"),
          QStringLiteral("DELETE FROM fakt WHERE CFAKT = '230100226'"),
          QStringLiteral("DELETE FROM fakt_puvodni"), QStringLiteral("UPDATE fakt SET POZN = ''")})
        db_->db().exec(sql);
    QVERIFY(ran);
    QCOMPARE(prog.messages(), QString());
    // The words in one line; pdftotext sets "21 %" close as "21%".
    const QString pdf =
        prog.preview(args.size() > 2 ? QStringLiteral("fa1opravny.pdf") : QStringLiteral("fa1.pdf"));
    const QString text = spaced(pdfText(pdf)).simplified().replace(QStringLiteral(" %"), QStringLiteral("%"));
    for (const QString& t : present)
        QVERIFY2(text.contains(t), qPrintable(t + QStringLiteral(" missing in:\n") + text));
    for (const QString& t : absent)
        QVERIFY2(!text.contains(t), qPrintable(t + QStringLiteral(" printed in:\n") + text));
}

// An invoice without the second address line prints the third right below the first.
void TstFosk::emptyAddressLineLeavesNoGap() {
    ProgramFolder prog(*db_);
    prog.setFolder(QStringLiteral("DirectoryEdit2_Text"), prog.other(QString()));
    QVERIFY(prog.run({QStringLiteral("/FAPDF"), QStringLiteral("230100224")})); // ODB2 is empty
    const QList<PdfWord> words = pdfWords(prog.preview(QStringLiteral("fa1.pdf")));
    // Compares whole words as pdftotext splits them and returns the first hit. A missing word
    // gives a null rectangle, which has to be ruled out before positions are compared.
    const auto find = [&](const QString& text) {
        for (const PdfWord& w : words) {
            if (w.text == text)
                return w.box;
        }
        return QRectF();
    };
    const QRectF name = find(QStringLiteral("sklárny"));   // ODB1 "Ústecké sklárny s.r.o."
    const QRectF street = find(QStringLiteral("Klíšská")); // ODB3
    QVERIFY(!name.isNull() && !street.isNull());
    // The limit lies between one and two lines: the next line of an address is about one line
    // pitch further down, while an empty line in between would make it about two.
    QVERIFY2(street.top() - name.top() < 1.6 * name.height(),
             qPrintable(QStringLiteral("%1 below %2").arg(street.top()).arg(name.top())));
}

void TstFosk::invoiceTemplateErrorShownTwiceAndNothingWritten() {
    ProgramFolder prog(*db_);
    const QString folder = prog.other(QStringLiteral("faktury"));
    QDir().mkpath(folder);
    prog.setFolder(QStringLiteral("DirectoryEdit2_Text"), folder);
    // The template opens a section and never closes it, which makes it invalid. Just the copy in
    // the temporary folder is changed.
    QFile broken(prog.path(QStringLiteral("fr3/fa1.html")));
    QVERIFY(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
    broken.write("<p>{{#frxDBDataset1}}{{cfakt}}</p>");
    broken.close();
    // The run still has to end by itself after the error.
    QVERIFY(prog.run({QStringLiteral("/FAPDF"), QStringLiteral("230100223")}));
    QCOMPARE(prog.messages().count(QStringLiteral("Chyba v šabloně sestavy fa1")), 2);
    // Nothing may be left behind in any of the three places an invoice job writes to: the program
    // folder, the preview and the configured folder.
    QVERIFY(!QFile::exists(prog.path(QStringLiteral("fa.pdf"))));
    QVERIFY(!QFile::exists(prog.preview(QStringLiteral("fa1.pdf"))));
    QCOMPARE(fileNames(folder), QStringList());

    // A missing template is reported the same way.
    QVERIFY(QFile::remove(prog.path(QStringLiteral("fr3/sest4.html"))));
    // The empty second argument stands for a list without a condition, so the missing template is
    // the one thing that can go wrong.
    QVERIFY(prog.run({QStringLiteral("/SEST4"), QString()}));
    QVERIFY(prog.messages().contains(QStringLiteral("fr3/sest4.html")));
    QVERIFY(!QFile::exists(prog.preview(QStringLiteral("sest4.pdf"))));
}

void TstFosk::orderWithFurtherPlaces() {
    ProgramFolder prog(*db_);
    const QString folder = prog.other(QStringLiteral("objednavky"));
    QDir().mkpath(folder);
    prog.setFolder(QStringLiteral("DirectoryEdit1_Text"), folder);
    QVERIFY(prog.run({QStringLiteral("/PDFOBJ"), QStringLiteral("202100860")}));
    QCOMPARE(prog.messages(), QString());
    // The name takes the order number without its year and leading zeros: 202100860 gives 860.
    QCOMPARE(fileNames(folder), QStringList{QStringLiteral("Urma_objednavka_860.pdf")});
    QVERIFY(QFile::exists(prog.path(QStringLiteral("obj.pdf"))));
    const QString text = spaced(pdfText(prog.preview(QStringLiteral("obj1.pdf"))));
    // The three loading places are numbered because there is more than one.
    for (const QString& t :
         {QStringLiteral("Objednávka přepravy"), QStringLiteral("Kovář Doprava s.r.o., Hlučín"),
          QStringLiteral("OBJ-77/ř"), QStringLiteral("12 palet skla, 8 400 kg"),
          QStringLiteral("1. Brno, Hněvkovského 65"), QStringLiteral("2. Blansko, Průmyslová 7"),
          QStringLiteral("3. Vyškov, Nádražní 2, rampa č. 4"), QStringLiteral("9 000,00 CZK"),
          QStringLiteral("30 dní"), QStringLiteral("24.3.2021 8:00")})
        QVERIFY2(text.contains(t), qPrintable(t + QStringLiteral(" missing in:\n") + text));
    // The further places have to keep their order, as it is the order in which the lorry calls at
    // them.
    QVERIFY(text.indexOf(QStringLiteral("2. Blansko")) < text.indexOf(QStringLiteral("3. Vyškov")));
    QVERIFY(!text.contains(QStringLiteral("1. Žilina"))); // one unloading place: no number
}

void TstFosk::orderWithOnePlaceGetsBlankMark() {
    ProgramFolder prog(*db_);
    prog.setFolder(QStringLiteral("DirectoryEdit1_Text"), prog.other(QString()));
    // The reverse of order 860: one loading place, printed without a number, and two unloading
    // places, numbered from 1.
    QVERIFY(prog.run({QStringLiteral("/PDFOBJ"), QStringLiteral("202100861")}));
    const QString text = spaced(pdfText(prog.preview(QStringLiteral("obj1.pdf"))));
    QVERIFY(text.contains(QStringLiteral("Ostrava, Místecká 10")));
    QVERIFY(!text.contains(QStringLiteral("1. Ostrava")));
    QVERIFY(text.contains(QStringLiteral("1. Köln, Hafenstraße 1")));
    QVERIFY(text.contains(QStringLiteral("2. Düsseldorf")));
    QVERIFY(QFile::exists(prog.other(QStringLiteral("Urma_objednavka_861.pdf"))));
}

void TstFosk::orderListByConditionWithTitle() {
    ProgramFolder prog(*db_);
    QVERIFY(prog.run({QStringLiteral("/SEST1"), QStringLiteral(" where rok=2021 and datum='2021-03-23'"),
                      QStringLiteral("datum: 23.03.2021")}));
    QCOMPARE(prog.messages(), QString());
    const QString pdf = prog.preview(QStringLiteral("sest1.pdf"));
    const QString text = spaced(pdfText(pdf));
    QVERIFY(text.contains(QStringLiteral("datum: 23.03.2021")));
    QVERIFY(text.contains(QStringLiteral("Kovář Doprava")) &&
            text.contains(QStringLiteral("Trans Nord GmbH")));
    QVERIFY(!text.contains(QStringLiteral("Dresden"))); // order 862 is of another day
    QVERIFY(text.contains(QStringLiteral("Počet objednávek: 2")));
    QVERIFY(text.contains(QStringLiteral("-31 750,00"))); // 3 000,00 + -34 750,00
    QVERIFY(text.contains(QStringLiteral("Dorva Spedice s.r.o. · vytištěno")));
    QVERIFY(text.contains(QStringLiteral("strana 1/1")));
    // The full order key, so that numbers of other years never look alike.
    QVERIFY(text.contains(QStringLiteral("202100860")) && text.contains(QStringLiteral("202100861")));
    const QString info = pdfInfo(pdf);
    QVERIFY2(info.contains(QStringLiteral("842 x 595")) || info.contains(QStringLiteral("841.89 x 595.28")),
             qPrintable(info));
}

// A list longer than the first step of rows is read in steps along its key: with a condition of
// two alternatives every order of it is printed once, in the order of its number, with the count
// and the sum of all of them.
void TstFosk::longOrderListReadInSteps() {
    const int orders = 1250;
    // The last one in the other year of the condition, the rest of the numbers in between.
    insertOrders(db_->db(), orders,
                 QStringLiteral("ROK, CISOBJ, CISLOC, DATUM, D_ADRESA, P_ADRESA, NC, PC, ZISK"),
                 QStringLiteral(
                     "(?, ?, ?, '2030-02-01', 'Dopravce s.r.o., Hlučín', 'Plátce a.s., Brno', 100, 200, ?)"),
                 [&](int i) -> QVariantList {
                     return {i == orders ? 2031 : 2030, i, QStringLiteral("30%1").arg(i, 7, 10, QChar(u'0')),
                             QStringLiteral("%1.25").arg(i)};
                 });
    const auto cleanUp =
        qScopeGuard([&]() { db_->db().exec(QStringLiteral("DELETE FROM obj WHERE ROK >= 2030")); });
    ProgramFolder prog(*db_);
    QVERIFY(prog.run({QStringLiteral("/SEST1"),
                      QStringLiteral(" where datum='2030-02-01' AND (rok=2030 or rok=2031)"),
                      QStringLiteral("Rok 2030")}));
    QCOMPARE(prog.messages(), QString());
    const QString text = spaced(pdfText(prog.preview(QStringLiteral("sest1.pdf"))));
    static const QRegularExpression numberRe(QStringLiteral("\\b30\\d{7}\\b"));
    QStringList numbers;
    for (auto it = numberRe.globalMatch(text); it.hasNext();)
        numbers << it.next().captured(0);
    QCOMPARE(numbers.size(), orders);
    for (int i = 0; i < orders; ++i)
        QCOMPARE(numbers.at(i), QStringLiteral("30%1").arg(i + 1, 7, 10, QChar(u'0')));
    QVERIFY(text.contains(QStringLiteral("Počet objednávek: %1").arg(orders)));
    // 1.25 + 2.25 + ... + 1250.25
    QVERIFY2(text.contains(QStringLiteral("Zisk celkem: 782 187,50 CZK")), qPrintable(text.right(300)));
}

// The order list read in steps (the first rows, then the rest as one statement of the columns the
// template shows) renders as the whole table read at once: nulls, dates, decimals, marks and Czech
// texts, the condition kept in every step, the count and the sum.
void TstFosk::orderListReadInStepsAsReadWhole() {
    const int orders = 1450;
    insertOrders(
        db_->db(), orders,
        QStringLiteral(
            "ROK, CISOBJ, CISLOC, DATUM, D_ADRESA, P_ADRESA, N_MISTO, NC, MENA, PC, ZISK, CISLOFAKT"),
        QStringLiteral("(?, ?, ?, ?, ?, 'Plátce a.s., Brno', ?, ?, ?, 200, ?, ?)"),
        [](int i) -> QVariantList {
            return {i % 97 == 0 ? 2032 : 2030,
                    i,
                    QStringLiteral("30%1").arg(i, 7, 10, QChar(u'0')),
                    i % 7 == 0 ? QVariant(QMetaType(QMetaType::QDate))
                               : QVariant(QDate(2030, 1, 1).addDays(i % 300)),
                    i % 11 == 0 ? QVariant(QMetaType(QMetaType::QString))
                                : QVariant(QStringLiteral("Žlutý <kůň> & \"syn\" '%1', Hlučín").arg(i)),
                    i % 5 == 0 ? QVariant(QMetaType(QMetaType::QString)) : QVariant(QStringLiteral("Ústí")),
                    QStringLiteral("%1.%2").arg(i % 3 == 0 ? -i * 1000 : i).arg(i % 100, 2, 10, QChar(u'0')),
                    i % 2 ? QStringLiteral("EUR") : QStringLiteral("CZK"),
                    QStringLiteral("%1.05").arg(i),
                    i % 4 ? QString() : QString::number(2400000000LL + i)};
        });
    const auto cleanUp =
        qScopeGuard([&]() { db_->db().exec(QStringLiteral("DELETE FROM obj WHERE ROK >= 2030")); });
    const QString condition = QStringLiteral(" where mena<>'USD' AND (rok=2030 or rok=2031)");
    QSqlDatabase& connection = db_->db().connection();
    const QSql::NumericalPrecisionPolicy policy = connection.numericalPrecisionPolicy();
    connection.setNumericalPrecisionPolicy(QSql::HighPrecision); // as the print program reads
    const auto restore = qScopeGuard([&]() { connection.setNumericalPrecisionPolicy(policy); });

    const SystemClock clock;
    const QString folder = QStringLiteral(DORVA_SOURCE_DIR "/");
    WholeBody stepped;
    FoskJobs jobs(db_->db(), stepped, FoskContext{folder, QStringLiteral("DU"), folder, clock, {}});
    QVERIFY2(jobs.orderList(condition, QStringLiteral("Rok 2030")) == FoskJobs::Result::Done,
             qPrintable(jobs.refusal()));
    QVERIFY(stepped.stepped);

    QSqlQuery q = db_->db().exec(QStringLiteral(
        "SELECT * FROM obj WHERE MENA <> 'USD' AND (ROK = 2030 OR ROK = 2031) ORDER BY CISLOC"));
    ReportDataset rows = ReportDataset::fromQuery(QStringLiteral("frxDBDataset1"), q);
    QCOMPARE(rows.rowCount(), qsizetype(orders - orders / 97));
    FoskJobs::addOrderListColumns(rows);
    Report whole(clock);
    whole.setDataset(rows);
    whole.loadFromFile(folder + QStringLiteral("fr3/sest1.html"));
    whole.setVariable(QStringLiteral("titul"), QStringLiteral("Rok 2030"));
    whole.setPrinterName(defaultPrinterName());
    WholeBody read;
    QVERIFY(read.show(whole));
    QVERIFY(!read.stepped);
    QVERIFY(read.body.contains(QStringLiteral("Žlutý &lt;kůň&gt; &amp; &quot;syn&quot; &#39;1449&#39;")));
    QCOMPARE(stepped.body, read.body);
}

// A connection that breaks after the first rows fails the reading of the rest as a lost
// connection, in place of a shorter list with wrong totals.
void TstFosk::orderListConnectionLostAfterTheFirstRowsFails() {
    QString sql = QStringLiteral("INSERT INTO obj (ROK, CISOBJ, CISLOC, DATUM) VALUES ");
    QVariantList binds;
    for (int i = 1; i <= 600; ++i) {
        sql += (i > 1 ? QStringLiteral(",") : QString()) + QStringLiteral("(2030, ?, ?, '2030-02-01')");
        binds << i << QStringLiteral("30%1").arg(i, 7, 10, QChar(u'0'));
    }
    db_->db().exec(sql, binds);
    const auto cleanUp =
        qScopeGuard([&]() { db_->db().exec(QStringLiteral("DELETE FROM obj WHERE ROK >= 2030")); });
    Db victim(db_->newConnection(QStringLiteral("lost")));
    victim.connection().setNumericalPrecisionPolicy(QSql::HighPrecision);
    const qlonglong id = victim.scalar(QStringLiteral("SELECT CONNECTION_ID()")).toLongLong();

    struct Presenter : ReportPresenter {
        std::function<void()> afterFirstRows;
        std::optional<DbError> failure;
        bool show(Report& report) override {
            QString error;
            std::optional<PreparedReport> p = report.prepare(&error);
            if (!p || !p->list)
                return false;
            afterFirstRows();
            try {
                p->list->readAll();
            } catch (const DbError& e) {
                failure = e;
            }
            return true;
        }
        bool exportPdf(Report&, const QString&) override { return false; }
    } presenter;
    presenter.afterFirstRows = [&]() {
        db_->db().exec(QStringLiteral("KILL CONNECTION ") + QString::number(id));
    };
    const SystemClock clock;
    const QString folder = QStringLiteral(DORVA_SOURCE_DIR "/");
    FoskJobs jobs(victim, presenter, FoskContext{folder, QStringLiteral("DU"), folder, clock, {}});
    QVERIFY(jobs.orderList(QStringLiteral(" where rok=2030"), QStringLiteral("Rok 2030")) ==
            FoskJobs::Result::Done);
    QVERIFY(presenter.failure);
    QVERIFY2(presenter.failure->isConnectionFailure(), qPrintable(presenter.failure->text()));
}

void TstFosk::invoiceListWithoutArgumentListsAll() {
    ProgramFolder prog(*db_);
    // Without a second argument there is no condition, and the list covers the whole table.
    QVERIFY(prog.run({QStringLiteral("/SEST2")}));
    const QString text = spaced(pdfText(prog.preview(QStringLiteral("sest2.pdf"))));
    for (const QString& n : {QStringLiteral("123"), QStringLiteral("230100223"), QStringLiteral("230100224"),
                             QStringLiteral("230100225")})
        QVERIFY2(text.contains(n), qPrintable(n));
    QVERIFY(text.contains(QStringLiteral("Počet faktur: 4")));
    QVERIFY(text.indexOf(QStringLiteral("230100223")) < text.indexOf(QStringLiteral("230100225")));
}

void TstFosk::invoiceListSelectionOfTwo() {
    ProgramFolder prog(*db_);
    // The condition has the shape that SaldoStore::printCondition builds for marked rows: the
    // selection, then a group of alternatives in parentheses. Here " or " is allowed, because it
    // stays inside the group.
    QVERIFY(prog.run(
        {QStringLiteral("/SEST2"),
         QStringLiteral(" where ROKD='2023' AND (cfakt=9 or CFAKT='230100223' or CFAKT='230100225')")}));
    QCOMPARE(prog.messages(), QString());
    const QString text = spaced(pdfText(prog.preview(QStringLiteral("sest2.pdf"))));
    QVERIFY(text.contains(QStringLiteral("230100223")) && text.contains(QStringLiteral("230100225")));
    QVERIFY(!text.contains(QStringLiteral("230100224")));
    QVERIFY(text.contains(QStringLiteral("Počet faktur: 2")));
}

void TstFosk::receivedAndShortLists() {
    ProgramFolder prog(*db_);
    // A text value may stand in double quotes as well as in single ones.
    QVERIFY(
        prog.run({QStringLiteral("/SEST3"), QStringLiteral(" where datum>='2021-03-01' AND mena=\"CZK\"")}));
    const QString received = spaced(pdfText(prog.preview(QStringLiteral("sest3.pdf"))));
    QVERIFY(received.contains(QStringLiteral("KV2021-15")) && received.contains(QStringLiteral("10 890,00")));
    QVERIFY(!received.contains(QStringLiteral("TN-5531")) && !received.contains(QStringLiteral("KV2021-02")));

    // Comparing two columns and calling MONTH() are both allowed, although conditions with other
    // functions are turned down.
    QVERIFY(
        prog.run({QStringLiteral("/SEST4"), QStringLiteral(" where uhrada<>zaok and MONTH(vystaveni)=3")}));
    const QString open = spaced(pdfText(prog.preview(QStringLiteral("sest4.pdf"))));
    QVERIFY(open.contains(QStringLiteral("230100223")) && open.contains(QStringLiteral("Žďárská logistika")));
    QVERIFY(!open.contains(QStringLiteral("230100224")));    // paid in full
    QVERIFY(!open.contains(QStringLiteral("Krátké číslo"))); // issued in May
    QCOMPARE(prog.messages(), QString());
}

void TstFosk::refusedConditionsProduceNothing_data() {
    QTest::addColumn<QString>("condition");
    // Each row breaks one rule of the accepted conditions, so a failure points to the rule
    // concerned.
    QTest::newRow("statement appended") << QStringLiteral(" where cfakt='1'; DROP TABLE fakt");
    // An alternative at the top level would widen the selection to all rows; compare the accepted
    // group in invoiceListSelectionOfTwo().
    QTest::newRow("or outside the group") << QStringLiteral(" where cfakt='1' or 1=1");
    QTest::newRow("union") << QStringLiteral(" where cfakt='1' union select * from doklady");
    QTest::newRow("unknown column") << QStringLiteral(" where heslo='x'");
    QTest::newRow("subquery") << QStringLiteral(" where cfakt=(select max(cfakt) from fakt)");
    QTest::newRow("function") << QStringLiteral(" where sleep(5)=0");
    QTest::newRow("comment") << QStringLiteral(" where cfakt='1' -- ");
    QTest::newRow("no where") << QStringLiteral("cfakt='230100223'");
    QTest::newRow("unbalanced quote") << QStringLiteral(" where odb1='x' or '1'='1");
    // 18 characters and 4400 times 23 make 101 218. Every term is acceptable by itself, so the
    // length is the reason for refusal. longConditionKeptWhole() passes with 32 789 characters, so
    // the limit lies somewhere between the two.
    QTest::newRow("over the limit") << QStringLiteral(" where ROKD='2023'") +
                                           QStringLiteral(" and cfakt<>'000000000'").repeated(4400);
}

void TstFosk::refusedConditionsProduceNothing() {
    QFETCH(QString, condition);
    ProgramFolder prog(*db_);
    // A refusal is a normal end: the user is told and the program finishes within the time.
    QVERIFY(prog.run({QStringLiteral("/SEST2"), condition}));
    QVERIFY(!QFile::exists(prog.preview(QStringLiteral("sest2.pdf"))));
    QVERIFY2(prog.messages().contains(QStringLiteral("Podmínka sestavy")),
             qPrintable(prog.messages())); // a box
    // The table still exists and has its four invoices, so no part of the condition reached the
    // server as a statement.
    QCOMPARE(db_->db().scalar(QStringLiteral("SELECT COUNT(*) FROM fakt")).toInt(), 4);
}

void TstFosk::quotedLiteralStaysAValue() {
    ProgramFolder prog(*db_);
    // Doubled quotes inside a literal stand for one quote, so the whole of x' or '1'='1 is a
    // single value that no customer name equals. The condition is accepted and gives a list of 0
    // invoices; with single quotes, the same words are among the refused conditions.
    QVERIFY(prog.run({QStringLiteral("/SEST2"), QStringLiteral(" where odb1='x'' or ''1''=''1'")}));
    QVERIFY(spaced(pdfText(prog.preview(QStringLiteral("sest2.pdf"))))
                .contains(QStringLiteral("Počet faktur: 0")));
}

// A condition longer than an edit field holds (32 767 characters) reaches the query whole: here its
// last term, beyond that length, excludes an invoice.
void TstFosk::longConditionKeptWhole() {
    QString condition = QStringLiteral(" where ROKD='2023'");
    const QString filler = QStringLiteral(" and cfakt<>'000000000'");
    // The condition starts with 18 characters and grows by 23 until it holds 32 747, which leaves
    // 20 for the next term.
    while (condition.size() + filler.size() <= 32767 - 20)
        condition += filler;
    // Fills up to exactly one character below the limit. The term has 13 characters besides its
    // value, so six x remain here: 32 747 + 13 + 6 = 32 766.
    condition +=
        QStringLiteral(" and odb1<>'") + QString(32767 - condition.size() - 14, u'x') + QStringLiteral("'");
    QCOMPARE(condition.size(), 32767 - 1);
    // Starts on the last character that would still fit. If the condition were cut at 32 767, this
    // term would be lost, and the list would count 3 invoices with 230100223 among them.
    condition += QStringLiteral(" and cfakt<>'230100223'");
    ProgramFolder prog(*db_);
    QVERIFY(prog.run({QStringLiteral("/SEST2"), condition}));
    QCOMPARE(prog.messages(), QString());
    const QString text = spaced(pdfText(prog.preview(QStringLiteral("sest2.pdf"))));
    QVERIFY(text.contains(QStringLiteral("Počet faktur: 2")));
    QVERIFY(!text.contains(QStringLiteral("230100223")));
}

// Invoice and order numbers are digits only, at most ten; a number that finds no document ends the
// job as well. Either way the user is told and no file is written.
void TstFosk::documentNumbersRefused_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("blankFirmKeys");
    // A tax document without its supplier is not printed, and the user is told where to set it.
    const QString where =
        QStringLiteral(". Doplňte je v programu dorva v nabídce Servis → „Nastavení programu“ na "
                       "kartě „Firma“.");
    QTest::newRow("invoice without the firm")
        << QStringList{QStringLiteral("/FAPDF"), QStringLiteral("230100223")}
        << QStringLiteral("Fakturu nelze vytisknout: chybí název a IČO dodavatele") + where
        << QStringList{QStringLiteral("Nazev"), QStringLiteral("ICO")};
    QTest::newRow("invoice without IČO")
        << QStringList{QStringLiteral("/FAPDF"), QStringLiteral("230100223")}
        << QStringLiteral("Fakturu nelze vytisknout: chybí IČO dodavatele") + where
        << QStringList{QStringLiteral("ICO")};
    QTest::newRow("corrective without the firm's name")
        << QStringList{QStringLiteral("/FAPDF"), QStringLiteral("230100223"), QStringLiteral("PŘ-1")}
        << QStringLiteral("Opravný daňový doklad nelze vytisknout: chybí název dodavatele") + where
        << QStringList{QStringLiteral("Nazev")};
    QTest::newRow("invoice path") << QStringList{QStringLiteral("/FAPDF"), QStringLiteral("/../../x")}
                                  << QStringLiteral("Číslo faktury") << QStringList{};
    QTest::newRow("invoice quote") << QStringList{QStringLiteral("/FAPDF"),
                                                  QStringLiteral("230100223' OR '1'='1")}
                                   << QStringLiteral("Číslo faktury") << QStringList{};
    QTest::newRow("invoice eleven digits")
        << QStringList{QStringLiteral("/FAPDF"), QStringLiteral("23010022311")}
        << QStringLiteral("Číslo faktury") << QStringList{};
    QTest::newRow("invoice empty") << QStringList{QStringLiteral("/FAPDF")} << QStringLiteral("Číslo faktury")
                                   << QStringList{};
    QTest::newRow("corrective, no invoice")
        << QStringList{QStringLiteral("/FAPDF"), QStringLiteral("261212345"), QStringLiteral("P1")}
        << QStringLiteral("Faktura č. 261212345 neexistuje.") << QStringList{};
    QTest::newRow("no invoice") << QStringList{QStringLiteral("/FAPDF"), QStringLiteral("999")}
                                << QStringLiteral("Faktura č. 999 neexistuje.") << QStringList{};
    QTest::newRow("order blank") << QStringList{QStringLiteral("/PDFOBJ"), QStringLiteral("202100860 ")}
                                 << QStringLiteral("Číslo objednávky") << QStringList{};
    QTest::newRow("no order") << QStringList{QStringLiteral("/PDFOBJ"), QStringLiteral("202199999")}
                              << QStringLiteral("Objednávka č. 202199999 neexistuje.") << QStringList{};
    QTest::newRow("delivery note") << QStringList{QStringLiteral("/PDFDL"), QStringLiteral("../202100860")}
                                   << QStringLiteral("Číslo objednávky") << QStringList{};
}

void TstFosk::documentNumbersRefused() {
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    QFETCH(QStringList, blankFirmKeys);
    ProgramFolder prog(*db_);
    {
        IniFile ini(prog.ini());
        for (const QString& key : blankFirmKeys)
            ini.writeString(QStringLiteral("Firma"), key, QStringLiteral(" "));
        QVERIFY(ini.save());
    }
    const QString folder = prog.other(QStringLiteral("dokumenty"));
    QDir().mkpath(folder);
    prog.setFolder(QStringLiteral("DirectoryEdit1_Text"), folder);
    prog.setFolder(QStringLiteral("DirectoryEdit2_Text"), folder);
    QFile dl(prog.path(QStringLiteral("dl.pdf")));
    QVERIFY(dl.open(QIODevice::WriteOnly) && dl.write("%PDF dl") == 7);
    dl.close();
    const QStringList before = fileNames(prog.path());
    const int notes = db_->db().scalar(QStringLiteral("SELECT COUNT(*) FROM doklady")).toInt();
    QVERIFY(prog.run(args));
    QVERIFY2(prog.messages().startsWith(QStringLiteral("chyba [Chyba] ")) &&
                 prog.messages().contains(message),
             qPrintable(prog.messages()));
    QCOMPARE(fileNames(prog.path()), before);
    QCOMPARE(fileNames(folder), QStringList());
    QCOMPARE(fileNames(prog.preview()), QStringList{QStringLiteral("fosk-messages.txt")});
    QCOMPARE(db_->db().scalar(QStringLiteral("SELECT COUNT(*) FROM doklady")).toInt(), notes);
}

void TstFosk::statementListsCreditsOfTheCode() {
    ProgramFolder prog(*db_, QStringLiteral("A2")); // the code comes from the argument, not from dorva.ini
    // Puts the two match codes of the import into the shared table so that their wording on paper
    // can be checked below.
    db_->db().exec(QStringLiteral("UPDATE tmpDUvyp SET POPIS = 'OK' WHERE VS = '230100223'"));
    db_->db().exec(
        QStringLiteral("UPDATE tmpDUvyp SET POPIS = 'castkaNEsouhlasiZApsano' WHERE VS = '230100224'"));
    QVERIFY(prog.run({QStringLiteral("/VYPIS"), QStringLiteral("DU")}));
    QCOMPARE(prog.messages(), QString());
    const QString text = spaced(pdfText(prog.preview(QStringLiteral("vypis1.pdf"))));
    QVERIFY(text.contains(QStringLiteral("14 520,00")) && text.contains(QStringLiteral("Ústecké sklárny")));
    QVERIFY(!text.contains(QStringLiteral("Kovář"))); // a debit item
    // The total covers the listed credits alone; the debit item is left out of the sum as well as
    // of the list.
    QVERIFY(text.contains(QStringLiteral("Celkem CZK: 15 520,00")));
    // The match results in words, not as the import stores them.
    QVERIFY(text.contains(QStringLiteral("souhlasí")));
    QVERIFY(text.contains(QStringLiteral("částka nesouhlasí, zapsáno")));
    QVERIFY(!text.contains(QStringLiteral("castkaNE")) && !text.contains(QStringLiteral("OK")));
    QVERIFY(text.indexOf(QStringLiteral("1002003004")) <
            text.indexOf(QStringLiteral("19-2000145399"))); // by account
}

// Items the bank took back are listed as such beside the credits; a credit taken back counts
// against the total.
void TstFosk::statementMarksReversals() {
    ProgramFolder prog(*db_, QStringLiteral("A2"));
    Db& db = db_->db();
    db.exec(QStringLiteral(
        "INSERT INTO tmpDUvyp (CISLOVYPISU, DATUMVY, UCET, KOD_BANKY, CASTKA, MENA, TYP, VS, NAZEVPLATCE, "
        "CASTKACZK, POPIS) VALUES "
        "(42, '2023-04-03', '1002003004', '2700', 1000.00, 'CZK', '5', '230100224', 'Vráceno', 1000.00, "
        "'stornoKredituZapsano'), "
        "(42, '2023-04-03', '555', '0100', 20.00, 'CZK', '5', '999', 'Cizí', 20.00, "
        "'stornoKredituNEnalezeno'), "
        "(42, '2023-04-03', '2400111222', '2010', 300.00, 'CZK', '4', 'KV2021-15', 'Dopravce', 300.00, "
        "'stornoDebetu')"));
    struct Cleanup {
        Db& db;
        ~Cleanup() { db.exec(QStringLiteral("DELETE FROM tmpDUvyp WHERE TYP IN ('4', '5')")); }
    } cleanup{db};
    QVERIFY(prog.run({QStringLiteral("/VYPIS"), QStringLiteral("DU")}));
    QCOMPARE(prog.messages(), QString());
    const QString text = spaced(pdfText(prog.preview(QStringLiteral("vypis1.pdf"))));
    QVERIFY2(text.contains(QStringLiteral("STORNO připsané platby, zapsáno jako vrácení úhrady")),
             qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("STORNO připsané platby, platba nenalezena, nezapsáno")));
    QVERIFY(text.contains(QStringLiteral("STORNO odepsané platby, nezapsáno")));
    QVERIFY(text.contains(QStringLiteral("-1 000,00")));
    QVERIFY(!text.contains(QStringLiteral("storno")));
    // 14 520 + 1 000 received, 1 000 and 20 taken back, 300 of a debit returned.
    QVERIFY2(text.contains(QStringLiteral("Celkem CZK: 14 800,00")), qPrintable(text));
}

void TstFosk::statementCodeRefused() {
    ProgramFolder prog(*db_);
    // The code becomes part of a table name, DU giving tmpDUvyp, and a table name cannot be bound
    // as a value. Its form therefore has to be checked before any statement is built.
    QVERIFY(prog.run({QStringLiteral("/VYPIS"), QStringLiteral("DUvyp; DROP TABLE fakt; --")}));
    QVERIFY(!QFile::exists(prog.preview(QStringLiteral("vypis1.pdf"))));
    QCOMPARE(db_->db().scalar(QStringLiteral("SELECT COUNT(*) FROM fakt")).toInt(), 4);
}

void TstFosk::databaseErrorStillEnds() {
    ProgramFolder prog(*db_);
    QVERIFY(prog.run({QStringLiteral("/VYPIS"), QStringLiteral("ZZ")}, 30000)); // tmpZZvyp does not exist
    // The database error box of both programs: its caption, the Czech sentence, the server's text.
    QVERIFY2(prog.messages().startsWith(
                 QStringLiteral("chyba [Chyba databáze] Tabulka tmpZZvyp v databázi chybí.")) &&
                 prog.messages().contains(QStringLiteral("doesn't exist")),
             qPrintable(prog.messages()));
    QVERIFY(!QFile::exists(prog.preview(QStringLiteral("vypis1.pdf"))));
}

void TstFosk::deliveryNoteReplacesOnlyItsOwnRow() {
    ProgramFolder prog(*db_, QString()); // no CisloPC: the print program works as "00"
    // Puts a new dl.pdf in place and runs the job on it. A failing check inside returns from the
    // lambda alone, and the test then goes on to the comparison of the rows.
    const auto store = [&](const QByteArray& content) {
        QFile dl(prog.path(QStringLiteral("dl.pdf")));
        QVERIFY(dl.open(QIODevice::WriteOnly | QIODevice::Truncate) && dl.write(content) == content.size());
        dl.close();
        QVERIFY(prog.run({QStringLiteral("/PDFDL"), QStringLiteral("202100860")}));
        QCOMPARE(prog.messages(), QString());
    };
    // The content has a zero byte in it, so the length is given: 14 characters and 3 bytes make
    // 17. Without it the array would end before the zero.
    QByteArray first("%PDF-1.4 first\0\xff\x01", 17);
    store(first);
    store(QByteArray("%PDF-1.4 second note"));
    // Besides the note itself, this fetches the order's own document under the same number and the
    // note of another order. If the job deleted by number alone or by type alone, one of these two
    // would be missing. The content of the order document is not compared.
    QSqlQuery q = db_->db().exec(QStringLiteral(
        "SELECT typ, cislodokladu, popis, IF(typ = 1, '', obsah) FROM doklady "
        "WHERE typ = 3 OR (typ = 1 AND cislodokladu = '202100860') ORDER BY typ, cislodokladu"));
    QList<QStringList> rows;
    while (q.next())
        rows << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                            QString::fromLatin1(q.value(3).toByteArray())};
    const QList<QStringList> expected = {
        {QStringLiteral("1"), QStringLiteral("202100860"), QStringLiteral("OBJ"), QString()},
        {QStringLiteral("3"), QStringLiteral("202100860"), QStringLiteral("DL"),
         QStringLiteral("%PDF-1.4 second note")},
        {QStringLiteral("3"), QStringLiteral("202100861"), QStringLiteral("DL"),
         QStringLiteral("other order note")},
    };
    QCOMPARE(rows, expected);
    // The table is named after the code 00. After two runs it holds one row, so the second run did
    // not add to the first.
    QCOMPARE(db_->db().scalar(QStringLiteral("SELECT COUNT(*) FROM tmp00pdf")).toInt(), 1);
    QVERIFY(QFile::exists(prog.path(QStringLiteral("dl.pdf")))); // left for the main program
}

void TstFosk::deliveryNoteMissingFileKeepsStoredNote() {
    ProgramFolder prog(*db_);
    const int before = db_->db().scalar(QStringLiteral("SELECT COUNT(*) FROM doklady WHERE typ = 3")).toInt();
    // No dl.pdf is in the folder this time. The job has to find that out before it removes the old
    // row, or the stored note would be lost.
    QVERIFY(prog.run({QStringLiteral("/PDFDL"), QStringLiteral("202100861")}));
    QCOMPARE(prog.messages(), QString());
    QCOMPARE(
        db_->db()
            .scalar(QStringLiteral("SELECT obsah FROM doklady WHERE typ = 3 AND cislodokladu = '202100861'"))
            .toByteArray(),
        QByteArray("other order note"));
    QCOMPARE(db_->db().scalar(QStringLiteral("SELECT COUNT(*) FROM doklady WHERE typ = 3")).toInt(), before);
}

// The order and invoice jobs keep their PDF in doklady: printed again, the row is replaced; a
// corrective document leaves the invoice's own PDF as it was.
void TstFosk::orderAndInvoicePdfsStoredOncePerNumber() {
    ProgramFolder prog(*db_);
    // The descriptions come back as a list, so a second row for the same number shows up as a
    // second entry.
    const auto stored = [&](int typ, const QString& number) {
        QSqlQuery q = db_->db().exec(
            QStringLiteral("SELECT popis, obsah FROM doklady WHERE typ = ? AND cislodokladu = ?"),
            {typ, number});
        QStringList popis;
        QByteArray content;
        while (q.next()) {
            popis << q.value(0).toString();
            content = q.value(1).toByteArray();
        }
        return std::pair{popis, content};
    };
    // A file that cannot be read gives an empty array.
    const auto bytes = [&](const QString& name) {
        QFile f(prog.path(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    // The second round is the real test: if the jobs inserted without replacing, it would leave
    // two rows per number.
    for (int round = 0; round < 2; ++round) {
        QVERIFY(prog.run({QStringLiteral("/PDFOBJ"), QStringLiteral("202100861")}));
        QVERIFY(prog.run({QStringLiteral("/FAPDF"), QStringLiteral("230100224")}));
    }
    QCOMPARE(prog.messages(), QString());
    // Read now, because the corrective run below writes its own document to the same fa.pdf.
    const QByteArray invoicePdf = bytes(QStringLiteral("fa.pdf"));
    // Makes sure there is a real PDF to compare; two empty contents would be equal as well.
    QVERIFY(invoicePdf.startsWith("%PDF-"));
    QCOMPARE(stored(1, QStringLiteral("202100861")),
             std::pair(QStringList{QStringLiteral("OBJ")}, bytes(QStringLiteral("obj.pdf"))));
    QCOMPARE(stored(2, QStringLiteral("230100224")),
             std::pair(QStringList{QStringLiteral("FaV")}, invoicePdf));
    QVERIFY(prog.run({QStringLiteral("/FAPDF"), QStringLiteral("230100224"), QStringLiteral("PŘ-1")}));
    // Shows that the corrective job did write a new fa.pdf, so the unchanged row below is not due
    // to a job that did nothing.
    QVERIFY(bytes(QStringLiteral("fa.pdf")) != invoicePdf);
    QCOMPARE(stored(2, QStringLiteral("230100224")).second, invoicePdf);
}

// "/NAHLED": a stored PDF in the preview (written to the preview folder unattended), without a
// database; a file that is no PDF or is missing is refused and nothing shown.
void TstFosk::storedPdfPreviewed() {
    ProgramFolder prog(*db_);
    // A real PDF: the order as the print program exported it.
    QVERIFY(prog.run({QStringLiteral("/PDFOBJ"), QStringLiteral("202100860")}));
    const QString pdf = prog.other(QStringLiteral("obj 860.pdf"));
    QVERIFY(QFile::copy(prog.path(QStringLiteral("obj.pdf")), pdf));
    QDir(prog.preview()).removeRecursively();
    IniFile ini(prog.ini());
    ini.writeString(QStringLiteral("LogON"), QStringLiteral("SQLport"), QStringLiteral("1"));
    QVERIFY(ini.save()); // no server there: the preview needs none
    QVERIFY(prog.run({QStringLiteral("/NAHLED"), pdf}));
    QCOMPARE(prog.messages(), QString());
    QCOMPARE(QFileInfo(prog.preview(QStringLiteral("obj 860.pdf"))).size(), QFileInfo(pdf).size());

    const QString notPdf = prog.other(QStringLiteral("text.pdf"));
    QFile f(notPdf);
    QVERIFY(f.open(QIODevice::WriteOnly) && f.write("not a pdf") == 9);
    f.close();
    for (const QString& bad : {notPdf, prog.other(QStringLiteral("chybi.pdf"))}) {
        QFile::remove(prog.preview(QStringLiteral("fosk-messages.txt")));
        QVERIFY(prog.run({QStringLiteral("/NAHLED"), bad}));
        QVERIFY2(prog.messages().contains(QStringLiteral("Dokument nelze zobrazit: ") + bad),
                 qPrintable(prog.messages()));
        QVERIFY(!QFile::exists(prog.preview(QFileInfo(bad).fileName())));
    }
}

void TstFosk::unknownSwitchShowsTestWindow() {
    // The switch differs from /FAPDF in case alone: switches are matched exactly, and one in small
    // letters is unknown.
    ProgramFolder prog(*db_);
    // The test window waits for the user: the program does not end by itself and runs no job.
    QVERIFY(!prog.run({QStringLiteral("/fapdf"), QStringLiteral("230100223")}, 4000));
    QVERIFY(!QFile::exists(prog.path(QStringLiteral("fa.pdf"))));
    // Not even a log of messages is expected, as an unknown switch is not reported as an error.
    QCOMPARE(fileNames(prog.preview()), QStringList());
}

void TstFosk::connectionFailureRunsNoJob() {
    ProgramFolder prog(*db_);
    // Changes just the name of the database, so the rest of the login stays valid and the
    // connection fails on that name.
    IniFile ini(prog.ini());
    ini.writeString(QStringLiteral("LogON"), QStringLiteral("Database"),
                    QStringLiteral("no_such_database_x"));
    QVERIFY(ini.save());
    QVERIFY(!prog.run({QStringLiteral("/SEST2")}, 8000)); // the window stays until the user closes it
    // The message can be read although run() had to kill the program, so it was logged before the
    // window was closed.
    QVERIFY2(prog.messages().startsWith(
                 QStringLiteral("chyba [Chyba databáze] Nelze se připojit k databázovému serveru.")),
             qPrintable(prog.messages()));
    QVERIFY(!QFile::exists(prog.preview(QStringLiteral("sest2.pdf"))));
}

// The test itself needs no window system; the windows belong to the fosk processes it starts.
QTEST_GUILESS_MAIN(TstFosk)
#include "tst_fosk.moc"
