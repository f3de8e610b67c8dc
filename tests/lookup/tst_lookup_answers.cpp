#include "lookup/AresAnswer.h"
#include "lookup/CompanyLookup.h"
#include "lookup/InsolvencyCount.h"
#include "lookup/KaresorWriter.h"
#include "lookup/LookupConfig.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QByteArray fixture(const QString& name) {
    QFile f(QStringLiteral(DORVA_TEST_FIXTURES "/lookup/") + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A complete company answer with one value replaced (or removed when value is undefined).
QByteArray companyWith(const QString& key, const QJsonValue& value, const QString& inner = {}) {
    QJsonObject root = QJsonDocument::fromJson(fixture(QStringLiteral("firma_dph.json"))).object();
    if (inner.isEmpty()) {
        if (value.isUndefined())
            root.remove(key);
        else
            root[key] = value;
    } else {
        QJsonObject sub = root[key].toObject();
        if (value.isUndefined())
            sub.remove(inner);
        else
            sub[inner] = value;
        root[key] = sub;
    }
    return QJsonDocument(root).toJson();
}

} // namespace

class TestLookupAnswers : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void insolvencyCount_data() {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("count");
        QTest::addRow("table cell") << QStringLiteral(
                                           "<tr><td>Počet nalezených dlužníků</td><td> <b>12</b></td></tr>")
                                    << QStringLiteral("12");
        QTest::addRow("marker in other case, blanks trimmed before the cuts")
            << QStringLiteral("x>POČET NALEZENÝCH DLUŽNÍKŮ</TD>\n  <TD>\n <B> 0</B></td>")
            << QStringLiteral("0");
        QTest::addRow("cut ends at the next marker")
            << QStringLiteral(">Počet nalezených dlužníků</td><td><b>3</b></td>>Počet nalezených "
                              "dlužníků</td><td><b>9</b>")
            << QStringLiteral("3");
        QTest::addRow("no marker") << QStringLiteral("<html><td><b>5</b></td></html>") << QString();
        QTest::addRow("empty page") << QString() << QString();
        QTest::addRow("no cells after the marker")
            << QStringLiteral(">Počet nalezených dlužníků</td> nic") << QString();
        QTest::addRow("no closing bold: rest of the cell")
            << QStringLiteral(">Počet nalezených dlužníků</td><td><b>7 dlužníků")
            << QStringLiteral("7 dlužníků");
        QTest::addRow("bar counts as a marker")
            << QStringLiteral("a|<td><b>4</b></td>|z") << QStringLiteral("4");
        QTest::addRow("bar ends a cut")
            << QStringLiteral(">Počet nalezených dlužníků</td><td><b>4|5</b>") << QStringLiteral("4");
    }
    void insolvencyCount() {
        QFETCH(QString, page);
        QFETCH(QString, count);
        QCOMPARE(::insolvencyCount(page), count);
    }

    void postTown_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("town");
        QTest::addRow("town with district")
            << QStringLiteral("Křižíkova 1234/15a, Karlín, 18600 Praha 8") << QStringLiteral("Praha 8");
        QTest::addRow("plain town") << QStringLiteral("Údolní 77, 60200 Brno") << QStringLiteral("Brno");
        QTest::addRow("blanks around the last part")
            << QStringLiteral("Hlavní 1,   73801  Frýdek-Místek  ") << QStringLiteral("Frýdek-Místek");
        QTest::addRow("postcode removed everywhere")
            << QStringLiteral("Obec 5, 100 Obec 100") << QStringLiteral("Obec");
        QTest::addRow("no comma") << QStringLiteral("79001 Jeseník") << QStringLiteral("Jeseník");
        QTest::addRow("empty") << QString() << QString();
    }
    void postTown() {
        QFETCH(QString, address);
        QFETCH(QString, town);
        QCOMPARE(::postTown(address), town);
    }

    void czechDate_data() {
        QTest::addColumn<QString>("iso");
        QTest::addColumn<QString>("czech");
        QTest::addRow("leading zeros kept") << QStringLiteral("2004-03-09") << QStringLiteral("09.03.2004");
        QTest::addRow("parts as given") << QStringLiteral("1999-1-2") << QStringLiteral("2.1.1999");
        QTest::addRow("empty") << QString() << QStringLiteral("..");
        QTest::addRow("no dashes") << QStringLiteral("20040309") << QStringLiteral("..20040309");
    }
    void czechDate() {
        QFETCH(QString, iso);
        QFETCH(QString, czech);
        QCOMPARE(::czechDate(iso), czech);
    }

    void legalForms() {
        const QList<QPair<int, QString>> table{
            {100, QStringLiteral("fyzická osoba tuzemská")},
            {101, QStringLiteral(
                      "Fyzická osoba podnikající dle živnostenského zákona nezapsaná v obchodním rejstř")},
            {105, QStringLiteral(
                      "Fyzická osoba podnikající dle jiných zákonů než živnostenského a zákona o zemědě")},
            {107, QStringLiteral("Zemědělský podnikatel - fyzická osoba nezapsaná v obchodním rejstříku")},
            {111, QStringLiteral("Veřejná obchodní společnost")},
            {112, QStringLiteral("Společnost s ručením omezeným")},
            {121, QStringLiteral("Akciová společnost")},
            {141, QStringLiteral("Obecně prospěšná společnost")},
            {145, QStringLiteral("Národní podnik")},
            {301, QStringLiteral("Státní podnik")},
            {302, QStringLiteral("Národní podnik")},
            {331, QStringLiteral("příspěvková organizace")},
            {332, QStringLiteral("Státní příspěvková organizace")},
            {999, QString()},
            {0, QString()},
        };
        for (const auto& [code, text] : table)
            QCOMPARE(legalFormText(code), text);
    }

    // Values are read by path and turned into text; anything else counts as missing.
    void jsonText_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("present");
        QTest::addRow("string") << R"({"a":{"b":"x y"}})"
                                << "a.b"
                                << "x y" << true;
        QTest::addRow("integer as digits") << R"({"psc":18600})"
                                           << "psc"
                                           << "18600" << true;
        QTest::addRow("large integer") << R"({"n":9007199254740993})"
                                       << "n"
                                       << "9007199254740992" << true;
        QTest::addRow("fraction") << R"({"n":1.5})"
                                  << "n"
                                  << "1.5" << true;
        QTest::addRow("bool") << R"({"n":true})"
                              << "n"
                              << "true" << true;
        QTest::addRow("array index") << R"({"z":[{"s":[{"v":"A"}]}]})"
                                     << "z[0].s[0].v"
                                     << "A" << true;
        QTest::addRow("index out of range") << R"({"z":[]})"
                                            << "z[0].s"
                                            << "" << false;
        QTest::addRow("object where an array belongs") << R"({"z":{"s":1}})"
                                                       << "z[0].s"
                                                       << "" << false;
        QTest::addRow("array where an object belongs") << R"({"a":[1]})"
                                                       << "a.b"
                                                       << "" << false;
        QTest::addRow("object instead of text") << R"({"a":{}})"
                                                << "a"
                                                << "" << false;
        QTest::addRow("null") << R"({"a":null})"
                              << "a"
                              << "" << false;
        QTest::addRow("missing") << R"({})"
                                 << "a"
                                 << "" << false;
    }
    void jsonText() {
        QFETCH(QString, json);
        QFETCH(QString, path);
        QFETCH(QString, text);
        QFETCH(bool, present);
        bool found = !present;
        QCOMPARE(::jsonText(QJsonDocument::fromJson(json.toUtf8()).object(), path, &found), text);
        QCOMPARE(found, present);
    }

    void companyAnswer() {
        const Result<CompanyData> p = parseCompanyAnswer(fixture(QStringLiteral("firma_dph.json")));
        QVERIFY2(p.ok(), qPrintable(p.error()));
        const CompanyData& d = p.value();
        QVERIFY(!d.hasErrorCode);
        QVERIFY(d.active);
        QVERIFY(d.vatActive);
        QCOMPARE(d.name, QStringLiteral("Přeprava Žlutý kůň s.r.o."));
        QCOMPARE(d.vatNumber, QStringLiteral("CZ24681357"));
        QCOMPARE(d.street, QStringLiteral("Křižíkova"));
        QCOMPARE(d.houseNumber, QStringLiteral("1234"));
        QCOMPARE(d.orientationNumber, QStringLiteral("15a"));
        QCOMPARE(d.postcode, QStringLiteral("18600"));
        QCOMPARE(d.postTown, QStringLiteral("Praha 8"));
        QCOMPARE(d.address, QStringLiteral("Křižíkova 1234/15a, Karlín, 18600 Praha 8"));
        QCOMPARE(d.legalForm, QStringLiteral("Společnost s ručením omezeným"));
    }

    void companyStatusAndVat_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("active");
        QTest::addColumn<QString>("vat");
        const auto regs = [](const char* vr, const char* res, const char* rzp, const char* dph,
                             const char* dic) {
            QJsonObject root = QJsonDocument::fromJson(fixture(QStringLiteral("firma_dph.json"))).object();
            root[QStringLiteral("seznamRegistraci")] = QJsonObject{{QStringLiteral("stavZdrojeVr"), vr},
                                                                   {QStringLiteral("stavZdrojeRes"), res},
                                                                   {QStringLiteral("stavZdrojeRzp"), rzp},
                                                                   {QStringLiteral("stavZdrojeDph"), dph}};
            if (dic)
                root[QStringLiteral("dic")] = dic;
            else
                root.remove(QStringLiteral("dic"));
            return QJsonDocument(root).toJson();
        };
        QTest::addRow("only RZP active")
            << regs("ZANIKLY", "NEEXISTUJICI", "AKTIVNI", "AKTIVNI", "CZ1") << true << "CZ1";
        QTest::addRow("none active") << regs("ZANIKLY", "ZANIKLY", "NEEXISTUJICI", "ZANIKLY", "CZ1") << false
                                     << "";
        QTest::addRow("no VAT: dic not needed")
            << regs("AKTIVNI", "", "", "NEEXISTUJICI", nullptr) << true << "";
        QTest::addRow("lower case is not active") << regs("aktivni", "", "", "aktivni", "CZ1") << false << "";
    }
    void companyStatusAndVat() {
        QFETCH(QByteArray, json);
        QFETCH(bool, active);
        QFETCH(QString, vat);
        const Result<CompanyData> p = parseCompanyAnswer(json);
        QVERIFY2(p.ok(), qPrintable(p.error()));
        QCOMPARE(p.value().active, active);
        QCOMPARE(p.value().vatNumber, vat);
    }

    void companyOptionalValues() {
        // Street and numbers may be missing; a number in place of a text is taken as digits.
        QByteArray json = companyWith(QStringLiteral("sidlo"), QJsonValue::Undefined,
                                      QStringLiteral("cisloOrientacniPismeno"));
        QJsonObject root = QJsonDocument::fromJson(json).object();
        QJsonObject sidlo = root[QStringLiteral("sidlo")].toObject();
        sidlo.remove(QStringLiteral("nazevUlice"));
        sidlo[QStringLiteral("psc")] = QJsonArray{1};
        root[QStringLiteral("sidlo")] = sidlo;
        root[QStringLiteral("obchodniJmeno")] = 4711;
        root[QStringLiteral("pravniForma")] = 121;
        const Result<CompanyData> p = parseCompanyAnswer(QJsonDocument(root).toJson());
        QVERIFY2(p.ok(), qPrintable(p.error()));
        QCOMPARE(p.value().street, QString());
        QCOMPARE(p.value().orientationNumber, QStringLiteral("15"));
        QCOMPARE(p.value().postcode, QString());
        QCOMPARE(p.value().name, QStringLiteral("4711"));
        QCOMPARE(p.value().legalForm, QStringLiteral("Akciová společnost"));
    }

    void companyErrorCode() {
        const Result<CompanyData> p = parseCompanyAnswer(fixture(QStringLiteral("chyba_kod.json")));
        QVERIFY(p.ok());
        QVERIFY(p.value().hasErrorCode);
        QCOMPARE(p.value().errorCode, QStringLiteral("NENALEZENO"));
        QVERIFY(!p.value().vatActive);
        QVERIFY(p.value().name.isEmpty());
    }

    // A required value missing, an invalid legal form or an unreadable answer is an error.
    void companyErrors_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("mentions");
        QTest::addRow("no name") << fixture(QStringLiteral("firma_bez_jmena.json")) << "obchodniJmeno";
        QTest::addRow("no address") << companyWith("sidlo", QJsonValue::Undefined, "textovaAdresa")
                                    << "sidlo.textovaAdresa";
        QTest::addRow("address is an object")
            << companyWith("sidlo", QJsonObject{}, "textovaAdresa") << "textovaAdresa";
        QTest::addRow("no legal form") << companyWith("pravniForma", QJsonValue::Undefined) << "pravniForma";
        QTest::addRow("VAT active, no dic") << companyWith("dic", QJsonValue::Undefined) << "dic";
        QTest::addRow("no VAT state")
            << companyWith("seznamRegistraci", QJsonValue::Undefined, "stavZdrojeDph") << "stavZdrojeDph";
        QTest::addRow("no RES state")
            << companyWith("seznamRegistraci", QJsonValue::Undefined, "stavZdrojeRes") << "stavZdrojeRes";
        QTest::addRow("registrations an array")
            << companyWith("seznamRegistraci", QJsonArray{1, 2}) << "seznamRegistraci";
        QTest::addRow("legal form not a number") << companyWith("pravniForma", "S.R.O.") << "S.R.O.";
        QTest::addRow("legal form empty") << companyWith("pravniForma", "") << "právní formy";
        QTest::addRow("not JSON") << QByteArray("<html>502 Bad Gateway</html>") << "JSON";
        QTest::addRow("empty body") << QByteArray() << "JSON";
        QTest::addRow("array") << QByteArray("[{\"kod\":\"X\"}]") << "JSON";
        QTest::addRow("truncated") << fixture(QStringLiteral("firma_dph.json")).left(100) << "JSON";
    }
    void companyErrors() {
        QFETCH(QByteArray, json);
        QFETCH(QString, mentions);
        const Result<CompanyData> p = parseCompanyAnswer(json);
        QVERIFY(!p.ok());
        QVERIFY2(p.error().contains(mentions), qPrintable(p.error()));
    }

    void registerAnswer() {
        Result<RegisterData> p = parseRegisterAnswer(fixture(QStringLiteral("rejstrik.json")));
        QVERIFY2(p.ok(), qPrintable(p.error()));
        QCOMPARE(p.value().court, QStringLiteral("MSPH"));
        QCOMPARE(p.value().section, QStringLiteral("C"));
        QCOMPARE(p.value().insert, QStringLiteral("98765"));
        QCOMPARE(p.value().registered, QStringLiteral("2004-03-09"));

        p = parseRegisterAnswer(fixture(QStringLiteral("chyba_kod.json")));
        QVERIFY(p.ok());
        QVERIFY(p.value().court.isEmpty() && p.value().registered.isEmpty());

        for (const QByteArray& bad :
             {QByteArray(R"({"zaznamy":[]})"),
              QByteArray(R"({"zaznamy":[{"spisovaZnacka":[{"soud":"A","oddil":"B","vlozka":1}]}]})"),
              QByteArray(R"({"zaznamy":{"spisovaZnacka":[]}})"), QByteArray("nonsense")}) {
            p = parseRegisterAnswer(bad);
            QVERIFY2(!p.ok(), bad.constData());
        }
    }

    void urls() {
        QCOMPARE(
            isirSearchUrl(QStringLiteral("https://isir.example"), QStringLiteral("24681357")),
            QStringLiteral(
                "https://isir.example/isir/ueu/"
                "vysledek_lustrace.do?nazev_osoby=&vyhledat_pouze_podle_zacatku=on"
                "&podpora_vyhledat_pouze_podle_zacatku=true&jmeno_osoby=&ic=24681357&datum_narozeni=&rc="
                "&mesto=&cislo_senatu=&bc_vec=&rocnik=&id_osoby_puvodce=&druh_stav_konkursu=&datum_stav_od="
                "&datum_stav_do=&aktualnost=AKTUALNI_I_UKONCENA&druh_kod_udalost=&datum_akce_od="
                "&datum_akce_do=&nazev_osoby_f=&cislo_senatu_vsns=&druh_vec_vsns=&bc_vec_vsns=&rocnik_vsns="
                "&cislo_senatu_icm=&bc_vec_icm=&rocnik_icm=&rowsAtOnce=50&captcha_answer="
                "&spis_znacky_datum=&spis_znacky_obdobi=14DNI"));
        QCOMPARE(aresCompanyUrl(QStringLiteral("https://ares.example:8443"), QStringLiteral("1/../2?x=ž")),
                 QStringLiteral("https://ares.example:8443/ekonomicke-subjekty-v-be/rest/ekonomicke-subjekty/"
                                "1%2F%2E%2E%2F2%3Fx%3D%C5%BE"));
        QCOMPARE(aresRegisterUrl(QStringLiteral("https://a"), QStringLiteral("00012345")),
                 QStringLiteral("https://a/ekonomicke-subjekty-v-be/rest/ekonomicke-subjekty-vr/00012345"));
    }

    void configFromIni() {
        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("mi_ravo.ini"));
        LookupConfig c = *LookupConfig::fromIni(ini, dir.path());
        QCOMPARE(c.aresBase, QStringLiteral("https://ares.gov.cz"));
        QCOMPARE(c.isirBase, QStringLiteral("https://isir.justice.cz"));
        QVERIFY(c.caFile.isEmpty());

        QFile f(ini);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[Servery]\r\nARES=https://127.0.0.1:4443/\r\nISIR=\r\nCAFile=certs/ca.pem\r\n");
        f.close();
        c = *LookupConfig::fromIni(ini, dir.path());
        QCOMPARE(c.aresBase, QStringLiteral("https://127.0.0.1:4443"));
        QCOMPARE(c.isirBase, QStringLiteral("https://isir.justice.cz"));
        QCOMPARE(c.caFile, dir.filePath(QStringLiteral("certs/ca.pem")));
    }

    // An address that is not https:// is refused as the settings are read, naming its key, and
    // when a lookup is made with it: nothing is fetched.
    void plainHttpAddressesAreRefused_data() {
        QTest::addColumn<QString>("ares");
        QTest::addColumn<QString>("isir");
        QTest::addColumn<QString>("key");
        QTest::addRow("ARES http") << QStringLiteral("http://127.0.0.1:4443") << QString()
                                   << QStringLiteral("ARES");
        QTest::addRow("ISIR HTTP") << QString() << QStringLiteral("HTTP://isir.example")
                                   << QStringLiteral("ISIR");
        QTest::addRow("ISIR without scheme")
            << QString() << QStringLiteral("isir.example") << QStringLiteral("ISIR");
    }
    void plainHttpAddressesAreRefused() {
        QFETCH(QString, ares);
        QFETCH(QString, isir);
        QFETCH(QString, key);
        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("mi_ravo.ini"));
        QFile f(ini);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("[Servery]\r\nARES=%1\r\nISIR=%2\r\n").arg(ares, isir).toUtf8());
        f.close();
        const Result<LookupConfig> read = LookupConfig::fromIni(ini, dir.path());
        QVERIFY(!read);
        QCOMPARE(read.error(),
                 QStringLiteral("Adresa registru %1 musí začínat https:// (mi_ravo.ini, oddíl Servery, "
                                "klíč %1).")
                     .arg(key));

        LookupConfig config;
        if (!ares.isEmpty())
            config.aresBase = ares;
        if (!isir.isEmpty())
            config.isirBase = isir;
        CompanyLookup lookup(dir.path(), config);
        int fetched = 0;
        lookup.setFetch([&](const QString&, const QString&) {
            ++fetched;
            return true;
        });
        const Result<void> done = lookup.run({QStringLiteral("24681357")});
        QVERIFY(!done);
        QCOMPARE(done.error(), read.error());
        QCOMPARE(fetched, 0);
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("karesor.txt"))));
    }

    // The fetch reports success but leaves no file: the short failure form.
    void failureFormWhenCompanyFileMissing() {
        QTemporaryDir dir;
        CompanyLookup lookup(dir.path(), LookupConfig{});
        QStringList fetched;
        lookup.setFetch([&](const QString& url, const QString&) {
            fetched << url;
            return true;
        });
        QVERIFY(lookup.run({QStringLiteral("24681357")}));
        QCOMPARE(fetched.size(), 2);
        QFile f(dir.filePath(QStringLiteral("karesor.txt")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray data = f.readAll();
        const QByteArray head = "ERROR Chyba komunikace, ne\xfa"
                                "sp\xec\x9an\xe9 na\xe8ten\xed\r\n";
        QVERIFY2(data.startsWith(head), data.constData());
        QVERIFY2(QRegularExpression(QRegularExpression::anchoredPattern(QStringLiteral("\\d+ ms\r\n")))
                     .match(QString::fromLatin1(data.mid(head.size())))
                     .hasMatch(),
                 data.constData());
    }

    // Values from outside cannot break the line structure of the answer file.
    void valuesStayOnTheirLines() {
        KaresorContent c;
        c.company.name = QStringLiteral("A\r\nB\nC");
        c.company.errorCode = QStringLiteral("X\nY");
        c.company.hasErrorCode = true;
        const QStringList lines = KaresorWriter::fullLines(c);
        QCOMPARE(lines.size(), 43);
        QCOMPARE(lines[0], QStringLiteral("X Y - v záznamu ARES"));
        QCOMPARE(lines[2], QStringLiteral("A  B C"));
    }
};

QTEST_GUILESS_MAIN(TestLookupAnswers)
#include "tst_lookup_answers.moc"
