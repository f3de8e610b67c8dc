// Runs the built mi_ravo in a folder of its own against a local HTTPS server.

#include "HttpsTestServer.h"
#include "common/Cp1250.h"

#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString kFixtures = QStringLiteral(DORVA_TEST_FIXTURES "/lookup/");
const QString kIsirPath = QStringLiteral("/isir/ueu/vysledek_lustrace.do");
const QString kCompanyPath = QStringLiteral("/ekonomicke-subjekty-v-be/rest/ekonomicke-subjekty/");
const QString kRegisterPath = QStringLiteral("/ekonomicke-subjekty-v-be/rest/ekonomicke-subjekty-vr/");
const QStringList kToolFiles{QStringLiteral("odpoved_insol.txt"), QStringLiteral("odpoved_firma.txt"),
                             QStringLiteral("odpoved_rejstrik.txt"), QStringLiteral("karesor.txt")};

// Lines 20 to 41 of every full answer file, in Windows-1250.
const QList<QByteArray> kLegend{
    "",
    "\xf8.01 Nalezl z\xe1znam",
    "\xf8.02",
    "\xf8.03 Obchodn\xed jm\xe9no",
    "\xf8.04 DI\xc8",
    "\xf8.05",
    "\xf8.06 Ulice",
    "\xf8.07 \xc8\xedslo domovn\xed",
    "\xf8.08 \xc8\xedslo orienta\xe8n\xed",
    "\xf8.09 PS\xc8",
    "\xf8.10 Po\x9a"
    "ta",
    "\xf8.11 Slo\x9e"
    "en\xe1 adresa",
    "\xf8.12",
    "\xf8.13 Po\xe8"
    "et insolvenc\xed",
    "\xf8.14 OR soud",
    "\xf8.15 OR odd\xedl",
    "\xf8.16 OR slo\x9eka",
    "\xf8.17 OR datum z\xe1pisu",
    "\xf8.18 Pr\xe1vn\xed forma",
    "\xf8.19",
    "\xf8.20 Trv\xe1n\xed dotazov\xe1n\xed",
    "",
};

const QByteArray kInAres = " - v z\xe1znamu ARES";

QString rule(int status, const QString& path, const QString& file) {
    return QStringLiteral("%1 %2 %3").arg(status).arg(path, file == u'-' ? file : kFixtures + file);
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct Run {
    int exitCode = -1;
    QByteArray stdErr;
    bool answerExists = false;
    QByteArray answer;
    QStringList leftOver; // tool files still present afterwards
};

} // namespace

class TestMiRavo : public QObject {
    Q_OBJECT

private:
    TestCertificates certs_;
    HttpsTestServer server_;
    HttpsTestServer untrusted_;
    QTemporaryDir big_;

    QString hugeFile() const { return big_.filePath(QStringLiteral("huge.txt")); }

    // Runs the tool from a fresh folder whose ini points both registers at base.
    // Stale copies of the four files are put there first.
    Run runTool(const QStringList& args, const QString& base) {
        Run run;
        QTemporaryDir folder;
        QTemporaryDir elsewhere;
        const QString tool = folder.filePath(QStringLiteral("mi_ravo"));
        if (!QFile::copy(QStringLiteral(DORVA_BIN_DIR "/mi_ravo"), tool))
            return run;
        QFile ini(folder.filePath(QStringLiteral("mi_ravo.ini")));
        if (!ini.open(QIODevice::WriteOnly))
            return run;
        ini.write(toCp1250(
            QStringLiteral("[Servery]\r\nARES=%1\r\nISIR=%1/\r\nCAFile=%2\r\n").arg(base, certs_.caFile())));
        ini.close();
        for (const QString& name : kToolFiles) {
            QFile stale(folder.filePath(name));
            if (stale.open(QIODevice::WriteOnly))
                stale.write("{\"stale\": true}");
        }

        QProcess p;
        p.setProcessEnvironment(environmentWithoutProxy());
        p.setWorkingDirectory(elsewhere.path());
        p.start(tool, args);
        if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit)
            return run;
        run.exitCode = p.exitCode();
        run.stdErr = p.readAllStandardError();
        const QString answer = folder.filePath(QStringLiteral("karesor.txt"));
        run.answerExists = QFile::exists(answer);
        run.answer = readAll(answer);
        for (const QString& name : kToolFiles)
            if (QFile::exists(folder.filePath(name)))
                run.leftOver << name;
        return run;
    }

    // The lines of a CR LF file; fails the test on a bare LF or a missing last CR LF.
    static QList<QByteArray> crlfLines(const QByteArray& data) {
        if (!data.endsWith("\r\n") || data.count('\n') != data.count("\r\n"))
            return {};
        QList<QByteArray> lines = data.split('\n');
        lines.removeLast();
        for (QByteArray& l : lines)
            l.chop(1);
        return lines;
    }

    QString baseFor(const QString& kind) const {
        if (kind == QLatin1String("refused"))
            return QStringLiteral("https://127.0.0.1:1");
        if (kind == QLatin1String("untrusted"))
            return untrusted_.baseUrl();
        return server_.baseUrl();
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(QFile::exists(QStringLiteral(DORVA_BIN_DIR "/mi_ravo")));
        QVERIFY(certs_.make());
        QVERIFY(server_.start(certs_));
        QVERIFY(untrusted_.start(certs_, false));
        QFile huge(hugeFile());
        QVERIFY(huge.open(QIODevice::WriteOnly));
        const QByteArray block(1024 * 1024, 'x');
        for (int i = 0; i < 20; ++i)
            huge.write(block);
    }

    // A full answer file: fields, legend, JSON copies and duration, byte by byte
    // where they are fixed.
    void fullAnswer_data() {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QStringList>("rules");
        QTest::addColumn<QList<QByteArray>>("fields"); // lines 0 to 18
        QTest::addColumn<QStringList>("copies");       // fixtures copied after line 41
        QTest::addColumn<int>("requests");

        const auto cp = [](const char* utf8) { return toCp1250(QString::fromUtf8(utf8)); };
        const QList<QByteArray> emptyFields{kInAres, "", "", "", "", "", "",   "", "", "",
                                            "",      "", "", "", "", "", "..", "", ""};

        QTest::addRow("VAT payer with register record")
            << QStringLiteral("good")
            << QStringList{rule(200, kIsirPath, "isir_nalez.html"),
                           rule(200, kCompanyPath + "24681357", "firma_dph.json"),
                           rule(200, kRegisterPath + "24681357", "rejstrik.json")}
            << QList<QByteArray>{"AKTIVNI" + kInAres,
                                 "",
                                 "P\xf8"
                                 "eprava \x8elut\xfd k\xf9\xf2 s.r.o.",
                                 "CZ24681357",
                                 "",
                                 "K\xf8i\x9e\xedkova",
                                 "1234",
                                 "15a",
                                 "18600",
                                 "Praha 8",
                                 "K\xf8i\x9e\xedkova 1234/15a, Karl\xedn, 18600 Praha 8",
                                 "",
                                 "2",
                                 "MSPH",
                                 "C",
                                 "98765",
                                 "09.03.2004",
                                 "Spole\xe8nost s ru\xe8"
                                 "en\xedm omezen\xfdm",
                                 ""}
            << QStringList{"firma_dph.json", "rejstrik.json"} << 3;

        QTest::addRow("no VAT registration, ISIR page without marker")
            << QStringLiteral("good")
            << QStringList{rule(200, kIsirPath, "isir_bez.html"),
                           rule(200, kCompanyPath + "13572468", "firma_bez_dph.json")}
            << QList<QByteArray>{"AKTIVNI" + kInAres,
                                 "",
                                 cp("Jan Novák"),
                                 "",
                                 "",
                                 cp("Údolní"),
                                 "77",
                                 "",
                                 "60200",
                                 "Brno",
                                 cp("Údolní 77, Veveří, 60200 Brno"),
                                 "",
                                 "",
                                 "",
                                 "",
                                 "",
                                 "..",
                                 cp("Fyzická osoba podnikající dle živnostenského zákona nezapsaná v "
                                    "obchodním rejstř"),
                                 ""}
            << QStringList{"firma_bez_dph.json"} << 2;

        QTest::addRow("ARES error code, ISIR 404")
            << QStringLiteral("good") << QStringList{rule(404, kCompanyPath + "13572468", "chyba_kod.json")}
            <<
            [&] {
                auto f = emptyFields;
                f[0] = "NENALEZENO" + kInAres;
                return f;
            }()
            << QStringList{"chyba_kod.json"} << 2;

        QTest::addRow("ISIR page too large to read")
            << QStringLiteral("good")
            << QStringList{QStringLiteral("200 %1 %2").arg(kIsirPath, hugeFile()),
                           rule(200, kCompanyPath + "13572468", "chyba_kod.json")}
            <<
            [&] {
                auto f = emptyFields;
                f[0] = "NENALEZENO" + kInAres;
                f[12] = "ERROR";
                return f;
            }()
            << QStringList{"chyba_kod.json"} << 2;

        QTest::addRow("unreachable host")
            << QStringLiteral("refused") << QStringList{} << emptyFields << QStringList{} << 0;
        QTest::addRow("certificate does not validate")
            << QStringLiteral("untrusted") << QStringList{rule(200, "*", "firma_dph.json")} << emptyFields
            << QStringList{} << 0;
    }
    void fullAnswer() {
        QFETCH(QString, base);
        QFETCH(QStringList, rules);
        QFETCH(QList<QByteArray>, fields);
        QFETCH(QStringList, copies);
        QFETCH(int, requests);
        server_.writeMap(rules);
        untrusted_.writeMap(rules);
        const QString ico = rules.join(u' ').contains(QStringLiteral("24681357"))
                                ? QStringLiteral("24681357")
                                : QStringLiteral("13572468");

        const Run run = runTool({ico}, baseFor(base));
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.answerExists, run.stdErr.constData());
        QCOMPARE(run.leftOver, QStringList{QStringLiteral("karesor.txt")});
        QCOMPARE(server_.requests().size(), requests);

        const QList<QByteArray> lines = crlfLines(run.answer);
        QVERIFY2(lines.size() >= 43, run.answer.left(2000).constData());
        QCOMPARE(lines.mid(0, 19), fields);
        const QRegularExpressionMatch ms =
            QRegularExpression(QRegularExpression::anchoredPattern(QStringLiteral("(\\d+) ms")))
                .match(QString::fromLatin1(lines[19]));
        QVERIFY2(ms.hasMatch(), lines[19].constData());
        QCOMPARE(lines.mid(20, 22), kLegend);
        QCOMPARE(lines.last(), ms.captured(1).toLatin1());

        // Each copied answer: the JSON over several lines, then a line with one blank.
        qsizetype at = 42;
        for (const QString& name : copies) {
            const qsizetype end = lines.indexOf(" ", at);
            QVERIFY2(end > at + 1, qPrintable(name));
            QStringList text;
            for (qsizetype i = at; i < end; ++i)
                text << fromCp1250(lines[i]);
            QCOMPARE(QJsonDocument::fromJson(text.join(u'\n').toUtf8()),
                     QJsonDocument::fromJson(readAll(kFixtures + name)));
            at = end + 1;
        }
        QCOMPARE(at, lines.size() - 1);
    }

    // The three requests in order, the query keys in their order, the agent.
    void requestsAndEncodedIco() {
        server_.writeMap({rule(200, kIsirPath, "isir_nalez.html"),
                          rule(200, kCompanyPath + "24681357", "firma_dph.json"),
                          rule(200, kRegisterPath + "24681357", "rejstrik.json")});
        QCOMPARE(runTool({QStringLiteral("24681357")}, server_.baseUrl()).exitCode, 0);
        QList<QJsonObject> log = server_.requests();
        QCOMPARE(log.size(), 3);
        QCOMPARE(
            log[0][QStringLiteral("target")].toString(),
            kIsirPath +
                QStringLiteral("?nazev_osoby=&vyhledat_pouze_podle_zacatku=on"
                               "&podpora_vyhledat_pouze_podle_zacatku=true&jmeno_osoby=&ic=24681357"
                               "&datum_narozeni=&rc=&mesto=&cislo_senatu=&bc_vec=&rocnik=&id_osoby_puvodce="
                               "&druh_stav_konkursu=&datum_stav_od=&datum_stav_do="
                               "&aktualnost=AKTUALNI_I_UKONCENA&druh_kod_udalost=&datum_akce_od="
                               "&datum_akce_do=&nazev_osoby_f=&cislo_senatu_vsns=&druh_vec_vsns="
                               "&bc_vec_vsns=&rocnik_vsns=&cislo_senatu_icm=&bc_vec_icm=&rocnik_icm="
                               "&rowsAtOnce=50&captcha_answer=&spis_znacky_datum=&spis_znacky_obdobi=14DNI"));
        QCOMPARE(log[1][QStringLiteral("target")].toString(), kCompanyPath + QStringLiteral("24681357"));
        QCOMPARE(log[2][QStringLiteral("target")].toString(), kRegisterPath + QStringLiteral("24681357"));
        for (const QJsonObject& r : log) {
            const QJsonObject h = r[QStringLiteral("headers")].toObject();
            QCOMPARE(h[QStringLiteral("user-agent")].toString(), QStringLiteral("kalvet"));
            QCOMPARE(h[QStringLiteral("cache-control")].toString(), QStringLiteral("no-cache"));
        }

        // An IČO with characters of URL syntax stays one value in the query and one path segment.
        server_.writeMap({});
        const Run run = runTool({QStringLiteral("12 3/../4?&ic=ž")}, server_.baseUrl());
        QCOMPARE(run.exitCode, 0);
        log = server_.requests();
        QCOMPARE(log.size(), 2);
        QVERIFY(log[0][QStringLiteral("target")].toString().contains(
            QStringLiteral("&ic=12%203%2F%2E%2E%2F4%3F%26ic%3D%C5%BE&datum_narozeni=")));
        QCOMPARE(log[1][QStringLiteral("target")].toString(),
                 kCompanyPath + QStringLiteral("12%203%2F%2E%2E%2F4%3F%26ic%3D%C5%BE"));
    }

    // An answer the tool cannot use ends it with a message and no answer file.
    void unusableCompanyAnswer_data() {
        QTest::addColumn<QString>("companyRule");
        QTest::addColumn<QString>("message");
        QTest::addRow("required value missing")
            << rule(200, kCompanyPath + "1", "firma_bez_jmena.json") << "obchodniJmeno";
        QTest::addRow("empty body") << rule(200, kCompanyPath + "1", "-") << "JSON";
        QTest::addRow("HTML error page") << rule(502, kCompanyPath + "1", "isir_nalez.html") << "JSON";
        QTest::addRow("huge body") << QStringLiteral("200 %1 %2").arg(kCompanyPath + "1", hugeFile())
                                   << "ARES";
    }
    void unusableCompanyAnswer() {
        QFETCH(QString, companyRule);
        QFETCH(QString, message);
        server_.writeMap({rule(200, kIsirPath, "isir_nalez.html"), companyRule});
        const Run run = runTool({QStringLiteral("1")}, server_.baseUrl());
        QCOMPARE(run.exitCode, 0);
        QVERIFY(!run.answerExists);
        QCOMPARE(run.leftOver, QStringList{});
        QVERIFY2(QString::fromUtf8(run.stdErr).contains(message), run.stdErr.constData());
    }

    // Registers configured as plain http:// (any case) are not asked: a message, no answer file.
    void plainHttpRegistersAreRefused_data() {
        QTest::addColumn<QString>("scheme");
        QTest::addRow("http") << QStringLiteral("http");
        QTest::addRow("HTTP") << QStringLiteral("HTTP");
    }
    void plainHttpRegistersAreRefused() {
        QFETCH(QString, scheme);
        HttpsTestServer plain;
        QVERIFY(plain.start(certs_, true, true));
        plain.writeMap({rule(200, "*", "firma_dph.json")});
        const Run run = runTool({QStringLiteral("24681357")}, scheme + plain.baseUrl().mid(4));
        QCOMPARE(run.exitCode, 0);
        QVERIFY(!run.answerExists);
        QCOMPARE(run.leftOver, QStringList{});
        QCOMPARE(plain.requests().size(), 0);
        QVERIFY2(
            QString::fromUtf8(run.stdErr)
                .contains(QStringLiteral("musí začínat https:// (mi_ravo.ini, oddíl Servery, klíč ARES)")),
            run.stdErr.constData());
    }

    // Any other number of arguments than one: the four files are deleted, nothing is asked.
    void wrongArgumentCount_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addRow("none") << QStringList{};
        QTest::addRow("two") << QStringList{QStringLiteral("24681357"), QStringLiteral("13572468")};
    }
    void wrongArgumentCount() {
        QFETCH(QStringList, args);
        server_.writeMap({rule(200, "*", "firma_dph.json")});
        const Run run = runTool(args, server_.baseUrl());
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.leftOver, QStringList{});
        QCOMPARE(server_.requests().size(), 0);
        QVERIFY(run.stdErr.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestMiRavo)
#include "tst_mi_ravo.moc"
