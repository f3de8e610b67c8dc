// The order editor's payer buttons reach the real payer address book: "opravit" opens it on the
// order's payer and hands back the payer saved there; "nový" saved nothing when left by "Zpět".
#include "TestSession.h"
#include "orders/ui/PayerBookLink.h"
#include "partners/ui/TFadresar.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

class TstPayerBookLink : public QObject {
    Q_OBJECT

    // Runs `step` on the payer address book once it is shown modally.
    static void onBook(const std::function<void(TFadresar&)>& step, bool* seen) {
        QTimer::singleShot(0, [step, seen] {
            auto* book = qobject_cast<TFadresar*>(QApplication::activeModalWidget());
            if (!book) {
                onBook(step, seen);
                return;
            }
            *seen = true;
            step(*book);
        });
    }

private Q_SLOTS:
    void correctAnswersTheSavedPayerAndCancelAnswersNothing() {
        TestSession t(u"payerbooklink"_s);
        t.db.execFile(fixturePath(u"partners/partners.sql"_s));
        const PayerBook book = payerBookOver(nullptr, t.session);

        bool seen = false;
        onBook(
            [](TFadresar& w) {
                QCOMPARE(w.windowTitle(), u"Číselník plátců"_s);
                QCOMPARE(w.lineEdit(u"ICO"_s)->text(), u"25596641"_s);
                w.lineEdit(u"ADR2"_s)->setText(u"Brno-střed"_s);
                w.Button4->click(); // Zapsat
            },
            &seen);
        QCOMPARE(book(PayerBookRequest::Correct, 1), std::optional<int>(1));
        QVERIFY(seen);
        QCOMPARE(t.db.db().scalar(u"SELECT ADR2 FROM platce WHERE id = 1"_s).toString(), u"Brno-střed"_s);

        seen = false;
        onBook([](TFadresar& w) { w.Button3->click(); }, &seen); // "Zpět" in the bottom bar
        QCOMPARE(book(PayerBookRequest::Add, 0), std::nullopt);
        QVERIFY(seen);
    }
};

QTEST_MAIN(TstPayerBookLink)
#include "tst_payerbooklink.moc"
