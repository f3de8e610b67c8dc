#pragma once
// Overdue invoices of three payers and a program folder with the real print program, for the
// reminder tests.
#include "TestSession.h"
#include "common/IniFile.h"
#include "core/services/ProcessRunner.h"
#include "documents/SmtpSender.h"
#include "payments/ReminderStore.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <functional>

using namespace Qt::StringLiterals;

namespace reminderfixture {

// Alfa (IČO 11111111, CZK): 250100001 10 000,00 due 31.12.2024 (delay from 1.1.2025: repo 4,00,
// 12 %; 60 days to 1.3.2025: 197,26), 250100002 2 420,00 with 420,00 paid, due 31.1.2025 (12 %,
// 29 days on 2 000,00: 19,07), one paid in full and one not yet due. Beta (EUR, no address):
// 1 000,00 due 30.6.2024 (delay from 1.7.2024: repo 4,75, 12,75 %). Gama: due in 2021, before
// the rate history (delay from 1.6.2021).
inline const char* const kInvoices = R"(
INSERT INTO fakt (CFAKT, ICO, ODB1, ODB3, ODB4, ODBPSC, MENA, ZAOK, UHRADA, VYSTAVENI, SPLATNOST, EMAIL, PMAIL,
                  UCET, IBAN, BANKA) VALUES
 ('250100001', '11111111', 'Alfa Trans s.r.o.', 'Dlouhá 5', 'Brno', '60200', 'CZK', 10000.00, 0, '2024-12-01', '2024-12-31', 'ucetni@alfa.cz', 'A', '2001234567/2010', 'CZ6508000000192000145399', 'Fio'),
 ('250100002', '11111111', 'Alfa Trans s.r.o.', 'Dlouhá 5', 'Brno', '60200', 'CZK', 2420.00, 0, '2025-01-02', '2025-01-31', 'ucetni@alfa.cz', 'A', '2001234567/2010', 'CZ6508000000192000145399', 'Fio'),
 ('250100003', '11111111', 'Alfa Trans s.r.o.', '', '', '', 'CZK', 5000.00, 0, '2024-11-01', '2024-11-30', 'ucetni@alfa.cz', 'A', '', '', ''),
 ('250100004', '11111111', 'Alfa Trans s.r.o.', '', '', '', 'CZK', 800.00, 0, '2025-02-20', '2025-03-10', 'ucetni@alfa.cz', 'A', '', '', ''),
 ('250100005', '22222222', 'Beta Logistik GmbH', '', '', '', 'EUR', 1000.00, 0, '2024-06-01', '2024-06-30', '', 'A', '', '', ''),
 ('250100006', '33333333', 'Gama a.s.', '', '', '', 'CZK', 3000.00, 0, '2021-05-01', '2021-05-31', 'info@gama.cz', 'A', '', '', '');
INSERT INTO saldo_b (VS, DATUM, D, CISDOK) VALUES ('250100002', '2025-02-03', 420.00, '1'), ('250100003', '2024-11-29', 5000.00, '2')
)";

inline const PayerKey kAlfa{u"11111111"_s, u"Alfa Trans s.r.o."_s, u"CZK"_s};

// Runs the print program for real; a document it would open is only recorded.
class FoskRunner : public QProcessRunner {
public:
    bool openDocument(const QString& path) override {
        opened << path;
        return true;
    }
    QStringList opened;
};

struct Fixture {
    Fixture() : t(u"reminders"_s, QDateTime(QDate(2025, 3, 1), QTime(9, 0))) {
        for (const QString& statement : QString::fromUtf8(kInvoices).split(u';'))
            t.db.db().exec(statement);
        QVERIFY(t.db.db().scalar(u"SELECT COUNT(*) FROM fakt"_s).toInt() == 6);
        t.writeIni();
        IniFile ini(t.file(u"dorva.ini"_s));
        ini.writeString(u"Firma"_s, u"Nazev"_s, u"Dorva Spedice s.r.o."_s);
        ini.writeString(u"Firma"_s, u"ICO"_s, u"27654321"_s);
        QVERIFY(ini.save());
        IniFile mail(t.file(u"email.ini"_s));
        mail.writeString(u"email"_s, u"email"_s, u"spedice@dorva.cz"_s);
        mail.writeString(u"email"_s, u"smtp"_s, u"smtp.example.cz"_s);
        QVERIFY(mail.save());
    }
    // The real print program with the templates in the program folder.
    Session withFosk() {
        QDir().mkpath(t.file(u"fr3"_s));
        QFile::copy(QStringLiteral(DORVA_BIN_DIR "/fosk"), t.file(u"fosk"_s));
        QFile::copy(QStringLiteral(DORVA_SOURCE_DIR "/fr3/upom1.html"), t.file(u"fr3/upom1.html"_s));
        return Session{t.session.db, t.session.cisloPC, t.session.dialogs,
                       runner,       t.session.clock,   t.session.programFolder};
    }
    std::function<QString(const SmtpAccount&, const MailMessage&)> sender(const QString& answer = {}) {
        return [this, answer](const SmtpAccount&, const MailMessage& m) {
            sent << m;
            return answer;
        };
    }
    int rows(const QString& table) { return t.db.db().scalar(u"SELECT COUNT(*) FROM "_s + table).toInt(); }

    TestSession t;
    FoskRunner runner;
    QList<MailMessage> sent;
};

} // namespace reminderfixture

using reminderfixture::Fixture;
using reminderfixture::kAlfa;
