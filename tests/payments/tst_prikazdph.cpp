#include "HttpsTestServer.h"
#include "PaymentOrderFixture.h"
#include "common/IniFile.h"

#include <QColor>
#include <QSqlQuery>
#include <QTest>

using namespace Qt::StringLiterals;

// "soubor pro banku" with the VAT register check: the domestic carrier the register marks
// unreliable shown red and asked about, the answer kept with the batch; a carrier left out on No.
class TstPrikazDph : public QObject {
    Q_OBJECT
    TestCertificates certs_;
    HttpsTestServer server_;

    // The fixture's second and fourth invoice from domestic carriers, the register at the test server.
    struct Fixture : PaymentOrderFixture {
        Fixture(const QString& name, const HttpsTestServer& server, const TestCertificates& certs)
            : PaymentOrderFixture(name) {
            t.session.db.exec(u"INSERT INTO dopravce (id, RAAL, ADRESA, UCET, DIC) VALUES "
                              "(7, 'BET', 'Beta Doprava', '19-2000145399/0800', 'CZ12345678'), "
                              "(8, 'DEL', 'Delta', '2000145399/0800', 'CZ87654321')"_s);
            t.session.db.exec(u"UPDATE pri_fakt SET D_id = 7 WHERE CISLOC = '202400002'"_s);
            t.session.db.exec(u"UPDATE pri_fakt SET D_id = 8 WHERE CISLOC = '202400004'"_s);
            IniFile ini(t.file(u"dorva.ini"_s));
            ini.writeString(u"RegistrDPH"_s, u"URL"_s, server.baseUrl() + u"/reg"_s);
            ini.writeString(u"RegistrDPH"_s, u"CAFile"_s, certs.caFile());
            ini.save();
        }
    };

private slots:
    void initTestCase() {
        clearProxyEnvironment();
        QVERIFY(certs_.make());
        QVERIFY(server_.start(certs_));
        server_.writeMap({u"200 /reg "_s + QFINDTESTDATA("../fixtures/partners/vat/register_ok.xml")});
    }

    void unreliableCarrierAskedAndAnswerKept() {
        Fixture f(u"tfprikaz_dph"_s, server_, certs_);
        f.editor.begin();
        f.editor.dueBy = QDate(2024, 6, 20);
        f.editor.dueByChanged();
        f.editor.setAmount(f.idOf(u"202400002"_s), u"PC"_s, u"1000"_s);
        f.editor.setAmount(f.idOf(u"202400004"_s), u"PC"_s, u"3000"_s);
        f.editor.payDate = QDate(2024, 6, 17);

        // No: the carrier is left out, shown red with the reason; Cancel then stores nothing.
        f.t.dialogs.clear();
        f.t.dialogs.answer(mrNo);
        f.t.dialogs.answer(mrCancel);
        f.editor.souborProBanku();
        QVERIFY(f.t.dialogs.allAnswered());
        const QString asked = u"Beta Doprava\rCZ12345678 je nespolehlivý plátce DPH (ověřeno 14.6.2024).\r\r"
                              u"Zaplatit přesto?"_s;
        QCOMPARE(f.t.dialogs.calls().at(0).text, asked);
        QCOMPARE(f.t.dialogs.calls().at(1).text.left(28), u"počet 1 částka 3\u00a0000,00  CZK"_s);
        QCOMPARE(f.cell(u"202400002"_s, u"PC"_s).data().toString(), u"0,00"_s);
        QCOMPARE(f.cell(u"202400002"_s, u"D_ADRESA"_s).data(Qt::ForegroundRole).value<QColor>(),
                 QColor(Qt::red));
        QVERIFY(f.cell(u"202400002"_s, u"D_ADRESA"_s)
                    .data(Qt::ToolTipRole)
                    .toString()
                    .contains(u"nespolehlivý"_s));
        QVERIFY(!f.cell(u"202400004"_s, u"D_ADRESA"_s).data(Qt::ForegroundRole).isValid());
        QCOMPARE(f.store.lastBatch(), 2);
        QCOMPARE(f.t.session.db.scalar(u"SELECT COUNT(*) FROM prikaz_dph_souhlas"_s).toInt(), 0);
        // Asked once: the answer of the day is kept for the next question.
        QCOMPARE(server_.requests().size(), 1);

        // Yes: paid despite the warning, the answer stored with the batch.
        f.editor.setAmount(f.idOf(u"202400002"_s), u"PC"_s, u"1000"_s);
        f.t.dialogs.clear();
        f.t.dialogs.answer(mrYes);
        f.t.dialogs.answer(mrOk);
        f.editor.souborProBanku();
        QCOMPARE(f.store.lastBatch(), 3);
        QCOMPARE(f.t.session.db.scalar(u"SELECT COUNT(*) FROM saldo_prikaz WHERE PRIKAZCISLO = 3"_s).toInt(),
                 2);
        QSqlQuery q = f.t.session.db.exec(
            u"SELECT PRIKAZCISLO, DIC, DODAVATEL, DUVOD, ZAPLATIT, STANICE, KDY IS NOT NULL FROM prikaz_dph_souhlas"_s);
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 3);
        QCOMPARE(q.value(1).toString(), u"CZ12345678"_s);
        QCOMPARE(q.value(2).toString(), u"Beta Doprava"_s);
        QCOMPARE(q.value(3).toString(), u"CZ12345678 je nespolehlivý plátce DPH (ověřeno 14.6.2024)."_s);
        QCOMPARE(q.value(4).toString(), u"A"_s);
        QCOMPARE(q.value(5).toString(), u"DU"_s);
        QVERIFY(q.value(6).toBool());
        QVERIFY(!q.next());
        QCOMPARE(server_.requests().size(), 1);
    }
};

QTEST_MAIN(TstPrikazDph)
#include "tst_prikazdph.moc"
