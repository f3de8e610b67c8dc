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

void TstProgramSettings::emailFilesAndCurrentFolder() {
    QTemporaryDir dir;
    QTemporaryDir elsewhere;
    const ProgramSettings settings(dir.path());
    RecordingProcessRunner runner;
    QVERIFY(settings.edit(runner, settings.emailSettingsFile()));
    QVERIFY(settings.edit(runner, settings.emailTextFile()));
    QCOMPARE(runner.opened, (QStringList{dir.filePath(u"email.ini"_s), dir.filePath(u"email_txt.ini"_s)}));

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
