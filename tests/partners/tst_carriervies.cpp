#include "HttpsTestServer.h"
#include "ScriptedPicker.h"
#include "TestSession.h"
#include "common/IniFile.h"
#include "partners/ui/TFadresarDOPR.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

// "Adresář - dopravce" with an EU carrier's DIČ: checked with VIES on "Zapsat" against a local
// HTTPS peer, its name and address offered beside the typed ones; a DIČ of no valid form refused.
class TstCarrierVies : public QObject {
    Q_OBJECT
    TestCertificates certs_;
    HttpsTestServer server_;

    struct Fixture {
        Fixture(const QString& name, const HttpsTestServer& server, const TestCertificates& certs) : t(name) {
            IniFile ini(t.file(u"dorva.ini"_s));
            ini.writeString(u"VIES"_s, u"URL"_s, server.baseUrl() + u"/vies"_s);
            ini.writeString(u"VIES"_s, u"CAFile"_s, certs.caFile());
            ini.writeString(u"VIES"_s, u"Timeout"_s, u"1"_s);
            ini.save();
            w.show();
        }
        void add(const QString& address, const QString& dic) {
            w.Button2->click(); // Přidat
            w.lineEdit(u"ADRESA"_s)->setText(address);
            w.lineEdit(u"DIC"_s)->setText(dic);
            w.Button4->click(); // Zapsat
        }
        QString value(const QString& sql) { return t.session.db.scalar(sql).toString(); }
        TestSession t;
        ScriptedPicker picker;
        TFadresarDOPR w{t.session, picker};
    };

private slots:
    void initTestCase() {
        clearProxyEnvironment();
        QVERIFY(certs_.make());
        QVERIFY(server_.start(certs_));
    }

    void offersViesNameAndAddress() {
        Fixture f(u"carrier_vies"_s, server_, certs_);
        server_.writeMap({u"200 /vies "_s + QFINDTESTDATA("../fixtures/partners/vat/vies_valid.xml")});
        f.t.dialogs.answerYes();
        f.add(u"Müller Hamburg"_s, u"de 123 456 789"_s);
        QVERIFY(f.t.dialogs.allAnswered());
        QCOMPARE(
            f.t.dialogs.last().text,
            u"DIČ DE123456789 je podle VIES platné.\r\rVIES uvádí:\rSpedition Müller & Söhne GmbH, "
            u"Hafenstraße 5, 20457 Hamburg\r\rZadáno:\rMüller Hamburg\r\rPřevzít název a adresu z VIES?"_s);
        QCOMPARE(f.value(u"SELECT CONCAT(DIC, '|', ADRESA) FROM dopravce"_s),
                 u"DE123456789|Spedition Müller & Söhne GmbH, Hafenstraße 5, 20457 Hamburg"_s);
        QVERIFY(server_.requests().value(0)[u"body"_s].toString().contains(u"<urn:vatNumber>123456789<"_s));
        QCOMPARE(f.w.lineEdit(u"ADRESA"_s)->isVisible(), false);

        // No keeps the typed address.
        f.t.dialogs.clear();
        f.t.dialogs.answerNo();
        f.add(u"Müller Zweigstelle"_s, u"DE123456789"_s);
        QCOMPARE(f.value(u"SELECT ADRESA FROM dopravce ORDER BY id DESC LIMIT 1"_s), u"Müller Zweigstelle"_s);
    }

    void viesAnswersThatOfferNothing_data() {
        QTest::addColumn<QString>("rule");
        QTest::addColumn<QString>("told");
        QTest::newRow("not valid") << u"200 /vies vies_invalid.xml"_s
                                   << u"Dopravce je zapsán, DIČ DE123456789 ale podle VIES není platné."_s;
        QTest::newRow("fault") << u"500 /vies fault.xml"_s
                               << u"Dopravce je zapsán, DIČ DE123456789 ale nebylo ověřeno: Služba VIES "
                                  u"odpověděla chybou: registr členského státu je nedostupný"_s;
        QTest::newRow("slow") << u"200 /vies !3:vies_valid.xml"_s
                              << u"Dopravce je zapsán, DIČ DE123456789 ale nebylo ověřeno: Služba VIES "
                                 u"neodpověděla včas."_s;
        QTest::newRow("hostile") << u"200 /vies hostile.xml"_s
                                 << u"Dopravce je zapsán, DIČ DE123456789 ale nebylo ověřeno: Služba VIES "
                                    u"poslala odpověď s definicí entit; program ji odmítl."_s;
    }
    void viesAnswersThatOfferNothing() {
        QFETCH(QString, rule);
        QFETCH(QString, told);
        Fixture f(u"carrier_vies_no"_s, server_, certs_);
        const QString folder = QFINDTESTDATA("../fixtures/partners/vat/fault.xml").section(u'/', 0, -2);
        QStringList parts = rule.split(u' ');
        const QString delay = parts[2].startsWith(u'!') ? parts[2].section(u':', 0, 0) + u':' : QString();
        server_.writeMap(
            {parts[0] + u' ' + parts[1] + u' ' + delay + folder + u'/' + parts[2].mid(delay.size())});
        f.add(u"Typed GmbH"_s, u"DE123456789"_s);
        QCOMPARE(f.t.dialogs.last().text, told);
        QCOMPARE(f.value(u"SELECT CONCAT(DIC, '|', ADRESA) FROM dopravce"_s), u"DE123456789|Typed GmbH"_s);
    }

    void czechOrMalformedDic() {
        Fixture f(u"carrier_dic"_s, server_, certs_);
        server_.writeMap({u"200 * -"_s});
        f.add(u"Doprava CZ"_s, u"cz 12345678"_s);
        QCOMPARE(f.value(u"SELECT DIC FROM dopravce"_s), u"CZ12345678"_s);
        QVERIFY(f.t.dialogs.calls().isEmpty());
        f.add(u"Nikde"_s, u"XX12"_s);
        QCOMPARE(f.t.dialogs.last().text,
                 u"DIČ „XX12“ nemá platný tvar: české DIČ je CZ a 8 až 10 číslic, DIČ "
                 u"jiného státu EU začíná jeho předponou (např. DE123456789)."_s);
        QCOMPARE(f.value(u"SELECT COUNT(*) FROM dopravce"_s), u"1"_s);
        QVERIFY(server_.requests().isEmpty());
    }
};

QTEST_MAIN(TstCarrierVies)
#include "tst_carriervies.moc"
