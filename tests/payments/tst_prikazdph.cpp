#include "HttpsTestServer.h"
#include "ScriptedPicker.h"
#include "TestSession.h"
#include "common/IniFile.h"
#include "payments/PaymentOrderModel.h"
#include "payments/ui/TFaboKPC.h"
#include "payments/ui/TFprikaz.h"

#include <QColor>
#include <QDateEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>

using namespace Qt::StringLiterals;

// "soubor pro banku" with the VAT register check: the domestic carrier the register marks
// unreliable shown red and asked about, the answer kept with the batch; a carrier left out on No.
class TstPrikazDph : public QObject {
    Q_OBJECT
    TestCertificates certs_;
    HttpsTestServer server_;

    struct Fixture {
        Fixture(const QString& name, const HttpsTestServer& server, const TestCertificates& certs) : t(name) {
            t.db.execFile(fixturePath(u"payments/toorder.sql"_s));
            t.session.db.exec(u"INSERT INTO dopravce (id, RAAL, ADRESA, UCET, DIC) VALUES "
                              "(7, 'BET', 'Beta Doprava', '19-2000145399/0800', 'CZ12345678'), "
                              "(8, 'DEL', 'Delta', '2000145399/0800', 'CZ87654321')"_s);
            t.session.db.exec(u"UPDATE pri_fakt SET D_id = 7 WHERE CISLOC = '202400002'"_s);
            t.session.db.exec(u"UPDATE pri_fakt SET D_id = 8 WHERE CISLOC = '202400004'"_s);
            IniFile ini(t.file(u"dorva.ini"_s));
            ini.writeString(u"Fmozno"_s, u"DirectoryEdit4_Text"_s, bank.path());
            ini.writeString(u"RegistrDPH"_s, u"URL"_s, server.baseUrl() + u"/reg"_s);
            ini.writeString(u"RegistrDPH"_s, u"CAFile"_s, certs.caFile());
            ini.save();
            abo.setStartDelay(0);
        }
        QModelIndex cell(const QString& cisloc, const QString& field) {
            PaymentOrderModel* m = w.model();
            for (int r = 0; r < m->rowCount(); ++r)
                if (m->index(r, 6).data().toString() == cisloc)
                    return m->index(r, int(PaymentOrderModel::fields().indexOf(field)));
            return {};
        }
        TestSession t;
        QTemporaryDir bank;
        ScriptedPicker picker;
        TFaboKPC abo{t.session};
        TFprikaz w{t.session, picker, abo, false};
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
        f.w.show();
        f.w.DateEdit1->setDate(QDate(2024, 6, 20));
        QVERIFY(f.w.model()->setData(f.cell(u"202400002"_s, u"PC"_s), u"1000"_s));
        QVERIFY(f.w.model()->setData(f.cell(u"202400004"_s, u"PC"_s), u"3000"_s));
        f.w.DateEdit2->setDate(QDate(2024, 6, 17));

        // No: the carrier is left out, shown red with the reason; Cancel then stores nothing.
        f.t.dialogs.clear();
        f.t.dialogs.answer(mrNo);
        f.t.dialogs.answer(mrCancel);
        f.w.Button2->click();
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
        QCOMPARE(f.w.store().lastBatch(), 2);
        QCOMPARE(f.t.session.db.scalar(u"SELECT COUNT(*) FROM prikaz_dph_souhlas"_s).toInt(), 0);
        // Asked once: the answer of the day is kept for the next question.
        QCOMPARE(server_.requests().size(), 1);

        // Yes: paid despite the warning, the answer stored with the batch.
        QVERIFY(f.w.model()->setData(f.cell(u"202400002"_s, u"PC"_s), u"1000"_s));
        f.t.dialogs.clear();
        f.t.dialogs.answer(mrYes);
        f.t.dialogs.answer(mrOk);
        f.w.Button2->click();
        QCOMPARE(f.w.store().lastBatch(), 3);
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
        f.w.reject();
    }
};

QTEST_MAIN(TstPrikazDph)
#include "tst_prikazdph.moc"
