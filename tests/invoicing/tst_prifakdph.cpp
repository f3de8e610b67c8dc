#include "HttpsTestServer.h"
#include "ScriptedPicker.h"
#include "TestSession.h"
#include "common/IniFile.h"
#include "invoicing/ReceivedInvoiceCommand.h"
#include "invoicing/ui/TFprifak.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

// "Přijatá faktura" with the VAT register check against a local HTTPS peer: the carrier's state
// and whether the invoice's account is published, red with the reason when it warns.
class TstPrifakDph : public QObject {
    Q_OBJECT
    TestCertificates certs_;
    HttpsTestServer server_;

    struct Fixture {
        Fixture(const QString& name, const HttpsTestServer& server, const TestCertificates& certs) : t(name) {
            t.db.execFile(fixturePath(u"invoicing/received.sql"_s));
            t.session.db.exec(u"UPDATE dopravce SET DIC = 'CZ12345678' WHERE id = 3"_s);
            t.session.db.exec(u"UPDATE dopravce SET DIC = 'CZ87654321' WHERE id = 5"_s);
            IniFile ini(t.file(u"dorva.ini"_s));
            ini.writeString(u"RegistrDPH"_s, u"URL"_s, server.baseUrl() + u"/reg"_s);
            ini.writeString(u"RegistrDPH"_s, u"CAFile"_s, certs.caFile());
            ini.save();
            if (command.prepare(u"202400015"_s)) {
                w.FormShow(command.store());
                w.show();
            }
        }
        void type(QLineEdit* edit, const QString& text) {
            edit->setFocus();
            edit->selectAll();
            QTest::keyClicks(edit, text);
            QTest::keyClick(edit, Qt::Key_Return);
        }
        bool red() const { return w.LabelDph->styleSheet().contains(u"red"_s); }
        TestSession t;
        ScriptedPicker picker;
        ReceivedInvoiceCommand command{t.session};
        TFprifak w{t.session, picker};
    };

private slots:
    void initTestCase() {
        clearProxyEnvironment();
        QVERIFY(certs_.make());
        QVERIFY(server_.start(certs_));
    }

    void carrierStateAndAccount() {
        server_.writeMap({u"200 /reg "_s + QFINDTESTDATA("../fixtures/partners/vat/register_ok.xml")});
        Fixture f(u"tfprifak_dph"_s, server_, certs_);
        QCOMPARE(f.w.LabelDph->text(), u"CZ12345678 je nespolehlivý plátce DPH (ověřeno 14.6.2024)."_s);
        QVERIFY(f.red());
        QCOMPARE(f.w.LabelDph->accessibleName(), u"registr DPH"_s);

        // A reliable carrier whose account is not published: fine under the limit, red above it.
        f.picker.answers << u"5"_s;
        f.w.Button16->click();
        QCOMPARE(f.w.LabelDph->text(),
                 u"CZ87654321: spolehlivý plátce DPH, účet není zveřejněn (ověřeno 14.6.2024)"_s);
        QVERIFY(!f.red());
        f.type(f.w.DBEdit17, u"700000"_s);
        QCOMPARE(f.w.LabelDph->text(),
                 u"Účet 2000145399/0800 není zveřejněn v registru plátců DPH u CZ87654321 a "
                 u"částka převyšuje 540\u00a0000 Kč (ověřeno 14.6.2024)."_s);
        QVERIFY(f.red());
        f.type(f.w.DBEdit10, u"19-2000145399/0800"_s);
        QCOMPARE(f.w.LabelDph->text(),
                 u"CZ87654321: spolehlivý plátce DPH, účet zveřejněn (ověřeno 14.6.2024)"_s);
        QVERIFY(!f.red());
        // Both answers of the day were kept: one request for each carrier.
        QCOMPARE(server_.requests().size(), 2);
        f.w.reject();
    }

    void registerDownNeverBlocks() {
        server_.writeMap({u"503 /reg -"_s});
        Fixture f(u"tfprifak_dph_down"_s, server_, certs_);
        QCOMPARE(f.w.LabelDph->text(),
                 u"CZ12345678: neověřeno (Registr plátců DPH odpověděl chybou (HTTP 503).)"_s);
        QVERIFY(!f.red());
        f.type(f.w.DBEdit15, u"VS-1"_s);
        f.w.CheckBox1->setChecked(true);
        f.w.Button3->click();
        QCOMPARE(f.t.session.db.scalar(u"SELECT CFAKT FROM pri_fakt WHERE CISLOC = '202400015'"_s).toString(),
                 u"VS-1"_s);
    }
};

QTEST_MAIN(TstPrifakDph)
#include "tst_prifakdph.moc"
