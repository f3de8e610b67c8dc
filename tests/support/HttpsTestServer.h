#pragma once

// A local HTTPS server for tests, run from the scripts in tests/support/https:
// certificates made at test time, answers taken from a mapping file that a test may
// rewrite between requests, and a log of the requests received.

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

// Test CA, a server certificate it signed, and a self-signed one nobody trusts.
class TestCertificates {
public:
    bool make() {
        if (!dir_.isValid())
            return false;
        QProcess p;
        p.start(QStringLiteral("/bin/sh"),
                {QStringLiteral(DORVA_SOURCE_DIR "/tests/support/https/make_test_certs.sh"), dir_.path()});
        return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0 &&
               QFile::exists(caFile());
    }
    QString folder() const { return dir_.path(); }
    QString caFile() const { return dir_.filePath(QStringLiteral("ca.pem")); }

private:
    QTemporaryDir dir_;
};

// The environment of a client that must reach the local server directly.
inline QProcessEnvironment environmentWithoutProxy() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name :
         {"https_proxy", "HTTPS_PROXY", "http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("no_proxy"), QStringLiteral("127.0.0.1,localhost"));
    return env;
}

// Removes proxy settings from this process's environment, for in-process clients.
inline void clearProxyEnvironment() {
    for (const char* name :
         {"https_proxy", "HTTPS_PROXY", "http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"})
        qunsetenv(name);
    qputenv("no_proxy", "127.0.0.1,localhost");
}

class HttpsTestServer {
public:
    HttpsTestServer() = default;
    HttpsTestServer(const HttpsTestServer&) = delete;
    HttpsTestServer& operator=(const HttpsTestServer&) = delete;
    ~HttpsTestServer() { stop(); }

    // Starts serving by the mapping file in a folder of its own (see mapFile());
    // trusted = false serves the self-signed certificate, plain = true plain HTTP.
    bool start(const TestCertificates& certs, bool trusted = true, bool plain = false) {
        plain_ = plain;
        if (!dir_.isValid())
            return false;
        writeMap({});
        const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
        if (python.isEmpty())
            return false;
        const QString name = trusted ? QStringLiteral("server") : QStringLiteral("selfsigned");
        const QDir c(certs.folder());
        process_.setProcessChannelMode(QProcess::SeparateChannels);
        QStringList args{QStringLiteral(DORVA_SOURCE_DIR "/tests/support/https/https_server.py"),
                         QStringLiteral("--cert"),
                         c.filePath(name + QStringLiteral(".pem")),
                         QStringLiteral("--key"),
                         c.filePath(name + QStringLiteral(".key")),
                         QStringLiteral("--map"),
                         mapFile(),
                         QStringLiteral("--log"),
                         logFile()};
        if (plain)
            args << QStringLiteral("--plain");
        process_.start(python, args);
        if (!process_.waitForStarted(10000))
            return false;
        while (!process_.canReadLine()) {
            if (!process_.waitForReadyRead(20000))
                return false;
        }
        const QByteArray line = process_.readLine().trimmed();
        if (!line.startsWith("PORT "))
            return false;
        port_ = line.mid(5).toInt();
        return port_ > 0;
    }

    void stop() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }

    int port() const { return port_; }
    QString baseUrl() const {
        return (plain_ ? QStringLiteral("http") : QStringLiteral("https")) +
               QStringLiteral("://127.0.0.1:%1").arg(port_);
    }
    QString mapFile() const { return dir_.filePath(QStringLiteral("map.txt")); }
    QString logFile() const { return dir_.filePath(QStringLiteral("requests.log")); }

    // Replaces the rules ("<status> <path> <file>" lines) and forgets the logged requests.
    void writeMap(const QStringList& rules) {
        QFile m(mapFile());
        if (m.open(QIODevice::WriteOnly | QIODevice::Truncate))
            m.write(rules.join(u'\n').toUtf8() + '\n');
        QFile::remove(logFile());
    }

    // Requests received since the last writeMap(): {"target": ..., "headers": {...}}.
    QList<QJsonObject> requests() const {
        QList<QJsonObject> list;
        QFile f(logFile());
        if (!f.open(QIODevice::ReadOnly))
            return list;
        while (!f.atEnd()) {
            const QByteArray line = f.readLine().trimmed();
            if (!line.isEmpty())
                list << QJsonDocument::fromJson(line).object();
        }
        return list;
    }

private:
    QTemporaryDir dir_;
    QProcess process_;
    int port_ = 0;
    bool plain_ = false;
};
