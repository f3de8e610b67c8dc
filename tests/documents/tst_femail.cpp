// The e-mail window over its logic with a recording sender: the prepared controls, the delivery
// note button, what "Odeslat" sends and what the window does after success and failure.
#include "common/IniFile.h"
#include "documents/ui/TFemail.h"
#include "support/AccessibleNames.h"
#include "support/DiscardQuestion.h"
#include "support/TestSession.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

namespace {

void writeFile(const QString& path, const QByteArray& content) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(content) == content.size());
}

void prepareInvoice(TestSession& t) {
    IniFile dorva(t.file(QStringLiteral("dorva.ini")));
    dorva.writeString(QStringLiteral("Fmozno"), QStringLiteral("DirectoryEdit2_Text"), t.file(QString()));
    dorva.writeString(QStringLiteral("Fmozno"), QStringLiteral("DirectoryEdit3_Text"), t.file(QString()));
    QVERIFY(dorva.save());
    writeFile(t.file(QStringLiteral("email.ini")), "[email]\nemail=faktury@dorva.test\nsmtp=localhost\n");
    writeFile(t.file(QStringLiteral("email_txt.ini")), "Dobrý den\n");
    writeFile(t.file(QStringLiteral("CMR.pdf")), "%PDF cmr");
    t.db.db().exec(
        QStringLiteral("INSERT INTO fakt (CFAKT, ODB1, EMAIL, EMAIL2, PMAIL, PMAIL2, VYSTAVENI) VALUES "
                       "('230100223', 'Žďárská logistika a.s.', 'a@zdar.test', 'b@zdar.test', 'N', 'A', "
                       "'2023-03-22')"));
    t.db.db().exec(
        QStringLiteral("INSERT INTO fakt_rad (CFAKT, TEXT, CENA) VALUES ('230100223', 'Přeprava', 1000)"));
    t.db.db().exec(
        QStringLiteral("INSERT INTO doklady (typ, cislodokladu, obsah) VALUES (2, '230100223', '%PDF')"));
}

} // namespace

class TstFemail : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void preparedAttachedAndSent();
    void failedSendKeepsWindowOpen();
    void withoutInvoicePdfNothingToSend();
    void escapeAsksBeforeDroppingTheMessage_data();
    void escapeAsksBeforeDroppingTheMessage();
};

void TstFemail::preparedAttachedAndSent() {
    TestSession t(QStringLiteral("femail"));
    prepareInvoice(t);
    QList<MailMessage> sent;
    // While the message is on its way: "Odeslat" disabled, the progress bar shown at step 2.
    QString during;
    TFemail* win = nullptr;
    TFemail w(
        t.session, 230100223, [&](QWidget*) { return t.file(QStringLiteral("CMR.pdf")); }, nullptr,
        [&](const SmtpAccount&, const MailMessage& m) {
            sent << m;
            during = QStringLiteral("%1 %2 %3")
                         .arg(win->Button2->isEnabled())
                         .arg(win->ProgressBar1->isVisible())
                         .arg(win->ProgressBar1->value());
            return QString();
        });
    win = &w;
    w.show();
    QCOMPARE(w.windowTitle(), QStringLiteral("odeslání e-mailu s fakturou a DL"));
    QCOMPARE(w.Label2->text(), QStringLiteral("odeslání e-mailu pro Žďárská logistika a.s."));
    QCOMPARE(w.Edit[1]->text(), QStringLiteral("b@zdar.test"));
    QVERIFY(!w.CheckBox[0]->isChecked() && w.CheckBox[1]->isChecked());
    QCOMPARE(w.Edit5->text(), QStringLiteral("fa230100223"));
    QVERIFY(w.Button2->isEnabled());
    QVERIFY_CONTROLS_NAMED(&w);
    QVERIFY(w.CheckBox5->isChecked());
    QCOMPARE(w.CheckBox5->text(), QStringLiteral("přiložit ISDOC"));
    QVERIFY(!w.ProgressBar1->isVisible());
    QVERIFY(!QGuiApplication::overrideCursor());

    w.Button1->click();
    QCOMPARE(w.Button1->text(), QStringLiteral("odebrat DL"));
    QCOMPARE(w.Label7->text(), QStringLiteral("CMR.pdf -> dl230100223.pdf"));
    QCOMPARE(w.Edit5->text(), QStringLiteral("DL+fa230100223"));
    w.Button1->click();
    QCOMPARE(w.Button1->text(), QStringLiteral("připojit DL"));
    QCOMPARE(w.Label7->text(), QString());
    QCOMPARE(w.Edit5->text(), QStringLiteral("fa230100223"));
    w.Button1->click();

    w.Edit[1]->setText(QStringLiteral("jinak@zdar.test"));
    w.CheckBox[0]->setChecked(true);
    w.Edit5->setText(QStringLiteral("Faktura a CMR"));
    w.Button2->click();
    QCOMPARE(sent.size(), 1);
    QCOMPARE(during, QStringLiteral("0 1 2"));
    QCOMPARE(sent[0].to, (QStringList{QStringLiteral("a@zdar.test"), QStringLiteral("jinak@zdar.test")}));
    QCOMPARE(sent[0].subject, QStringLiteral("Faktura a CMR"));
    QCOMPARE(sent[0].attachments, (QStringList{t.file(QStringLiteral("fa230100223.pdf")),
                                               t.file(QStringLiteral("dl230100223.pdf")),
                                               t.file(QStringLiteral("fa230100223.isdoc"))}));
    QCOMPARE(w.result(), int(QDialog::Accepted));
    QVERIFY(t.dialogs.calls().isEmpty());
}

void TstFemail::failedSendKeepsWindowOpen() {
    TestSession t(QStringLiteral("femail_fail"));
    prepareInvoice(t);
    QStringList attachments;
    TFemail w(t.session, 230100223, {}, nullptr, [&](const SmtpAccount&, const MailMessage& m) {
        attachments = m.attachments;
        return QStringLiteral("Login denied");
    });
    w.show();
    w.CheckBox5->setChecked(false);
    w.Button2->click();
    QCOMPARE(attachments, QStringList{t.file(QStringLiteral("fa230100223.pdf"))});
    QCOMPARE(t.dialogs.last().text, QStringLiteral("Email neodeslán !"));
    QVERIFY(w.isVisible());
    QVERIFY(!w.Button2->isEnabled());
    QVERIFY(!w.ProgressBar1->isVisible());
}

void TstFemail::withoutInvoicePdfNothingToSend() {
    TestSession t(QStringLiteral("femail_nopdf"));
    prepareInvoice(t);
    t.db.db().exec(QStringLiteral("DELETE FROM doklady"));
    TFemail w(t.session, 230100223, {});
    w.show();
    QCOMPARE(t.dialogs.last().text, QStringLiteral("PDF faktury vydané nenalezeno"));
    QVERIFY(!QGuiApplication::overrideCursor());
    QVERIFY(!w.Button2->isEnabled());
    QVERIFY(w.Button3->isEnabled());
}

void TstFemail::escapeAsksBeforeDroppingTheMessage_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("asks");
    QTest::newRow("nothing") << QString() << false;
    QTest::newRow("delivery note attached") << QStringLiteral("note") << false;
    QTest::newRow("address typed") << QStringLiteral("address") << true;
    QTest::newRow("subject typed") << QStringLiteral("subject") << true;
    QTest::newRow("typed, then the send failed") << QStringLiteral("failed") << false;
}

// Esc before sending: addresses or a subject typed are asked about; what the window filled in
// itself, or a message that can no longer be sent, closes at once.
void TstFemail::escapeAsksBeforeDroppingTheMessage() {
    QFETCH(QString, change);
    QFETCH(bool, asks);
    TestSession t(QStringLiteral("femail_escape"));
    prepareInvoice(t);
    TFemail w(
        t.session, 230100223, [&](QWidget*) { return t.file(QStringLiteral("CMR.pdf")); }, nullptr,
        [](const SmtpAccount&, const MailMessage&) { return QStringLiteral("Login denied"); });
    w.show();
    if (change == QLatin1String("note"))
        w.Button1->click();
    if (change == QLatin1String("address") || change == QLatin1String("failed"))
        QTest::keyClicks(w.Edit[0], QStringLiteral(".cz"));
    if (change == QLatin1String("subject"))
        QTest::keyClicks(w.Edit5, QStringLiteral(" a CMR"));
    if (change == QLatin1String("failed")) {
        w.Button2->click();
        QCOMPARE(t.dialogs.last().text, QStringLiteral("Email neodeslán !"));
    }
    if (asks)
        verifyDiscardAsked(w, w.Edit5, t.dialogs, [&] {
            return w.Edit[0]->text() ==
                       QStringLiteral("a@zdar.test") +
                           (change == QLatin1String("address") ? QStringLiteral(".cz") : QString()) &&
                   w.Edit5->text().startsWith(QStringLiteral("fa230100223"));
        });
    else
        verifyEscapeClosesUntouched(w, w.Edit5, t.dialogs);
}

QTEST_MAIN(TstFemail)
#include "tst_femail.moc"
