// Reminders of overdue invoices on the real database: the list, the reminder written under row
// locks and its key, an invoice paid meanwhile left out, the PDF made by the real print program
// and the e-mail, the batch run and its repeat the same day.
#include "../printer/PdfText.h"
#include "ReminderFixture.h"
#include "TestSession.h"
#include "common/IniFile.h"
#include "common/Refusal.h"
#include "common/WriteKey.h"
#include "payments/Reminders.h"

#include <QDir>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <QTest>
#include <atomic>
#include <mutex>
#include <thread>

using namespace Qt::StringLiterals;

class TstReminders : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        // The print program's boxes go to a file instead of waiting for a click.
        QVERIFY(messages_.isValid());
        qputenv("FOSK_PREVIEW_TO", messages_.path().toUtf8());
    }

    void overdueList() {
        Fixture f;
        Reminders r(f.t.session);
        r.reload();
        QStringList listed;
        for (const OverdueInvoice& i : r.invoices())
            listed << i.cfakt;
        QCOMPARE(listed, (QStringList{u"250100001"_s, u"250100002"_s, u"250100005"_s, u"250100006"_s}));
        const OverdueInvoice& partly = r.invoices()[1];
        QCOMPARE(partly.left.toString(2), u"2000.00"_s);
        QCOMPARE(partly.daysOverdue, 29);
        QCOMPARE(partly.lastLevel, 0);
        QCOMPARE(r.payers().size(), size_t(3));
    }

    // The reminder's figures as written, the key's repeat, and the same level the same day.
    void reserveUnderKey() {
        Fixture f;
        ReminderStore store(f.t.session);
        ReminderSettings terms;
        terms.flatCosts = true;
        WriteKey key;
        const auto r = store.reserve(kAlfa, 1, QDate(2025, 3, 1), u"e-mail"_s, terms, true, key);
        QVERIFY(r);
        QCOMPARE(r->lines.size(), size_t(2));
        QCOMPARE(r->lines[0].rate.toString(2), u"12.00"_s);
        QCOMPARE(r->lines[0].days, 60);
        QCOMPARE(r->lines[0].interest.toString(2), u"197.26"_s);
        QCOMPARE(r->lines[1].interest.toString(2), u"19.07"_s);
        QCOMPARE(r->lines[1].costs.toString(2), u"1200.00"_s);
        QCOMPARE(r->total().toString(2), u"14616.33"_s);
        QCOMPARE(r->addresses, QStringList{u"ucetni@alfa.cz"_s});

        // The same key again (a retry): the reminder written then, nothing new.
        const auto again = store.reserve(kAlfa, 1, QDate(2025, 3, 1), u"e-mail"_s, terms, true, key);
        QVERIFY(again && key.foundWritten());
        QCOMPARE(again->id, r->id);
        // Read back from its rows, every field as it was made.
        const auto fields = [](const Reminder& m) {
            QStringList l{m.payer.ico,
                          m.payer.name,
                          m.payer.currency,
                          QString::number(m.level),
                          m.date.toString(Qt::ISODate),
                          m.deadline.toString(Qt::ISODate),
                          m.way,
                          m.addresses.join(u';')};
            for (const ReminderLine& x : m.lines)
                l << x.cfakt << x.issued.toString(Qt::ISODate) << x.due.toString(Qt::ISODate)
                  << x.left.toString(2) << QString::number(x.days) << x.rate.toString(2)
                  << x.interest.toString(2) << x.costs.toString(2);
            return l;
        };
        QCOMPARE(fields(*again), fields(*r));
        QVERIFY(!again->sent.isValid());
        // Another action the same day at the same level: nothing to remind.
        WriteKey other;
        QVERIFY(!store.reserve(kAlfa, 1, QDate(2025, 3, 1), u"e-mail"_s, terms, true, other));
        QCOMPARE(f.rows(u"upominky"_s), 1);
        // Taken back (not sent): it can be made again.
        store.cancel(r->id);
        QCOMPARE(f.rows(u"upominky_fa"_s), 0);
        WriteKey third;
        const auto made = store.reserve(kAlfa, 1, QDate(2025, 3, 1), u"e-mail"_s, terms, true, third);
        QVERIFY(made);
        store.markSent(made->id);
        QVERIFY(store.load(made->id)->sent.isValid());
    }

    // Four workstations make the same reminder at the same moment: one writes it, the others find
    // nothing left to remind.
    void workstationsRace() {
        Fixture f;
        constexpr int kWorkstations = 4;
        std::atomic<int> ready{0};
        std::atomic<int> made{0};
        QStringList failures;
        std::mutex failuresLock;
        std::vector<std::thread> threads;
        for (int n = 0; n < kWorkstations; ++n)
            threads.emplace_back([&, n] {
                const QString name = u"race%1"_s.arg(n);
                {
                    try {
                        Db db(Db::open(f.t.db.settings(), name));
                        ScriptedDialogs dialogs;
                        RecordingProcessRunner processes;
                        const FixedClock clock(QDateTime(QDate(2025, 3, 1), QTime(9, 0)));
                        Session s{db, u"PC%1"_s.arg(n), dialogs, processes, clock, f.t.session.programFolder};
                        ReminderStore store(s);
                        WriteKey key;
                        ++ready;
                        while (ready < kWorkstations) {
                        }
                        if (store.reserve(kAlfa, 1, QDate(2025, 3, 1), u"e-mail"_s, {}, true, key))
                            ++made;
                    } catch (const DbError& e) {
                        const std::lock_guard lock(failuresLock);
                        failures << e.text();
                    }
                }
                QSqlDatabase::removeDatabase(name);
            });
        for (std::thread& t : threads)
            t.join();
        QCOMPARE(failures, QStringList());
        QCOMPARE(int(made), 1);
        QCOMPARE(f.rows(u"upominky"_s), 1);
        QCOMPARE(f.rows(u"upominky_fa"_s), 2);
    }

    // The list is only a view: payments booked after it was read are seen under the lock.
    void paidMeanwhileLeftOut() {
        Fixture f;
        Reminders r(f.t.session);
        r.reload();
        QCOMPARE(r.invoices().size(), size_t(4));
        Db& db = f.t.db.db();
        db.exec(
            u"INSERT INTO saldo_b (VS, DATUM, D, CISDOK) VALUES ('250100001', '2025-02-28', 10000, '1')"_s);
        WriteKey key;
        const auto one = r.store().reserve(kAlfa, 1, QDate(2025, 3, 1), u"PDF"_s, {}, false, key);
        QVERIFY(one);
        QCOMPARE(one->lines.size(), size_t(1));
        QCOMPARE(one->lines[0].cfakt, u"250100002"_s);
        r.store().cancel(one->id);
        db.exec(
            u"INSERT INTO saldo_b (VS, DATUM, D, CISDOK) VALUES ('250100002', '2025-02-28', 2000, '2')"_s);
        WriteKey next;
        QVERIFY(!r.store().reserve(kAlfa, 1, QDate(2025, 3, 1), u"PDF"_s, {}, false, next));
        QCOMPARE(f.rows(u"upominky"_s), 0);
    }

    // The reminder through the print program and the mail: the PDF read back, the history kept.
    void sentByMailWithPdf() {
        Fixture f;
        Session s = f.withFosk();
        Reminders r(s, f.sender());
        r.reload();
        WriteKey key;
        const Reminders::Outcome o = r.send(kAlfa, 1, Reminders::Way::Email, key);
        QCOMPARE(int(o.kind), int(Reminders::Outcome::Kind::Sent));
        QCOMPARE(f.sent.size(), 1);
        const MailMessage& m = f.sent[0];
        QCOMPARE(m.to, QStringList{u"ucetni@alfa.cz"_s});
        QCOMPARE(m.subject, u"1. upomínka – neuhrazené faktury – Dorva Spedice s.r.o."_s);
        QVERIFY(m.text.startsWith(u"Dobrý den,"_s));
        QCOMPARE(m.attachments, QStringList{o.pdf});
        const QString text = pdfText(o.pdf).simplified().replace(QChar(0xA0), u' ');
        for (const QString& expected :
             {u"1. upomínka"_s, u"Alfa Trans s.r.o."_s, u"250100001"_s, u"197,26"_s, u"19,07"_s,
              u"K úhradě celkem: 12 216,33 CZK"_s, u"2001234567/2010"_s})
            QVERIFY2(text.contains(expected), qPrintable(expected + u" in "_s + text));

        r.reload();
        QCOMPARE(r.invoices()[0].lastLevel, 1);
        QCOMPARE(r.invoices()[0].lastDate, QDate(2025, 3, 1));
        QCOMPARE(r.store().history(u"250100002"_s).size(), size_t(1));
        // Once more the same day: nothing is sent.
        WriteKey again;
        QCOMPARE(int(r.send(kAlfa, 1, Reminders::Way::Email, again).kind),
                 int(Reminders::Outcome::Kind::NothingLeft));
        QCOMPARE(f.sent.size(), 1);
    }

    // The final notice on paper: its deadline printed, the PDF opened, the level kept.
    void finalNoticeAsPdf() {
        Fixture f;
        IniFile ini(f.t.file(u"dorva.ini"_s));
        ini.writeString(u"Upominky"_s, u"Naklady"_s, u"A"_s);
        QVERIFY(ini.save());
        Session s = f.withFosk();
        Reminders r(s, f.sender());
        r.reload();
        WriteKey key;
        const Reminders::Outcome o = r.send(kAlfa, 3, Reminders::Way::Pdf, key);
        QCOMPARE(int(o.kind), int(Reminders::Outcome::Kind::Sent));
        QVERIFY(f.sent.isEmpty());
        QCOMPARE(f.runner.opened, QStringList{o.pdf});
        const QString text = pdfText(o.pdf).simplified();
        QVERIFY2(text.contains(u"Předžalobní výzva"_s) && text.contains(u"nejpozději do 11.3.2025"_s),
                 qPrintable(text));
        // The flat costs of 1 200 CZK on each of the two invoices: 12 216,33 + 2 400,00.
        const QString plain = QString(text).replace(QChar(0xA0), u' ');
        QVERIFY2(plain.contains(u"Náklady"_s) && plain.contains(u"1 200,00"_s) &&
                     plain.contains(u"K úhradě celkem: 14 616,33 CZK"_s),
                 qPrintable(plain));
        // A lower level after it is not sent.
        WriteKey lower;
        QCOMPARE(int(r.send(kAlfa, 1, Reminders::Way::Pdf, lower).kind),
                 int(Reminders::Outcome::Kind::NothingLeft));
    }

    // A mail the server refused: the reminder is taken back, so the next run sends it.
    void refusedMailTakenBack() {
        Fixture f;
        Session s = f.withFosk();
        Reminders r(s, f.sender(u"550 mailbox unavailable"_s));
        r.reload();
        WriteKey key;
        const Reminders::Outcome o = r.send(kAlfa, 1, Reminders::Way::Email, key);
        QCOMPARE(int(o.kind), int(Reminders::Outcome::Kind::Failed));
        QCOMPARE(o.message, u"550 mailbox unavailable"_s);
        QCOMPARE(f.rows(u"upominky"_s), 0);
        QCOMPARE(f.rows(u"upominky_fa"_s), 0);
    }

    // All payers at once, and the same run again the same day.
    void batchRunAndItsRepeat() {
        Fixture f;
        Session s = f.withFosk();
        Reminders r(s, f.sender());
        r.reload();
        QList<int> steps;
        const Reminders::Summary first =
            r.sendAll(1, [&](int done, int total) { steps << done * 10 + total; });
        QCOMPARE(first.text(), u"odesláno 1, bez e-mailu 1, chyba 1"_s);
        QCOMPARE(steps, (QList<int>{13, 23, 33}));
        QCOMPARE(first.errors.size(), 1);
        QVERIFY2(first.errors[0].startsWith(
                     u"Gama a.s.: Faktura 250100006: Chybí repo sazba ČNB platná k 1.1.2021"_s),
                 qPrintable(first.errors[0]));
        r.reload();
        const Reminders::Summary second = r.sendAll(1);
        QCOMPARE(second.text(), u"odesláno 0, bez e-mailu 1, chyba 1, již upomenuto dříve 1"_s);
        QCOMPARE(f.sent.size(), 1);
        QCOMPARE(f.rows(u"upominky"_s), 1);
    }

    // Without the firm's details no reminder is made: said before anything is written.
    void refusedWithoutFirm() {
        Fixture f;
        IniFile ini(f.t.file(u"dorva.ini"_s));
        ini.writeString(u"Firma"_s, u"ICO"_s, QString());
        QVERIFY(ini.save());
        Reminders r(f.t.session, f.sender());
        r.reload();
        WriteKey key;
        try {
            r.send(kAlfa, 1, Reminders::Way::Pdf, key);
            QFAIL("sent without the firm's IČO");
        } catch (const Refusal& e) {
            QVERIFY2(e.text().contains(u"IČO"_s), qPrintable(e.text()));
        }
        QCOMPARE(f.rows(u"upominky"_s), 0);
        QVERIFY(f.t.processes.runs.isEmpty());
    }

    // Without a mail server the batch says so once and sends nothing.
    void batchWithoutServerRefused() {
        Fixture f;
        IniFile mail(f.t.file(u"email.ini"_s));
        mail.writeString(u"email"_s, u"smtp"_s, QString());
        QVERIFY(mail.save());
        qunsetenv("DORVA_EMAIL_SMTP");
        Reminders r(f.t.session, f.sender());
        r.reload();
        QVERIFY_THROWS_EXCEPTION(Refusal, r.sendAll(1));
        QCOMPARE(f.rows(u"upominky"_s), 0);
    }

private:
    QTemporaryDir messages_;
};

QTEST_GUILESS_MAIN(TstReminders)
#include "tst_reminders.moc"
