// The e-mail of an invoice against a local SMTP server with implicit TLS and login: what arrives
// (envelope, headers, attachments, text), what fakt and email.ini keep, and the failures.
#include "common/Cp1250.h"
#include "common/IniFile.h"
#include "common/Refusal.h"
#include "core/EmailFiles.h"
#include "documents/EmailDispatch.h"
#include "documents/IsdocInvoice.h"
#include "support/HttpsTestServer.h"
#include "support/TestSession.h"

#include "common/ui/Guard.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSqlQuery>
#include <QtTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

namespace {

const QString kUser = QStringLiteral("faktury@dorva.test");
const QString kPassword = QStringLiteral("Tajné-heslo 42");
const QString kText = QStringLiteral("Dobrý den,\nv příloze zasíláme fakturu.\nS pozdravem Dorva\n");
// Binary content with a NUL and high bytes: the literal's own length, without its terminator.
const char kInvoicePdfBytes[] = "%PDF-1.4 faktura \0\xff\x80 230100223";
const QByteArray kInvoicePdf(kInvoicePdfBytes, sizeof(kInvoicePdfBytes) - 1);

class SmtpsServer {
public:
    ~SmtpsServer() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }
    bool start(const TestCertificates& certs, bool trusted = true) {
        const QString name = trusted ? QStringLiteral("server") : QStringLiteral("selfsigned");
        const QDir c(certs.folder());
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(QStringLiteral("/usr/bin/python3"),
                       {QStringLiteral(DORVA_SOURCE_DIR "/tests/documents/smtps_server.py"),
                        QStringLiteral("--cert"), c.filePath(name + QStringLiteral(".pem")),
                        QStringLiteral("--key"), c.filePath(name + QStringLiteral(".key")),
                        QStringLiteral("--user"), kUser, QStringLiteral("--password"), kPassword,
                        QStringLiteral("--out"), out_.path()});
        if (!process_.waitForStarted(10000))
            return false;
        while (!process_.canReadLine())
            if (!process_.waitForReadyRead(20000))
                return false;
        const QByteArray line = process_.readLine().trimmed();
        port_ = line.startsWith("PORT ") ? line.mid(5).toInt() : 0;
        return port_ > 0;
    }
    int port() const { return port_; }
    QList<QJsonObject> messages() const {
        QList<QJsonObject> list;
        for (int n = 1;; ++n) {
            QFile f(out_.filePath(QString::number(n) + QStringLiteral(".json")));
            if (!f.open(QIODevice::ReadOnly))
                return list;
            list << QJsonDocument::fromJson(f.readAll()).object();
        }
    }

private:
    QProcess process_;
    QTemporaryDir out_;
    int port_ = 0;
};

QStringList strings(const QJsonValue& v) {
    QStringList list;
    for (const QJsonValue& x : v.toArray())
        list << x.toString();
    return list;
}

QByteArray partData(const QJsonObject& part) {
    return QByteArray::fromBase64(part.value(QStringLiteral("data")).toString().toLatin1());
}

// An invoice with four addresses (1 and 3 ticked), its stored PDF, email.ini and the text.
class Fixture {
public:
    explicit Fixture(int port, const QString& caFile) : t(QStringLiteral("email")) {
        qputenv("DORVA_EMAIL_CA", caFile.toLocal8Bit());
        for (const char* folder : {"fav", "dl"})
            QDir().mkpath(t.file(QString::fromLatin1(folder)));
        IniFile dorva(t.file(QStringLiteral("dorva.ini")));
        dorva.writeString(QStringLiteral("Fmozno"), QStringLiteral("DirectoryEdit2_Text"),
                          t.file(QStringLiteral("fav")));
        dorva.writeString(QStringLiteral("Fmozno"), QStringLiteral("DirectoryEdit3_Text"),
                          t.file(QStringLiteral("dl")));
        dorva.save();
        IniFile email(t.file(QStringLiteral("email.ini")));
        email.writeString(QStringLiteral("email"), QStringLiteral("email"), kUser);
        email.writeString(QStringLiteral("email"), QStringLiteral("jmeno"),
                          QStringLiteral("Dorva Spedice – účtárna"));
        email.writeString(QStringLiteral("email"), QStringLiteral("smtp"), QStringLiteral("localhost"));
        email.writeString(QStringLiteral("email"), QStringLiteral("heslo"), kPassword);
        email.writeString(QStringLiteral("email"), QStringLiteral("port"), QString::number(port));
        email.save();
        QFile text(t.file(QStringLiteral("email_txt.ini")));
        text.open(QIODevice::WriteOnly);
        text.write(kText.toUtf8());
        text.close();
        t.db.db().exec(QStringLiteral(
            "INSERT INTO fakt (CFAKT, ODB1, EMAIL, EMAIL2, EMAIL3, EMAIL4, PMAIL, PMAIL2, PMAIL3, PMAIL4, "
            "POZN, VYSTAVENI, SUMA_ZV, SUMA_DPHV, SUMA_FA, ZAOK) "
            "VALUES ('230100223', 'Žďárská logistika a.s.', 'ucetni@zdar.test', 'sklad@zdar.test', "
            "'reditel@zdar.test', 'jiny@zdar.test', 'A', 'N', 'A', 'N', 'poznámka', '2023-03-22', 1000, 210, "
            "1210, 1210)"));
        t.db.db().exec(QStringLiteral("INSERT INTO fakt_rad (CFAKT, CISLOC, TEXT, CENA, DAN, DPH, CELKEM) "
                                      "VALUES ('230100223', '202300860', 'Přeprava', 1000, 21, 210, 1210)"));
        t.db.db().exec(
            QStringLiteral("INSERT INTO doklady (typ, popis, cislodokladu, obsah) VALUES (2, 'FaV', "
                           "'230100223', ?)"),
            {kInvoicePdf});
        note = t.file(QStringLiteral("CMR 860.pdf"));
        QFile n(note);
        n.open(QIODevice::WriteOnly);
        n.write("%PDF-1.4 CMR note \x01\x02");
    }
    QVariant fakt(const char* column) {
        return t.db.db().scalar(QStringLiteral("SELECT ") + QLatin1String(column) +
                                QStringLiteral(" FROM fakt WHERE CFAKT = '230100223'"));
    }

    TestSession t;
    QString note;
};

} // namespace

class TstEmailDispatch : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void sendsToTheTickedAddresses_data();
    void sendsToTheTickedAddresses();
    void failedSendClearsSentKeepsLog_data();
    void failedSendClearsSentKeepsLog();
    void addressThatIsNotOnePlainAddressRefused_data();
    void addressThatIsNotOnePlainAddressRefused();
    void settingsDefaultToTheDeployment();
    void noStoredInvoicePdf();
    void freshInstallMakesBothFiles();
    void isdocThatCannotBeMadeStopsTheSend();
    void isdocOnDatabaseWithoutUuidColumn();
    void sendLeavesTheEventLoopRunning();
    void senderNameArrivesWhole_data();
    void senderNameArrivesWhole();
    void deliveryNoteAttachedAndRemoved();

private:
    TestCertificates certs_;
};

void TstEmailDispatch::initTestCase() {
    clearProxyEnvironment();
    QVERIFY(certs_.make());
}

void TstEmailDispatch::sendsToTheTickedAddresses_data() {
    QTest::addColumn<bool>("withNote");
    QTest::addColumn<bool>("withIsdoc");
    QTest::newRow("invoice only") << false << false;
    QTest::newRow("with the ISDOC file") << false << true;
    QTest::newRow("with the delivery note and the ISDOC file") << true << true;
}

// Two of four addresses ticked, one changed for this message only; sent twice: two log blocks.
void TstEmailDispatch::sendsToTheTickedAddresses() {
    QFETCH(bool, withNote);
    QFETCH(bool, withIsdoc);
    SmtpsServer server;
    QVERIFY(server.start(certs_));
    Fixture f(server.port(), certs_.caFile());
    EmailDispatch d(f.t.session, 230100223);
    QVERIFY(d.prepare());
    QVERIFY(d.canSend());
    QVERIFY(d.isdocAttached());
    d.setIsdocAttached(withIsdoc);
    QCOMPARE(d.heading(), QStringLiteral("odeslání e-mailu pro Žďárská logistika a.s."));
    QCOMPARE(d.subject(), QStringLiteral("fa230100223"));
    auto r = d.recipients();
    QCOMPARE(r[0].address, QStringLiteral("ucetni@zdar.test"));
    QVERIFY(r[0].ticked && !r[1].ticked && r[2].ticked && !r[3].ticked);
    QCOMPARE(QFile(d.invoicePdf()).size(), kInvoicePdf.size());
    if (withNote) {
        d.attachDeliveryNote(f.note);
        QCOMPARE(d.subject(), QStringLiteral("DL+fa230100223"));
        QCOMPARE(d.deliveryNoteLabel(), QStringLiteral("CMR 860.pdf -> dl230100223.pdf"));
    }
    r[2].address = QStringLiteral("jinde@zdar.test");
    QList<int> steps;
    QVERIFY(d.send(r, d.subject(), [&](int s) { steps << s; }));
    QCOMPARE(steps, (QList<int>{1, 2, 3, 4}));
    QVERIFY(f.t.dialogs.calls().isEmpty());

    const QList<QJsonObject> got = server.messages();
    QCOMPARE(got.size(), 1);
    const QJsonObject m = got[0];
    QCOMPARE(m.value(QStringLiteral("login")).toString(), kUser);
    QCOMPARE(m.value(QStringLiteral("from")).toString(), kUser);
    QCOMPARE(strings(m.value(QStringLiteral("to"))),
             (QStringList{QStringLiteral("ucetni@zdar.test"), QStringLiteral("jinde@zdar.test")}));
    QCOMPARE(m.value(QStringLiteral("type")).toString(), QStringLiteral("multipart/mixed"));
    QCOMPARE(m.value(QStringLiteral("subject")).toString(),
             withNote ? QStringLiteral("DL+fa230100223") : QStringLiteral("fa230100223"));
    QCOMPARE(m.value(QStringLiteral("header_from")).toString(),
             QStringLiteral("Dorva Spedice – účtárna <faktury@dorva.test>"));
    QVERIFY(m.value(QStringLiteral("message_id")).toString().endsWith(QStringLiteral("@dorva.test>")));
    QVERIFY(m.value(QStringLiteral("date")).toString() != QLatin1String("None"));
    const QJsonArray parts = m.value(QStringLiteral("parts")).toArray();
    QCOMPARE(parts.size(), 2 + int(withNote) + int(withIsdoc));
    QCOMPARE(parts[0].toObject().value(QStringLiteral("filename")).toString(),
             QStringLiteral("fa230100223.pdf"));
    QCOMPARE(partData(parts[0].toObject()), kInvoicePdf);
    if (withNote) {
        QCOMPARE(parts[1].toObject().value(QStringLiteral("filename")).toString(),
                 QStringLiteral("dl230100223.pdf"));
        QFile n(f.note);
        QVERIFY(n.open(QIODevice::ReadOnly));
        QCOMPARE(partData(parts[1].toObject()), n.readAll());
    }
    QCOMPARE(QFile::exists(d.isdocFile()), withIsdoc);
    if (withIsdoc) {
        const QJsonObject isdoc = parts[parts.size() - 2].toObject();
        QCOMPARE(isdoc.value(QStringLiteral("filename")).toString(), QStringLiteral("fa230100223.isdoc"));
        QCOMPARE(isdoc.value(QStringLiteral("type")).toString(), QStringLiteral("application/xml"));
        QFile file(d.isdocFile());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray xml = file.readAll();
        QVERIFY(xml.contains("<ID>230100223</ID>"));
        QCOMPARE(partData(isdoc), xml);
    }
    const QJsonObject text = parts.last().toObject();
    QCOMPARE(text.value(QStringLiteral("type")).toString(), QStringLiteral("text/plain"));
    QCOMPARE(text.value(QStringLiteral("charset")).toString(), QStringLiteral("utf-8"));
    QCOMPARE(QString::fromUtf8(partData(text)).replace(QStringLiteral("\r\n"), QStringLiteral("\n")), kText);

    QStringList block{QStringLiteral("Odeslání e-mailu 230100223"), QStringLiteral("na adresy"),
                      QStringLiteral("ucetni@zdar.test"), QStringLiteral("jinde@zdar.test"),
                      QStringLiteral("příloha fa230100223.pdf")};
    if (withNote)
        block << QStringLiteral("příloha CMR 860.pdf -> dl230100223.pdf");
    if (withIsdoc)
        block << QStringLiteral("příloha fa230100223.isdoc");
    block << QStringLiteral("odeslán 14.6.2024 10:30:05") << QString(32, u'-');
    const QString log = block.join(u'\n') + u'\n';
    QCOMPARE(f.fakt("POZN").toString(), QStringLiteral("poznámka") + log);
    QVERIFY(!f.fakt("ODESLANO").isNull());
    // The stored addresses and flags stay as they were.
    QCOMPARE(f.fakt("CONCAT(EMAIL3, PMAIL, PMAIL2, PMAIL3, PMAIL4)").toString(),
             QStringLiteral("reditel@zdar.testANAN"));
    const IniFile ini(f.t.file(QStringLiteral("email.ini")));
    QCOMPARE(ini.readString(QStringLiteral("email"), QStringLiteral("posledniDatum")),
             QStringLiteral("14.06.2024 10:30:05"));
    QCOMPARE(QFile::permissions(ini.path()) & (QFileDevice::ReadGroup | QFileDevice::ReadOther |
                                               QFileDevice::WriteGroup | QFileDevice::WriteOther),
             QFileDevice::Permissions());

    // A subject with Czech letters, long enough for two encoded words.
    const QString czech =
        QStringLiteral("Faktura č. 230100223 – Žďárská logistika a.s., přeprava Brno–Žilina");
    QVERIFY(d.send(r, czech));
    QCOMPARE(server.messages().size(), 2);
    QCOMPARE(server.messages()[1].value(QStringLiteral("subject")).toString(), czech);
    QCOMPARE(f.fakt("POZN").toString(), QStringLiteral("poznámka") + log + log);
    QVERIFY(!f.fakt("POZN").toString().contains(kPassword));
}

void TstEmailDispatch::failedSendClearsSentKeepsLog_data() {
    QTest::addColumn<QString>("failure");
    QTest::newRow("login refused") << QStringLiteral("password");
    QTest::newRow("certificate not trusted") << QStringLiteral("certificate");
    QTest::newRow("no box ticked") << QStringLiteral("none");
}

void TstEmailDispatch::failedSendClearsSentKeepsLog() {
    QFETCH(QString, failure);
    SmtpsServer server;
    QVERIFY(server.start(certs_, failure != QLatin1String("certificate")));
    Fixture f(server.port(), certs_.caFile());
    f.t.db.db().exec(
        QStringLiteral("UPDATE fakt SET ODESLANO = '2024-06-01 08:00:00' WHERE CFAKT = '230100223'"));
    if (failure == QLatin1String("password")) {
        IniFile email(f.t.file(QStringLiteral("email.ini")));
        email.writeString(QStringLiteral("email"), QStringLiteral("heslo"), QStringLiteral("špatné"));
        email.save();
    }
    EmailDispatch d(f.t.session, 230100223);
    QVERIFY(d.prepare());
    auto r = d.recipients();
    if (failure == QLatin1String("none"))
        for (auto& x : r)
            x.ticked = false;
    // What the failure writes to the log never holds the password.
    static QStringList logged;
    logged.clear();
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) { logged << m; });
    const bool sent = d.send(r, d.subject());
    qInstallMessageHandler(previous);
    QVERIFY(!sent);
    QVERIFY(!logged.isEmpty());
    for (const QString& m : logged)
        QVERIFY2(!m.contains(kPassword) && !m.contains(QStringLiteral("špatné")), qPrintable(m));
    QCOMPARE(f.t.dialogs.calls().size(), 1);
    QCOMPARE(f.t.dialogs.last().text, QStringLiteral("Email neodeslán !"));
    QVERIFY(f.fakt("ODESLANO").isNull());
    QCOMPARE(f.fakt("POZN").toString(), QStringLiteral("poznámka"));
    QVERIFY(!d.canSend());
    QVERIFY(server.messages().isEmpty());
    QVERIFY(IniFile(f.t.file(QStringLiteral("email.ini")))
                .hasKey(QStringLiteral("email"), QStringLiteral("posledniDatum")));
}

void TstEmailDispatch::addressThatIsNotOnePlainAddressRefused_data() {
    QTest::addColumn<QString>("address");
    QTest::newRow("line break") << QStringLiteral("ucetni@zdar.test\r\nBcc: vsem@spam.test");
    QTest::newRow("second address") << QStringLiteral("ucetni@zdar.test, druhy@zdar.test");
    QTest::newRow("no @") << QStringLiteral("ucetni.zdar.test");
    QTest::newRow("display name") << QStringLiteral("Účetní <ucetni@zdar.test>");
}

void TstEmailDispatch::addressThatIsNotOnePlainAddressRefused() {
    QFETCH(QString, address);
    SmtpsServer server;
    QVERIFY(server.start(certs_));
    Fixture f(server.port(), certs_.caFile());
    EmailDispatch d(f.t.session, 230100223);
    QVERIFY(d.prepare());
    auto r = d.recipients();
    r[2].address = address;
    QVERIFY(!guarded(f.t.dialogs, [&] { d.send(r, d.subject()); }));
    QVERIFY(f.t.dialogs.last().text.contains(QStringLiteral("není jedna platná e-mailová adresa")));
    QVERIFY(!f.t.dialogs.last().text.contains(u'\n'));
    QVERIFY(d.canSend());
    QVERIFY(server.messages().isEmpty());
    QCOMPARE(f.fakt("POZN").toString(), QStringLiteral("poznámka"));
    QVERIFY(!IniFile(f.t.file(QStringLiteral("email.ini")))
                 .hasKey(QStringLiteral("email"), QStringLiteral("posledniDatum")));
}

// The built-in account is the deployment's (its environment), empty where the deployment sets
// nothing; what email.ini holds wins.
void TstEmailDispatch::settingsDefaultToTheDeployment() {
    const QList<std::pair<const char*, QString>> env = {
        {"DORVA_EMAIL_FROM", QStringLiteral("spedice@dorva.test")},
        {"DORVA_EMAIL_NAME", QStringLiteral("Dorva Spedice")},
        {"DORVA_EMAIL_SMTP", QStringLiteral("smtp.dorva.test")},
        {"DORVA_EMAIL_PASSWORD", QStringLiteral("nasazeni")},
        {"DORVA_EMAIL_CA", QStringLiteral("/etc/dorva/ca.pem")}};
    const auto fields = [](const EmailSettings& e) {
        return QStringList{e.email, e.jmeno, e.smtp, e.heslo, e.caBundle, QString::number(e.port)};
    };
    QTemporaryDir folder;
    const QString prog = folder.path() + u'/';
    for (const auto& [name, value] : env)
        qunsetenv(name);
    QCOMPARE(fields(EmailSettings::read(prog)), (QStringList{{}, {}, {}, {}, {}, QStringLiteral("465")}));
    for (const auto& [name, value] : env)
        qputenv(name, value.toUtf8());
    QCOMPARE(fields(EmailSettings::read(prog)),
             (QStringList{QStringLiteral("spedice@dorva.test"), QStringLiteral("Dorva Spedice"),
                          QStringLiteral("smtp.dorva.test"), QStringLiteral("nasazeni"),
                          QStringLiteral("/etc/dorva/ca.pem"), QStringLiteral("465")}));
    IniFile ini(prog + QStringLiteral("email.ini"));
    ini.writeString(QStringLiteral("email"), QStringLiteral("smtp"), QStringLiteral("mail.firma.test"));
    ini.writeString(QStringLiteral("email"), QStringLiteral("heslo"), QStringLiteral("z-ini"));
    ini.writeString(QStringLiteral("email"), QStringLiteral("port"), QStringLiteral("2465"));
    QVERIFY(ini.save());
    const QStringList fromIni = fields(EmailSettings::read(prog));
    for (const auto& [name, value] : env)
        qunsetenv(name);
    QCOMPARE(fromIni, (QStringList{QStringLiteral("spedice@dorva.test"), QStringLiteral("Dorva Spedice"),
                                   QStringLiteral("mail.firma.test"), QStringLiteral("z-ini"),
                                   QStringLiteral("/etc/dorva/ca.pem"), QStringLiteral("2465")}));
}

// A fresh install: email.ini and email_txt.ini are made on first use with their defaults (the
// firm's name and e-mail, the server and password empty and taken from the deployment while so),
// and a send without a server is refused before anything happens.
void TstEmailDispatch::freshInstallMakesBothFiles() {
    Fixture f(465, certs_.caFile());
    QVERIFY(QFile::remove(f.t.file(QStringLiteral("email.ini"))));
    QVERIFY(QFile::remove(f.t.file(QStringLiteral("email_txt.ini"))));
    IniFile dorva(f.t.file(QStringLiteral("dorva.ini")));
    dorva.writeString(QStringLiteral("Firma"), QStringLiteral("Nazev"),
                      QStringLiteral("Spedice Žďár s.r.o."));
    dorva.writeString(QStringLiteral("Firma"), QStringLiteral("Email"), QStringLiteral("faktury@zdar.test"));
    QVERIFY(dorva.save());
    int sends = 0;
    EmailDispatch d(f.t.session, 230100223, [&](const SmtpAccount&, const MailMessage&) {
        ++sends;
        return QString();
    });
    QVERIFY(d.prepare());
    QVERIFY(f.t.dialogs.calls().isEmpty());
    QVERIFY(d.canSend());
    QFile text(f.t.file(QStringLiteral("email_txt.ini")));
    QVERIFY(text.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(text.readAll()),
             EmailFiles::defaultText(QStringLiteral("Spedice Žďár s.r.o.")));
    QVERIFY(EmailFiles::defaultText(QString()).startsWith(QStringLiteral("Dobrý den,")));
    QStringList lines;
    QVERIFY(readCp1250Lines(f.t.file(QStringLiteral("email.ini")), &lines));
    QCOMPARE(lines, (QStringList{QStringLiteral("[email]"), QStringLiteral("email=faktury@zdar.test"),
                                 QStringLiteral("jmeno=Spedice Žďár s.r.o."), QStringLiteral("smtp="),
                                 QStringLiteral("heslo="), QStringLiteral("port=465")}));
    const QFileDevice::Permissions mode = QFile::permissions(f.t.file(QStringLiteral("email.ini")));
    QVERIFY(mode.testFlag(QFileDevice::ReadOwner));
    QVERIFY(!(mode & (QFileDevice::ReadGroup | QFileDevice::ReadOther)));

    qunsetenv("DORVA_EMAIL_SMTP");
    qputenv("DORVA_EMAIL_PASSWORD", "z-prostredi");
    const EmailSettings empty = EmailSettings::read(f.t.session.programFolder);
    QCOMPARE(empty.heslo, QStringLiteral("z-prostredi"));
    qunsetenv("DORVA_EMAIL_PASSWORD");
    std::array<EmailDispatch::Recipient, 4> to{};
    to[0] = {QStringLiteral("ucetni@zdar.test"), true};
    try {
        d.send(to, QStringLiteral("fa230100223"));
        QFAIL("sent without a server");
    } catch (const Refusal& r) {
        QVERIFY(
            r.text().startsWith(QStringLiteral("V souboru email.ini chybí server odchozí pošty (smtp).")));
    }
    QCOMPARE(sends, 0);
    QVERIFY(f.fakt("ODESLANO").isNull());
    QCOMPARE(f.fakt("POZN").toString(), QStringLiteral("poznámka"));
}

void TstEmailDispatch::noStoredInvoicePdf() {
    Fixture f(465, certs_.caFile());
    f.t.db.db().exec(QStringLiteral("DELETE FROM doklady"));
    EmailDispatch d(f.t.session, 230100223);
    QVERIFY(!d.prepare());
    QVERIFY(!d.canSend());
    QCOMPARE(f.t.dialogs.last().text, QStringLiteral("PDF faktury vydané nenalezeno"));
    QVERIFY(QDir(f.t.file(QStringLiteral("fav"))).isEmpty());
}

// With "přiložit ISDOC" an invoice the file cannot describe is refused before anything is sent;
// without the file the same invoice goes out.
void TstEmailDispatch::isdocThatCannotBeMadeStopsTheSend() {
    SmtpsServer server;
    QVERIFY(server.start(certs_));
    Fixture f(server.port(), certs_.caFile());
    f.t.db.db().exec(QStringLiteral("DELETE FROM fakt_rad"));
    EmailDispatch d(f.t.session, 230100223);
    QVERIFY(d.prepare());
    QVERIFY(!guarded(f.t.dialogs, [&] { d.send(d.recipients(), d.subject()); }));
    QCOMPARE(f.t.dialogs.last().text,
             QStringLiteral("Faktura 230100223 nemá žádné řádky, soubor ISDOC nelze vytvořit."));
    QVERIFY(server.messages().isEmpty());
    QVERIFY(d.canSend());
    QCOMPARE(f.fakt("POZN").toString(), QStringLiteral("poznámka"));
    QVERIFY(f.fakt("ODESLANO").isNull());

    d.setIsdocAttached(false);
    QVERIFY(d.send(d.recipients(), d.subject()));
    QCOMPARE(server.messages().size(), 1);
}

// The SMTP conversation runs on another thread: while the server holds the connection, the
// calling thread's timers keep firing (the window paints); here the server lets go only after
// they have.
void TstEmailDispatch::sendLeavesTheEventLoopRunning() {
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    QVERIFY(listener >= 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    QVERIFY(::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0);
    QVERIFY(::listen(listener, 1) == 0);
    QVERIFY(::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len) == 0);
    std::atomic<bool> release{false};
    std::thread server([&] {
        const int c = ::accept(listener, nullptr, nullptr);
        for (int i = 0; i < 1000 && !release; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (c >= 0)
            ::close(c);
    });
    int ticks = 0;
    QTimer timer;
    connect(&timer, &QTimer::timeout, [&] {
        if (++ticks >= 5)
            release = true;
    });
    timer.start(10);
    MailMessage m;
    m.fromAddress = kUser;
    m.to = QStringList{QStringLiteral("ucetni@zdar.test")};
    m.subject = QStringLiteral("fa230100223");
    const QString error = sendKeepingEventsProcessed(
        {QStringLiteral("127.0.0.1"), int(ntohs(addr.sin_port)), kUser, kPassword, QString()}, m);
    server.join();
    ::close(listener);
    QVERIFY(!error.isEmpty());
    QVERIFY2(ticks >= 5, qPrintable(QString::number(ticks)));
}

void TstEmailDispatch::senderNameArrivesWhole_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("comma and dots") << QStringLiteral("Dorva, s.r.o.");
    QTest::newRow("quotes and backslash") << QStringLiteral("Jan \"Honza\" Novak \\ Spedice");
    QTest::newRow("Czech letters and a comma") << QStringLiteral("Dorva Spedice, účtárna");
}

// The sender's display name from email.ini arrives as one name of the one sender.
void TstEmailDispatch::senderNameArrivesWhole() {
    QFETCH(QString, name);
    SmtpsServer server;
    QVERIFY(server.start(certs_));
    Fixture f(server.port(), certs_.caFile());
    IniFile email(f.t.file(QStringLiteral("email.ini")));
    email.writeString(QStringLiteral("email"), QStringLiteral("jmeno"), name);
    QVERIFY(email.save());
    EmailDispatch d(f.t.session, 230100223);
    QVERIFY(d.prepare());
    d.setIsdocAttached(false);
    QVERIFY(d.send(d.recipients(), d.subject()));
    QCOMPARE(server.messages().size(), 1);
    QCOMPARE(strings(server.messages()[0].value(QStringLiteral("from_names"))), QStringList{name});
}

// A database made before fakt.ISDOC_UUID: the e-mail with "přiložit ISDOC" goes out, its file
// carrying the UUID derived from the firm and the invoice number.
void TstEmailDispatch::isdocOnDatabaseWithoutUuidColumn() {
    SmtpsServer server;
    QVERIFY(server.start(certs_));
    Fixture f(server.port(), certs_.caFile());
    f.t.db.db().exec(QStringLiteral("ALTER TABLE fakt DROP COLUMN ISDOC_UUID"));
    f.t.db.db().exec(QStringLiteral("ALTER TABLE fakt_puvodni DROP COLUMN ISDOC_UUID"));
    EmailDispatch d(f.t.session, 230100223);
    QVERIFY(d.prepare());
    QVERIFY(d.isdocAttached());
    QVERIFY(d.send(d.recipients(), d.subject()));
    QVERIFY(f.t.dialogs.calls().isEmpty());
    QCOMPARE(server.messages().size(), 1);
    const QJsonArray parts = server.messages()[0].value(QStringLiteral("parts")).toArray();
    QCOMPARE(parts.size(), 3);
    const QString uuid = isdocUuid(DorvaIni::firmDetails(IniFile(f.t.file(QStringLiteral("dorva.ini")))),
                                   QStringLiteral("230100223"));
    QVERIFY(partData(parts[1].toObject()).contains(QByteArray("<UUID>" + uuid.toLatin1() + "</UUID>")));
    QVERIFY(!f.fakt("ODESLANO").isNull());
}

// Attaching then removing returns the subject; a note that cannot be copied or removed is
// reported.
void TstEmailDispatch::deliveryNoteAttachedAndRemoved() {
    Fixture f(465, certs_.caFile());
    EmailDispatch d(f.t.session, 230100223);
    QVERIFY(d.prepare());
    d.attachDeliveryNote(f.note);
    QVERIFY(d.deliveryNoteAttached());
    QVERIFY(QFile::exists(d.deliveryNotePdf()));
    d.removeDeliveryNote();
    QVERIFY(!d.deliveryNoteAttached());
    QCOMPARE(d.subject(), QStringLiteral("fa230100223"));
    QCOMPARE(d.deliveryNoteLabel(), QString());
    QVERIFY(!QFile::exists(d.deliveryNotePdf()));

    // A note of an earlier message still in the folder: a file that cannot be copied is not
    // attached in its name.
    QVERIFY(QFile::copy(f.note, d.deliveryNotePdf()));
    QVERIFY(!guarded(f.t.dialogs, [&] { d.attachDeliveryNote(f.t.file(QStringLiteral("nic.pdf"))); }));
    QCOMPARE(f.t.dialogs.last().text.split(QRegularExpression(QStringLiteral("[\r\n]+"))),
             (QStringList{QStringLiteral("DL soubor PDF neuložen"), QStringLiteral("Nelze pokračovat")}));
    QVERIFY(!d.deliveryNoteAttached());
    QCOMPARE(d.deliveryNoteLabel(), QString());
    QCOMPARE(d.subject(), QStringLiteral("fa230100223"));

    // "odebrat DL" while the note cannot be deleted (a folder in its place, as a file held open):
    // reported, no longer attached, the file stays.
    d.attachDeliveryNote(f.note);
    QVERIFY(QFile::remove(d.deliveryNotePdf()) && QDir().mkpath(d.deliveryNotePdf() + QStringLiteral("/x")));
    QVERIFY(!guarded(f.t.dialogs, [&] { d.removeDeliveryNote(); }));
    QCOMPARE(f.t.dialogs.last().text.split(QRegularExpression(QStringLiteral("[\r\n]+"))),
             (QStringList{QStringLiteral("Pomocný soubor PDF obsazen"), QStringLiteral("Nelze pokračovat")}));
    QVERIFY(!d.deliveryNoteAttached());
    QCOMPARE(d.subject(), QStringLiteral("fa230100223"));
    QVERIFY(QFileInfo::exists(d.deliveryNotePdf()));
}

QTEST_MAIN(TstEmailDispatch)
#include "tst_emaildispatch.moc"
