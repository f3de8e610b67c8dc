// The common files: ini semantics, Windows-1250 text, connection settings, copy file.
#include "common/ConnectionSettings.h"
#include "common/Cp1250.h"
#include "common/CzechPlural.h"
#include "common/DorvaIni.h"
#include "common/FileUtil.h"
#include "common/IniFile.h"
#include "common/WorkTables.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

class TstCommon : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

    QString write(const QString& name, const QByteArray& bytes) {
        const QString p = dir.filePath(name);
        QFile f(p);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(bytes);
        return p;
    }
    QByteArray readAll(const QString& p) {
        QFile f(p);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }

private Q_SLOTS:
    // 1, 2 to 4, the rest (also 0, 11 to 14 and 22); the sign does not count; thousands spaced.
    void czechPlurals_data() {
        QTest::addColumn<qint64>("n");
        QTest::addColumn<QString>("text");
        const QList<std::pair<qint64, const char*>> cases = {
            {0, "0 plateb"},   {1, "1 platba"},   {2, "2 platby"},   {4, "4 platby"},
            {5, "5 plateb"},   {11, "11 plateb"}, {12, "12 plateb"}, {21, "21 plateb"},
            {22, "22 plateb"}, {-1, "-1 platba"}, {-3, "-3 platby"}, {1234, "1\u00a0234 plateb"}};
        for (const auto& [n, text] : cases)
            QTest::newRow(text) << n << QString::fromUtf8(text);
    }
    void czechPlurals() {
        QFETCH(qint64, n);
        QFETCH(QString, text);
        QCOMPARE(czechCount(n, {"platba", "platby", "plateb"}), text);
    }

    void iniReadsLikeWindows() {
        const QString p =
            write("a.ini", "[LogON]\r\n IP = db.firma.cz \r\nuser=\"quoted\"\r\n"
                           "[Fmozno]\r\nDirectoryEdit1_Text=c:\\pdf\\\r\nDirectoryEdit1_Text=second\r\n"
                           "[TForm1]\r\nRxSpinEdit1_Value=2024\r\nbad=20x\r\n");
        IniFile ini(p);
        QCOMPARE(ini.readString("logon", "ip"), QString("db.firma.cz"));
        QCOMPARE(ini.readString("LogON", "User"), QString("quoted"));
        QCOMPARE(ini.readString("Fmozno", "DirectoryEdit1_Text"),
                 QString("c:\\pdf\\")); // first wins, "\" kept
        QCOMPARE(ini.readString("LogON", "Password", "dflt"), QString("dflt"));
        QCOMPARE(ini.readString("Nic", "IP", "x"), QString("x"));
        QCOMPARE(ini.readInteger("TForm1", "RxSpinEdit1_Value", 2021), 2024);
        QCOMPARE(ini.readInteger("TForm1", "bad", 3306), 3306);
        QCOMPARE(IniFile(dir.filePath("missing.ini")).readString("LogON", "IP", "d"), QString("d"));
    }

    void iniWriteKeepsOtherLines() {
        const QString p =
            write("b.ini", "; comment\r\n[LogON]\r\nIP=h\r\n\r\n[TForm1]\r\nRxSpinEdit1_Value=2021\r\n");
        IniFile ini(p);
        ini.writeString("TForm1", "RxSpinEdit1_Value", "2025");
        ini.writeString("LogON", "CisloPC", "A2");
        ini.writeBool("TFsaldo", "CheckBox2_Checked", true);
        ini.writeString("Fmozno", "DirectoryEdit2_Text", "c:\\faktury\\ž");
        QVERIFY(ini.save());
        QCOMPARE(readAll(p),
                 QByteArray("; comment\r\n[LogON]\r\nIP=h\r\nCisloPC=A2\r\n\r\n[TForm1]\r\n"
                            "RxSpinEdit1_Value=2025\r\n\r\n[TFsaldo]\r\nCheckBox2_Checked=True\r\n\r\n"
                            "[Fmozno]\r\nDirectoryEdit2_Text=c:\\faktury\\\x9e\r\n"));
        IniFile again(p);
        QCOMPARE(again.readString("Fmozno", "DirectoryEdit2_Text"), QString("c:\\faktury\\ž"));
        QCOMPARE(again.readBool("TFsaldo", "CheckBox2_Checked", false), true);
    }

    // Notepad saves UTF-8 with a byte-order mark: the first section must still be found, and the
    // file goes back in the same encoding.
    void iniWithUtf8Mark() {
        const QString p = write("bom.ini", "\xEF\xBB\xBF[LogON]\r\nCisloPC=A2\r\nIP=db\r\n"
                                           "[Fmozno]\r\nDirectoryEdit1_Text=c:\\p\xC5\x99\r\n");
        IniFile ini(p);
        QCOMPARE(ini.readString("LogON", "CisloPC", "DU"), QString("A2"));
        QCOMPARE(ConnectionSettings::fromIni(ini, "DU").host, QString("db"));
        QCOMPARE(ini.readString("Fmozno", "DirectoryEdit1_Text"), QString("c:\\př"));
        ini.writeString("TForm1", "RxSpinEdit1_Value", "2024");
        QVERIFY(ini.save());
        QVERIFY(readAll(p).startsWith("\xEF\xBB\xBF[LogON]\r\nCisloPC=A2\r\n"));
        QCOMPARE(IniFile(p).readString("Fmozno", "DirectoryEdit1_Text"), QString("c:\\př"));
    }

    // A written value (or name) with a line break or a character the file's code page lacks is
    // refused naming the character: no key or section added, nothing saved as another character.
    void iniWriteRefusesWhatTheFileCannotHold_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("named"); // empty: written
        const QByteArray cp1250("[LogON]\r\nCisloPC=A2\r\n");
        const QByteArray utf8 = "\xEF\xBB\xBF" + cp1250;
        const QString key = "DirectoryEdit1_Text";
        QTest::newRow("value with CR LF")
            << cp1250 << "TFzbanky" << key << "c:\\gpc\r\n[LogON]\r\nCisloPC=XX\nIP=evil\rUser=x"
            << "konec řádku (U+000D)";
        QTest::newRow("section with LF") << cp1250 << "TFsaldo\n[LogON]"
                                         << "a"
                                         << "1"
                                         << "konec řádku (U+000A)";
        QTest::newRow("key with CR") << cp1250 << "TFsaldo"
                                     << "a\rIP"
                                     << "1"
                                     << "konec řádku (U+000D)";
        QTest::newRow("Danish letter") << cp1250 << "Firma"
                                       << "Nazev"
                                       << "Søren"
                                       << "znak „ø“ (U+00F8)";
        QTest::newRow("Chinese") << cp1250 << "Firma"
                                 << "Nazev"
                                 << "报告"
                                 << "znak „报“ (U+62A5)";
        QTest::newRow("zero-width space (dropped, so written)") << cp1250 << "Firma"
                                                                << "Nazev"
                                                                << "Spedice\u200b"
                                                                << "";
        QTest::newRow("Czech and euro") << cp1250 << "Firma"
                                        << "Nazev"
                                        << "Žluťoučký kůň €"
                                        << "";
        QTest::newRow("UTF-8 file takes any letter") << utf8 << "Firma"
                                                     << "Nazev"
                                                     << "Søren 报告"
                                                     << "";
        QTest::newRow("UTF-8 file, line break") << utf8 << "Firma"
                                                << "Nazev"
                                                << "a\nb"
                                                << "konec řádku (U+000A)";
    }
    void iniWriteRefusesWhatTheFileCannotHold() {
        QFETCH(QByteArray, file);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, named);
        const QString p = write("refuse.ini", file);
        IniFile ini(p);
        const Result<void> r = ini.writeString(section, key, value);
        QVERIFY(ini.save());
        if (named.isEmpty()) {
            QVERIFY2(r, qPrintable(r.error()));
            QCOMPARE(IniFile(p).readString(section, key), value.remove(QChar(0x200b)));
            return;
        }
        QVERIFY(!r);
        QVERIFY2(r.error().startsWith("Text „") && r.error().contains(named), qPrintable(r.error()));
        QVERIFY(!r.error().contains(u'\r') && !r.error().contains(u'\n'));
        QCOMPARE(readAll(p), file);
    }

    void cp1250Letters() {
        QCOMPARE(toCp1250("ěščřžýáíéůúňťďĚŠČŘŽ"),
                 QByteArray("\xec\x9a\xe8\xf8\x9e\xfd\xe1\xed\xe9\xf9\xfa\xf2\x9d\xef\xcc\x8a\xc8\xd8\x8e"));
        QCOMPARE(fromCp1250("\x8a\x9e"), QString("Šž"));
    }

    // The own table converts exactly as the system's converter of the code page: every byte,
    // every character of the basic plane, and characters beyond it (one SUB for a pair, nothing
    // for a tag or other ignorable character).
    void cp1250AsTheSystemConverter() {
        QByteArray bytes;
        for (int b = 0; b < 256; ++b)
            bytes.append(char(b));
        QStringDecoder decoder("windows-1250");
        QVERIFY(decoder.isValid());
        QCOMPARE(fromCp1250(bytes), decoder.decode(bytes));
        QString text;
        for (int c = 1; c < 0x10000; ++c)
            if (!QChar::isSurrogate(char32_t(c)))
                text.append(QChar(char16_t(c)));
        text += QString::fromUtf8("😀a\U000E0001") + QChar(0xd800) + u'b' + QChar(0xdc00);
        QStringEncoder encoder("windows-1250");
        QCOMPARE(toCp1250(text), QByteArray(encoder.encode(text)));
    }

    void connectionDefaults() {
        qputenv("DORVA_DB_HOST", "dbserver");
        qputenv("DORVA_DB_PASSWORD", "tajne");
        IniFile none(dir.filePath("none.ini"));
        ConnectionSettings s = ConnectionSettings::fromIni(none, "DU");
        QCOMPARE(s.host, QString("dbserver"));
        QCOMPARE(s.password, QString("tajne"));
        QCOMPARE(s.user, QString("spedice"));
        QCOMPARE(s.database, QString("spedice"));
        QCOMPARE(s.port, QString("3306"));
        QCOMPARE(s.cisloPC, QString("DU"));
        QCOMPARE(ConnectionSettings::fromIni(none, "00").cisloPC, QString("00"));
        qunsetenv("DORVA_DB_HOST");
        qunsetenv("DORVA_DB_PASSWORD");
        s = ConnectionSettings::fromIni(none, "DU");
        QCOMPARE(s.host, QString("localhost"));
        QCOMPARE(s.password, QString());
        s.port = "abc";
        QCOMPARE(s.portNumber(), 3306);
    }

    void documentFolders() {
        const QString p = write("f.ini", "[Fmozno]\r\nDirectoryEdit2_Text=c:\\faktury\r\n");
        IniFile ini(p);
        QCOMPARE(DorvaIni::documentFolder(ini, DorvaIni::Folder::InvoicePdf), QString("c:\\faktury"));
        QCOMPARE(DorvaIni::documentFolder(ini, DorvaIni::Folder::OrderPdf),
                 DorvaIni::defaultDocumentFolder());
        QCOMPARE(DorvaIni::withSeparator("c:\\faktury"), QString("c:\\faktury/"));
        QCOMPARE(DorvaIni::withSeparator("c:\\faktury\\"), QString("c:\\faktury\\"));
        QCOMPARE(DorvaIni::withSeparator("/srv/pdf/"), QString("/srv/pdf/"));
    }

    void workstationCodes_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("valid");
        QTest::newRow("DU") << "DU" << true;
        QTest::newRow("A2") << "A2" << true;
        QTest::newRow("eight") << "ABCDEFG8" << true;
        QTest::newRow("nine") << "ABCDEFGH9" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("quote") << "D'U" << false;
        QTest::newRow("blank") << "D U" << false;
        QTest::newRow("backtick") << "x`;drop" << false;
        QTest::newRow("diacritics") << "ŽU" << false;
        QTest::newRow("final newline") << "DU\n" << false;
        QTest::newRow("leading newline") << "\nDU" << false;
    }
    void workstationCodes() {
        QFETCH(QString, code);
        QFETCH(bool, valid);
        QCOMPARE(isValidWorkstationCode(code), valid);
        if (valid)
            QCOMPARE(workTable(code, "on2"), "tmp" + code + "on2");
        else
            QVERIFY_THROWS_EXCEPTION(std::invalid_argument, workTable(code, "o"));
    }

    void copyFileKeepsTime() {
        QByteArray big(40000, 'x');
        big[39999] = 'y';
        const QString src = write("src.bin", big);
        const QDateTime old = QDateTime::currentDateTime().addDays(-3);
        {
            QFile f(src);
            f.open(QIODevice::ReadWrite);
            f.setFileTime(old, QFileDevice::FileModificationTime);
        }
        const QString dst = write("dst.bin", "older and longer content that must go away entirely.......");
        QVERIFY(copyFile(src, dst));
        QCOMPARE(readAll(dst), big);
        QCOMPARE(QFileInfo(dst).lastModified().toSecsSinceEpoch(), old.toSecsSinceEpoch());
        QVERIFY(!copyFile(dir.filePath("nothing"), dst));
        QCOMPARE(readAll(dst), big);
    }

    // A copy that fails after the target was opened (here: the source cannot be read) leaves the
    // previous target whole, and no temporary file behind.
    void failedCopyKeepsPreviousTarget() {
        QFile unreadable(QStringLiteral("/proc/self/mem")); // opens, but reading offset 0 fails
        if (!unreadable.open(QIODevice::ReadOnly))
            QSKIP("no /proc/self/mem");
        char probe;
        if (unreadable.read(&probe, 1) >= 0)
            QSKIP("/proc/self/mem is readable here");
        unreadable.close();
        QTemporaryDir folder;
        const QString dst = folder.filePath(QStringLiteral("fa230100223.pdf"));
        QFile good(dst);
        QVERIFY(good.open(QIODevice::WriteOnly) && good.write("%PDF good") == 9);
        good.close();
        QVERIFY(!copyFile(unreadable.fileName(), dst));
        QCOMPARE(readAll(dst), QByteArray("%PDF good"));
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("fa230100223.pdf")});
    }
};

QTEST_GUILESS_MAIN(TstCommon)
#include "tst_common.moc"
