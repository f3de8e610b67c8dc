#include "HttpsTestServer.h"
#include "ScriptedPicker.h"
#include "TestSession.h"
#include "common/IniFile.h"
#include "invoicing/ReceivedInvoiceCommand.h"
#include "invoicing/ReceivedInvoiceEditor.h"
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

    // The prepared row of order 202400015 with its carriers' DIČ and the register's address.
    struct Rig {
        Rig(const QString& name, const HttpsTestServer& server, const TestCertificates& certs) : t(name) {
            t.db.execFile(fixturePath(u"invoicing/received.sql"_s));
            t.session.db.exec(u"UPDATE dopravce SET DIC = 'CZ12345678' WHERE id = 3"_s);
            t.session.db.exec(u"UPDATE dopravce SET DIC = 'CZ87654321' WHERE id = 5"_s);
            IniFile ini(t.file(u"dorva.ini"_s));
            ini.writeString(u"RegistrDPH"_s, u"URL"_s, server.baseUrl() + u"/reg"_s);
            ini.writeString(u"RegistrDPH"_s, u"CAFile"_s, certs.caFile());
            ini.save();
            prepared = command.prepare(u"202400015"_s);
        }
        TestSession t;
        ScriptedPicker picker;
        ReceivedInvoiceStore store{t.session.db, t.session.cisloPC};
        ReceivedInvoiceEditor editor{t.session, store, picker};
        ReceivedInvoiceCommand command{t.session, store};
        bool prepared = false;
    };
    // The window shown on it.
    struct Fixture : Rig {
        Fixture(const QString& name, const HttpsTestServer& server, const TestCertificates& certs)
            : Rig(name, server, certs) {
            if (prepared) {
                w.FormShow();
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
        TFprifak w{t.session, editor};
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

    // The editor alone: the line follows the carrier, the amount and the account, and goes with a
    // carrier typed by hand.
    void editorLineFollowsCarrierAmountAndAccount() {
        server_.writeMap({u"200 /reg "_s + QFINDTESTDATA("../fixtures/partners/vat/register_ok.xml")});
        Rig f(u"prifak_dph_editor"_s, server_, certs_);
        QVERIFY(f.prepared);
        ReceivedInvoiceEditor& e = f.editor;
        e.begin();
        QCOMPARE(e.vat.text, u"CZ12345678 je nespolehlivý plátce DPH (ověřeno 14.6.2024)."_s);
        QVERIFY(e.vat.warn);
        f.picker.answers << u"5"_s;
        e.pickCarrier();
        QVERIFY(!e.vat.warn);
        e.total = u"700000"_s;
        e.leaveTotal();
        QVERIFY2(e.vat.warn && e.vat.text.startsWith(u"Účet 2000145399/0800 není zveřejněn"_s),
                 qPrintable(e.vat.text));
        e.row.ucet = u"19-2000145399/0800"_s;
        e.leaveAccount();
        QCOMPARE(e.vat.text, u"CZ87654321: spolehlivý plátce DPH, účet zveřejněn (ověřeno 14.6.2024)"_s);
        e.row.dAdresa = u"Někdo jiný"_s;
        e.typeCarrierName();
        QVERIFY(e.vat.text.isEmpty() && !e.vat.warn);
        // Another amount without a carrier of the register asks nothing and shows nothing.
        e.total = u"800000"_s;
        e.leaveTotal();
        QVERIFY(e.vat.text.isEmpty());
        QCOMPARE(server_.requests().size(), 2);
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
