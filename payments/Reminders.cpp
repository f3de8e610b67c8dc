#include "payments/Reminders.h"

#include "common/Cp1250.h"
#include "common/CzechFormat.h"
#include "common/Db.h"
#include "common/DorvaIni.h"
#include "common/FirmCheck.h"
#include "common/IniFile.h"
#include "common/Refusal.h"
#include "common/WriteKey.h"
#include "core/Session.h"
#include "documents/EmailDispatch.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace {

const QString kSection = QStringLiteral("Upominky");

QString firmName(const QString& programFolder) {
    return DorvaIni::firmDetails(IniFile(programFolder + QStringLiteral("dorva.ini"))).name;
}

QString defaultText(int level, const QString& firm) {
    QString text = QStringLiteral("Dobrý den,\r\n\r\n");
    switch (level) {
    case 1:
        text +=
            QStringLiteral("dovolujeme si Vás upozornit, že jsme dosud neobdrželi úhradu faktur uvedených v "
                           "přiložené upomínce. Prosíme o jejich úhradu včetně úroku z prodlení. Pokud jste "
                           "již zaplatili, považujte prosím tuto zprávu za bezpředmětnou.\r\n");
        break;
    case 2:
        text +=
            QStringLiteral("ani po první upomínce jsme neobdrželi úhradu faktur uvedených v přiložené "
                           "upomínce. Žádáme Vás o jejich neprodlenou úhradu včetně úroku z prodlení.\r\n");
        break;
    default:
        text +=
            QStringLiteral("v příloze Vám zasíláme předžalobní výzvu k úhradě dlužných částek. Neuhradíte-li "
                           "je ve lhůtě v ní uvedené, budeme nuceni vymáhat pohledávku soudní cestou.\r\n");
        break;
    }
    text += QStringLiteral("\r\nS pozdravem\r\n");
    if (!firm.isEmpty())
        text += firm + QStringLiteral("\r\n");
    return text;
}

} // namespace

ReminderSettings ReminderSettings::read(const QString& programFolder) {
    const IniFile ini(programFolder + QStringLiteral("dorva.ini"));
    ReminderSettings s;
    s.flatCosts =
        ini.readString(kSection, QStringLiteral("Naklady")).trimmed().toUpper() == QLatin1String("A");
    s.deadlineDays = std::clamp(ini.readInteger(kSection, QStringLiteral("Lhuta"), 10), 1, 90);
    return s;
}

Reminders::Reminders(Session& session, Sender sender)
    : session_(session), sender_(std::move(sender)), store_(session) {
    if (!sender_)
        sender_ = &sendKeepingEventsProcessed;
}

QDate Reminders::today() const {
    return session_.clock.today();
}

void Reminders::reload(const RowCondition& gridFilter) {
    settings_ = ReminderSettings::read(session_.programFolder);
    invoices_ = store_.overdue(today(), gridFilter);
}

std::vector<PayerKey> Reminders::payers() const {
    std::vector<PayerKey> list;
    for (const OverdueInvoice& i : invoices_)
        if (std::find(list.begin(), list.end(), i.payer) == list.end())
            list.push_back(i.payer);
    return list;
}

QString Reminders::levelName(int level) {
    return level >= 3 ? QStringLiteral("Předžalobní výzva")
                      : QString::number(level) + QStringLiteral(". upomínka");
}

QString Reminders::subject(int level, const QString& firmName) {
    return levelName(level) + QStringLiteral(" – neuhrazené faktury") +
           (firmName.isEmpty() ? QString() : QStringLiteral(" – ") + firmName);
}

QString Reminders::mailText(int level) {
    const QString path = session_.programFolder + QStringLiteral("email_upominka%1.txt").arg(level);
    QFile f(path);
    if (!f.exists()) {
        // A fresh install: the text of the level is made on first use, for the user to adapt.
        if (!f.open(QIODevice::WriteOnly) ||
            f.write(defaultText(level, firmName(session_.programFolder)).toUtf8()) < 0)
            throw Refusal(QStringLiteral("Soubor nelze vytvořit: ") + QDir::toNativeSeparators(path));
        f.close();
    }
    if (!f.open(QIODevice::ReadOnly))
        throw Refusal(QStringLiteral("Soubor nelze číst: ") + QDir::toNativeSeparators(path));
    const QByteArray bytes = f.readAll();
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        text = fromCp1250(bytes);
    return text;
}

QString Reminders::makePdf(int reminderId) {
    const QString made = session_.programFolder + QStringLiteral("upom.pdf");
    QFile::remove(made);
    const ProcessStatus s =
        session_.processes.run(session_.programFolder + QStringLiteral("fosk.exe"),
                               {QStringLiteral("/UPOM"), QString::number(reminderId)}, false, true);
    if (!s.started)
        throw Refusal(QStringLiteral("Tiskový program nelze spustit: ") + s.error);
    if (!QFileInfo(made).isFile() || QFileInfo(made).size() == 0)
        throw Refusal(QStringLiteral("PDF upomínky se nepodařilo vytvořit."));
    const QString folder = session_.programFolder + QStringLiteral("upominky/");
    QDir().mkpath(folder);
    const QString kept = folder + QStringLiteral("upom%1.pdf").arg(reminderId);
    QFile::remove(kept);
    if (!QFile::copy(made, kept))
        throw Refusal(QStringLiteral("Soubor nelze zapsat: ") + QDir::toNativeSeparators(kept));
    return kept;
}

EmailSettings Reminders::mailAccount() const {
    const EmailSettings account = EmailSettings::read(session_.programFolder);
    if (account.smtp.trimmed().isEmpty())
        throw Refusal(QStringLiteral("V souboru email.ini chybí server odchozí pošty (smtp). Doplňte ho v "
                                     "„Nastavení programu“ tlačítkem „nastavení e-mailu“."));
    if (!SmtpSender::isPlainAddress(account.email))
        throw Refusal(QStringLiteral("Adresa odesílatele v email.ini není platná e-mailová adresa."));
    return account;
}

void Reminders::requireFirm() const {
    // The reminder names its creditor: without the firm's name and IČO the print program refuses it.
    const QString missing = FirmCheck::missingForDocument(
        DorvaIni::firmDetails(IniFile(session_.programFolder + QStringLiteral("dorva.ini"))),
        QStringLiteral("Upomínku"));
    if (!missing.isEmpty())
        throw Refusal(missing);
}

Reminders::Outcome Reminders::send(const PayerKey& payer, int level, Way way, WriteKey& key) {
    requireFirm();
    Outcome out;
    const bool email = way == Way::Email;
    const EmailSettings account = email ? mailAccount() : EmailSettings();
    bool noAddress = false;
    const std::optional<Reminder> r =
        store_.reserve(payer, level, today(), email ? QStringLiteral("e-mail") : QStringLiteral("PDF"),
                       settings_, email, key, &noAddress);
    if (!r) {
        out.kind = noAddress ? Outcome::Kind::NoAddress : Outcome::Kind::NothingLeft;
        return out;
    }
    out.reminderId = r->id;
    if (r->sent.isValid()) {
        // Written and sent under this key before (a repeat after a broken connection).
        out.kind = Outcome::Kind::Sent;
        return out;
    }
    QString error;
    try {
        out.pdf = makePdf(r->id);
        if (email) {
            MailMessage m;
            m.fromAddress = account.email;
            m.fromName = account.jmeno;
            m.to = r->addresses;
            m.subject = subject(level, firmName(session_.programFolder));
            m.text = mailText(level);
            m.attachments << out.pdf;
            error = sender_(account.account(), m);
        }
    } catch (...) {
        try {
            store_.cancel(r->id);
        } catch (const DbError&) {
        }
        throw;
    }
    if (!error.isEmpty()) {
        qWarning("reminder %d not sent: %s", r->id, qPrintable(error));
        store_.cancel(r->id);
        out.kind = Outcome::Kind::Failed;
        out.message = error;
        return out;
    }
    store_.markSent(r->id);
    out.kind = Outcome::Kind::Sent;
    if (!email)
        session_.processes.openDocument(out.pdf);
    return out;
}

QString Reminders::Summary::text() const {
    QString t = QStringLiteral("odesláno %1, bez e-mailu %2, chyba %3").arg(sent).arg(noAddress).arg(failed);
    if (nothingLeft > 0)
        t += QStringLiteral(", již upomenuto dříve %1").arg(nothingLeft);
    return t;
}

Reminders::Summary Reminders::sendAll(int level, const std::function<void(int, int)>& progress) {
    // The payers with an invoice not yet reminded above this level.
    std::vector<PayerKey> due;
    for (const PayerKey& p : payers())
        if (std::any_of(invoices_.begin(), invoices_.end(),
                        [&](const OverdueInvoice& i) { return i.payer == p && i.lastLevel <= level; }))
            due.push_back(p);
    Summary sum;
    // Without a server or the firm's details nothing can go: said once, before any payer.
    mailAccount();
    requireFirm();
    for (size_t n = 0; n < due.size(); ++n) {
        const PayerKey& p = due[n];
        const QString who = p.name.isEmpty() ? p.ico : p.name;
        try {
            WriteKey key;
            const Outcome o = send(p, level, Way::Email, key);
            switch (o.kind) {
            case Outcome::Kind::Sent:
                ++sum.sent;
                break;
            case Outcome::Kind::NoAddress:
                ++sum.noAddress;
                break;
            case Outcome::Kind::NothingLeft:
                ++sum.nothingLeft;
                break;
            case Outcome::Kind::Failed:
                ++sum.failed;
                sum.errors << who + QStringLiteral(": ") + o.message;
                break;
            }
        } catch (const Refusal& e) {
            ++sum.failed;
            sum.errors << who + QStringLiteral(": ") + e.text();
        } catch (const DbError& e) {
            ++sum.failed;
            sum.errors << who + QStringLiteral(": ") + e.text();
        }
        if (progress)
            progress(int(n) + 1, int(due.size()));
    }
    return sum;
}
