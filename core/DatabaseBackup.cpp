#include "core/DatabaseBackup.h"

#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QTimer>

namespace {

// A value of an option file: quoted, with backslash and quote escaped.
QByteArray optionValue(const QString& text) {
    QByteArray v = text.toUtf8();
    v.replace('\\', "\\\\").replace('"', "\\\"");
    return '"' + v + '"';
}

} // namespace

DatabaseBackup::DatabaseBackup(ConnectionSettings settings, QString programFolder)
    : settings_(std::move(settings)), folder_(std::move(programFolder)) {}

QString DatabaseBackup::fileFor(const QDateTime& at) const {
    QString db = settings_.database;
    for (QChar& c : db)
        if (!c.isLetterOrNumber() && c != u'_' && c != u'-')
            c = u'_';
    return QDir(folder_).filePath(QStringLiteral("zaloha_") + db + u'_' +
                                  at.toString(QStringLiteral("yyyyMMdd_HHmmss")) + QStringLiteral(".sql"));
}

Result<QString> DatabaseBackup::run(const QDateTime& at, const std::function<bool(qint64)>& progress) {
    QString dump = QStandardPaths::findExecutable(QStringLiteral("mariadb-dump"));
    if (dump.isEmpty())
        dump = QStandardPaths::findExecutable(QStringLiteral("mysqldump"));
    if (dump.isEmpty())
        return Result<QString>::fail(
            QStringLiteral("Program mariadb-dump není nainstalován (balíček mariadb-client), "
                           "databázi nelze zálohovat."));
    QTemporaryFile options(QDir::temp().filePath(QStringLiteral("dorva-zaloha-XXXXXX.cnf")));
    if (!options.open())
        return Result<QString>::fail(QStringLiteral("Nelze vytvořit dočasný soubor pro zálohu databáze."));
    options.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    options.write("[client]\npassword=" + optionValue(settings_.password) +
                  "\nuser=" + optionValue(settings_.user) + "\n");
    options.flush();

    const QString file = fileFor(at);
    const QString part = file + QStringLiteral(".part");
    QFile::remove(part);
    QProcess p;
    p.setProgram(dump);
    p.setArguments({QStringLiteral("--defaults-extra-file=") + options.fileName(),
                    QStringLiteral("--host=") + settings_.host,
                    QStringLiteral("--port=") + QString::number(settings_.portNumber()),
                    QStringLiteral("--single-transaction"), QStringLiteral("--routines"),
                    QStringLiteral("--triggers"), QStringLiteral("--default-character-set=utf8mb4"),
                    QStringLiteral("--result-file=") + part, settings_.database});
    p.setProcessChannelMode(QProcess::SeparateChannels);
    QEventLoop loop;
    QTimer tick;
    bool stopped = false;
    QObject::connect(&p, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        if (progress && !progress(QFileInfo(part).size())) {
            stopped = true;
            p.kill();
        }
    });
    tick.start(200);
    p.start();
    if (p.waitForStarted(-1)) {
        if (progress && !progress(0)) {
            stopped = true;
            p.kill();
        }
        if (p.state() != QProcess::NotRunning)
            loop.exec();
    }
    tick.stop();
    p.waitForFinished(-1);
    const QString errors = QString::fromUtf8(p.readAllStandardError()).trimmed();
    if (stopped || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        QFile::remove(part);
        if (stopped)
            return Result<QString>::fail(
                QStringLiteral("Záloha databáze byla přerušena, soubor zálohy nevznikl."));
        return Result<QString>::fail(QStringLiteral("Zálohu databáze se nepodařilo vytvořit:\r") +
                                     (errors.isEmpty() ? p.errorString() : errors));
    }
    QFile::remove(file);
    if (!QFile::rename(part, file)) {
        QFile::remove(part);
        return Result<QString>::fail(QStringLiteral("Soubor zálohy nelze uložit: ") + file);
    }
    return Result<QString>::ok(file);
}
