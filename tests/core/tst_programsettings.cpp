#include "RecordingProcessRunner.h"
#include "common/Cp1250.h"
#include "common/DorvaIni.h"
#include "core/ProgramSettings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TstProgramSettings : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void defaultsWithoutFile();
    void foldersStoredExactlyAsTyped();
    void otherLinesKept();
    void valueOutsideCodePageRefused_data();
    void valueOutsideCodePageRefused();
    void emailFilesAndCurrentFolder();
    void firmDetailsWithTheFolders();
};

void TstProgramSettings::defaultsWithoutFile() {
    QTemporaryDir dir;
    const ProgramSettings settings(dir.path());
    for (const QString& f : settings.load())
        QCOMPARE(f, DorvaIni::defaultDocumentFolder());
}

void TstProgramSettings::foldersStoredExactlyAsTyped() {
    QTemporaryDir dir;
    const ProgramSettings settings(dir.path());
    const ProgramSettings::Folders typed{u"c:\\pdf\\"_s, u"\\\\server\\FaV PDF"_s, u"/srv/dorva/DL/"_s,
                                         u"d:"_s};
    QVERIFY(settings.save(typed));
    QStringList lines;
    QVERIFY(readCp1250Lines(dir.filePath(u"dorva.ini"_s), &lines));
    QCOMPARE(lines, (QStringList{u"[Fmozno]"_s, u"DirectoryEdit1_Text=c:\\pdf\\"_s,
                                 u"DirectoryEdit2_Text=\\\\server\\FaV PDF"_s,
                                 u"DirectoryEdit3_Text=/srv/dorva/DL/"_s, u"DirectoryEdit4_Text=d:"_s}));
    QCOMPARE(settings.load(), typed);
}

void TstProgramSettings::otherLinesKept() {
    QTemporaryDir dir;
    const QStringList before{u"[LogON]"_s, u"IP=10.0.0.5"_s, u"CisloPC=A2"_s,
                             u""_s,        u"[Fmozno]"_s,    u"DirectoryEdit2_Text=c:\\stare\\"_s,
                             u""_s,        u"[TForm1]"_s,    u"RxSpinEdit1_Value=2024"_s};
    QVERIFY(writeCp1250Lines(dir.filePath(u"dorva.ini"_s), before));
    const ProgramSettings settings(dir.path());
    QCOMPARE(settings.load()[1], u"c:\\stare\\"_s);
    QVERIFY(settings.save({u"a"_s, u"b"_s, u"c"_s, u"e"_s}));
    QStringList after;
    QVERIFY(readCp1250Lines(dir.filePath(u"dorva.ini"_s), &after));
    QCOMPARE(after,
             (QStringList{u"[LogON]"_s, u"IP=10.0.0.5"_s, u"CisloPC=A2"_s, u""_s, u"[Fmozno]"_s,
                          u"DirectoryEdit2_Text=b"_s, u"DirectoryEdit1_Text=a"_s, u"DirectoryEdit3_Text=c"_s,
                          u"DirectoryEdit4_Text=e"_s, u""_s, u"[TForm1]"_s, u"RxSpinEdit1_Value=2024"_s}));
}

void TstProgramSettings::valueOutsideCodePageRefused_data() {
    QTest::addColumn<QString>("folder"); // typed into "cesta DL PDF"
    QTest::addColumn<QString>("named");  // how the refusal names the character
    QTest::newRow("Danish letter") << u"/home/Søren/DL"_s << u"znak „ø“ (U+00F8)"_s;
    QTest::newRow("Chinese") << u"c:\\报告"_s << u"znak „报“ (U+62A5)"_s;
    QTest::newRow("emoji") << u"c:\\DL 😀"_s << u"znak „😀“ (U+1F600)"_s;
    QTest::newRow("line feed") << u"c:\\DL\n[LogON]"_s << u"konec řádku (U+000A)"_s;
    QTest::newRow("carriage return") << u"c:\\DL\rIP=x"_s << u"konec řádku (U+000D)"_s;
}

// A folder the file cannot hold: refused naming the field and the character; none of the four
// folders is saved, the file stays byte for byte.
void TstProgramSettings::valueOutsideCodePageRefused() {
    QFETCH(QString, folder);
    QFETCH(QString, named);
    QTemporaryDir dir;
    const QStringList before{u"[Fmozno]"_s, u"DirectoryEdit1_Text=c:\\stare\\"_s,
                             u"DirectoryEdit3_Text=c:\\dl"_s};
    QVERIFY(writeCp1250Lines(dir.filePath(u"dorva.ini"_s), before));
    QFile file(dir.filePath(u"dorva.ini"_s));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    file.close();
    const ProgramSettings settings(dir.path());
    const Result<void> r = settings.save({u"c:\\nove\\"_s, u"b"_s, folder, u"e"_s});
    QVERIFY(!r);
    QVERIFY2(r.error().startsWith(u"Pole „cesta DL PDF“: Text „"_s), qPrintable(r.error()));
    QVERIFY2(r.error().contains(named), qPrintable(r.error()));
    QVERIFY(r.error().endsWith(u"Nastavení nebylo uloženo."_s));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), bytes);
    file.close();

    // The same for a firm's detail written with the folders.
    DorvaIni::FirmDetails firm;
    firm.name = u"Spedice"_s;
    firm.town = folder;
    const Result<void> withFirm = settings.save({u"a"_s, u"b"_s, u"c"_s, u"e"_s}, firm);
    QVERIFY(!withFirm);
    QVERIFY2(withFirm.error().startsWith(u"Pole „PSČ a obec“: Text „"_s) && withFirm.error().contains(named),
             qPrintable(withFirm.error()));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), bytes);
}

void TstProgramSettings::emailFilesAndCurrentFolder() {
    QTemporaryDir dir;
    QTemporaryDir elsewhere;
    const ProgramSettings settings(dir.path());
    RecordingProcessRunner runner;
    QVERIFY(settings.edit(runner, settings.emailSettingsFile()));
    QVERIFY(settings.edit(runner, settings.emailTextFile()));
    QCOMPARE(runner.opened, (QStringList{dir.filePath(u"email.ini"_s), dir.filePath(u"email_txt.ini"_s)}));
    // Both made with their defaults for the editor to show.
    QVERIFY(QFile::exists(dir.filePath(u"email.ini"_s)));
    QFile text(dir.filePath(u"email_txt.ini"_s));
    QVERIFY(text.open(QIODevice::ReadOnly));
    QVERIFY(QString::fromUtf8(text.readAll()).startsWith(u"Dobrý den,"_s));

    QDir::setCurrent(elsewhere.path());
    settings.restoreCurrentFolder();
    QCOMPARE(QDir::currentPath(), QDir(dir.path()).canonicalPath());
}

// The firm's details go into section Firma in the same write as the folders; other lines stay.
void TstProgramSettings::firmDetailsWithTheFolders() {
    QTemporaryDir dir;
    QVERIFY(writeCp1250Lines(dir.filePath(u"dorva.ini"_s), {u"[LogON]"_s, u"CisloPC=A2"_s}));
    const ProgramSettings settings(dir.path());
    QCOMPARE(settings.loadFirm().name, QString());
    QCOMPARE(settings.loadFirm().vatExemption, QString::fromUtf8(DorvaIni::kVatExemptionDefault));
    DorvaIni::FirmDetails firm;
    firm.name = u"Spedice Žďár s.r.o."_s;
    firm.town = u"591 01 Žďár nad Sázavou"_s;
    firm.ico = u"27654320"_s;
    firm.vatExemption = u"Osvobozeno."_s;
    QVERIFY(settings.save({u"a"_s, u"b"_s, u"c"_s, u"d"_s}, firm));
    QStringList lines;
    QVERIFY(readCp1250Lines(dir.filePath(u"dorva.ini"_s), &lines));
    QCOMPARE(lines.mid(0, 2), (QStringList{u"[LogON]"_s, u"CisloPC=A2"_s}));
    QVERIFY(lines.contains(u"[Firma]"_s));
    QVERIFY(lines.contains(u"Nazev=Spedice Žďár s.r.o."_s));
    QVERIFY(lines.contains(u"DIC="_s));
    QCOMPARE(settings.load()[3], u"d"_s);
    const DorvaIni::FirmDetails back = settings.loadFirm();
    QCOMPARE(back.name, firm.name);
    QCOMPARE(back.town, firm.town);
    QCOMPARE(back.ico, firm.ico);
    QCOMPARE(back.vatExemption, firm.vatExemption);
}

QTEST_GUILESS_MAIN(TstProgramSettings)
#include "tst_programsettings.moc"
