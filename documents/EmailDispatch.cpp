#include "documents/EmailDispatch.h"

#include "common/Cp1250.h"
#include "common/CzechFormat.h"
#include "common/Db.h"
#include "common/DorvaIni.h"
#include "common/FileUtil.h"
#include "common/IniFile.h"
#include "common/Refusal.h"
#include "core/EmailFiles.h"
#include "core/Session.h"
#include "documents/IsdocInvoice.h"
#include "documents/StoredDocuments.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QStringDecoder>

namespace {

const QString kSection = QStringLiteral("email");

QString fromEnv(const char* name) {
    return qEnvironmentVariable(name);
}

// Runs the event loop until the time is up, so windows can repaint while waiting. User input is
// held back, so clicks and keys can't start another action in the middle of a send.
void pause(int ms) {
    QDeadlineTimer until(ms);
    while (!until.hasExpired())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
}

// email_txt.ini as it stands: UTF-8 when it is valid UTF-8, else the workstations' Windows-1250.
QString readText(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw Refusal(QStringLiteral("Soubor nelze číst: ") + QDir::toNativeSeparators(path) + u'\n' +
                      f.errorString());
    const QByteArray bytes = f.readAll();
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    // The error flag is known only after decoding, and one bad sequence makes the whole file be
    // read again as Windows-1250. For example, "š" saved there as the single byte 0x9A is not
    // valid UTF-8 on its own.
    if (utf8.hasError())
        text = fromCp1250(bytes);
    return text;
}

} // namespace

EmailSettings EmailSettings::read(const QString& programFolder) {
    const IniFile ini(EmailFiles::settingsPath(programFolder));
    // A key left empty (as a new email.ini has them) takes the deployment's value.
    const auto read = [&](const char* key, const char* env) {
        const QString v = ini.readString(kSection, QLatin1String(key));
        return v.isEmpty() ? fromEnv(env) : v;
    };
    EmailSettings s;
    s.email = read("email", "DORVA_EMAIL_FROM");
    s.jmeno = read("jmeno", "DORVA_EMAIL_NAME");
    s.smtp = read("smtp", "DORVA_EMAIL_SMTP");
    s.heslo = read("heslo", "DORVA_EMAIL_PASSWORD");
    s.port = ini.readInteger(kSection, QStringLiteral("port"), 465);
    s.caBundle = fromEnv("DORVA_EMAIL_CA");
    return s;
}

EmailDispatch::EmailDispatch(Session& session, int cfakt, Sender sender, std::function<void(bool)> busy)
    : session_(session), number_(QString::number(cfakt)), sender_(std::move(sender)), busy_(std::move(busy)) {
    // An empty sender is replaced here, so send() can call sender_ without checking it.
    if (!sender_)
        sender_ = &sendKeepingEventsProcessed;
}

// The path is complete only after prepare() has set favCesta_ with its closing separator. Invoice
// 1234 gives "fa1234.pdf" in that folder.
QString EmailDispatch::invoicePdf() const {
    return favCesta_ + QStringLiteral("fa") + number_ + QStringLiteral(".pdf");
}

QString EmailDispatch::isdocFile() const {
    return favCesta_ + isdocFileName(number_);
}

QString EmailDispatch::deliveryNotePdf() const {
    return dlCesta_ + QStringLiteral("dl") + number_ + QStringLiteral(".pdf");
}

bool EmailDispatch::prepare() {
    std::optional<QByteArray> pdf;
    {
        const BusyScope wait(busy_);
        const IniFile dorva(session_.programFolder + QStringLiteral("dorva.ini"));
        favCesta_ = DorvaIni::withSeparator(DorvaIni::documentFolder(dorva, DorvaIni::Folder::InvoicePdf));
        dlCesta_ =
            DorvaIni::withSeparator(DorvaIni::documentFolder(dorva, DorvaIni::Folder::DeliveryNotePdf));
        pdf = StoredDocuments(session_.db).fetch(StoredDocuments::Invoice, number_);
        if (pdf)
            writeFileWhole(invoicePdf(), *pdf);
    }
    if (!pdf) {
        session_.dialogs.showError(QStringLiteral("PDF faktury vydané nenalezeno"), QStringLiteral("Chyba"));
        return false;
    }
    label_.clear();
    attached_ = false;
    subject_ = QStringLiteral("fa") + number_;
    QDir().mkpath(session_.programFolder + QStringLiteral("emaily"));
    // A fresh install has neither file yet: both are made with their defaults on this first use.
    for (const auto& [made, path] : {std::pair{EmailFiles::ensureSettings(session_.programFolder),
                                               EmailFiles::settingsPath(session_.programFolder)},
                                     std::pair{EmailFiles::ensureText(session_.programFolder),
                                               EmailFiles::textPath(session_.programFolder)}})
        if (!made)
            throw Refusal(QStringLiteral("Soubor nelze vytvořit: ") + QDir::toNativeSeparators(path));
    settings_ = EmailSettings::read(session_.programFolder);
    text_ = readText(EmailFiles::textPath(session_.programFolder));

    QSqlQuery q =
        session_.db.exec(QStringLiteral("SELECT ODB1, EMAIL, EMAIL2, EMAIL3, EMAIL4, PMAIL, PMAIL2, "
                                        "PMAIL3, PMAIL4 FROM fakt WHERE CFAKT = ?"),
                         {number_});
    const bool found = q.next();
    const Columns col(q);
    heading_ = QStringLiteral("odeslání e-mailu pro ") + (found ? col.value("ODB1").toString() : QString());
    canSend_ = found;
    // Each address with its "send here" mark.
    static const char* const addresses[][2] = {
        {"EMAIL", "PMAIL"}, {"EMAIL2", "PMAIL2"}, {"EMAIL3", "PMAIL3"}, {"EMAIL4", "PMAIL4"}};
    for (size_t i = 0; i < 4; ++i) {
        recipients_[i].address = found ? col.value(addresses[i][0]).toString() : QString();
        recipients_[i].ticked = found && col.value(addresses[i][1]).toString() == QLatin1String("A");
    }
    return true;
}

void EmailDispatch::attachDeliveryNote(const QString& chosen) {
    // An empty choice leaves the current attachment state as it was.
    if (chosen.isEmpty())
        return;
    QDir::setCurrent(session_.programFolder);
    // A note left in the folder by an earlier message is no copy of this file: only a copy that
    // succeeded is attached.
    if (!copyFile(chosen, deliveryNotePdf()) || !QFileInfo::exists(deliveryNotePdf()))
        throw Refusal(QStringLiteral("DL soubor PDF neuložen\nNelze pokračovat"));
    // Keeps the chosen file's own name beside the name it is sent under, such as "list.pdf ->
    // dl1234.pdf"; send() copies this label into the log.
    label_ = QFileInfo(chosen).fileName() + QStringLiteral(" -> dl") + number_ + QStringLiteral(".pdf");
    attached_ = true;
    subject_ = QStringLiteral("DL+fa") + number_;
}

void EmailDispatch::removeDeliveryNote() {
    label_.clear();
    attached_ = false;
    subject_ = QStringLiteral("fa") + number_;
    QFile::remove(deliveryNotePdf());
    // Checks for the file rather than the result of remove(), so a note that was never there is
    // fine and only one that could not be deleted throws.
    if (QFileInfo::exists(deliveryNotePdf()))
        throw Refusal(QStringLiteral("Pomocný soubor PDF obsazen\nNelze pokračovat"));
}

bool EmailDispatch::send(const std::array<Recipient, 4>& recipients, const QString& subject,
                         const std::function<void(int)>& progress) {
    // Every address that goes into the envelope and the headers is one plain address.
    for (const Recipient& r : recipients)
        if (r.ticked && !SmtpSender::isPlainAddress(r.address))
            throw Refusal(QStringLiteral("Adresa „") +
                          QString(r.address).replace(u'\r', u' ').replace(u'\n', u' ') +
                          QStringLiteral("“ není jedna platná e-mailová adresa, e-mail se neodesílá."));
    if (!settings_.email.isEmpty() && !SmtpSender::isPlainAddress(settings_.email))
        throw Refusal(QStringLiteral("Adresa odesílatele v email.ini není platná e-mailová adresa."));
    if (settings_.smtp.trimmed().isEmpty())
        throw Refusal(QStringLiteral("V souboru email.ini chybí server odchozí pošty (smtp). Doplňte ho v "
                                     "„Nastavení programu“ tlačítkem „nastavení e-mailu“."));
    if (isdoc_)
        writeIsdocFile(session_, number_, favCesta_);
    const auto step = [&](int n, int ms) {
        if (progress)
            progress(n);
        pause(ms);
    };
    canSend_ = false;
    QStringList log{QStringLiteral("Odeslání e-mailu ") + number_};
    step(1, 200);
    MailMessage m;
    m.subject = subject;
    log << QStringLiteral("na adresy");
    for (const Recipient& r : recipients)
        if (r.ticked) {
            m.to << r.address;
            log << r.address;
        }
    m.fromAddress = settings_.email;
    m.fromName = settings_.jmeno;
    m.attachments << invoicePdf();
    log << QStringLiteral("příloha fa") + number_ + QStringLiteral(".pdf");
    if (attached_) {
        m.attachments << deliveryNotePdf();
        log << QStringLiteral("příloha ") + label_;
    }
    if (isdoc_) {
        m.attachments << isdocFile();
        log << QStringLiteral("příloha ") + isdocFileName(number_);
    }
    m.text = text_;
    step(2, 300);
    const QString error = sender_(settings_.account(), m);
    step(3, 200);
    log << QStringLiteral("odeslán ") + CzechFormat::dateTimeSeconds(session_.clock.now())
        << QString(32, u'-');
    log_ = log.join(u'\n') + u'\n';
    const bool ok = error.isEmpty();
    if (ok) {
        session_.db.exec(
            QStringLiteral("UPDATE fakt SET ODESLANO = NOW(), POZN = CONCAT(IFNULL(POZN, ''), ?) "
                           "WHERE CFAKT = ?"),
            {log_, number_});
    } else {
        qWarning("e-mail of invoice %s not sent: %s", qPrintable(number_), qPrintable(error));
        session_.db.exec(QStringLiteral("UPDATE fakt SET ODESLANO = NULL WHERE CFAKT = ?"), {number_});
        session_.dialogs.showError(QStringLiteral("Email neodeslán !"), QStringLiteral("Chyba"));
    }
    step(4, 300);
    IniFile ini(session_.programFolder + QStringLiteral("email.ini"));
    ini.writeString(kSection, QStringLiteral("posledniDatum"),
                    session_.clock.now().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")));
    if (ini.save())
        QFile::setPermissions(ini.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QDir::setCurrent(session_.programFolder);
    return ok;
}
