#include "core/ui/DatabaseService.h"

#include "common/ConnectionSettings.h"
#include "common/Refusal.h"
#include "common/ui/Guard.h"
#include "core/DatabaseBackup.h"
#include "core/SchemaUpgrade.h"
#include "core/Session.h"

#include <QApplication>
#include <QLocale>
#include <QProgressDialog>

namespace {

const QString kCaption = QStringLiteral("Převod databáze");

// The settings of the connection in use (on a cluster: the node it is on).
ConnectionSettings settingsOf(Session& session) {
    QSqlDatabase& c = session.db.connection();
    ConnectionSettings s;
    s.host = c.hostName();
    s.port = QString::number(c.port());
    s.user = c.userName();
    s.password = c.password();
    s.database = c.databaseName();
    s.cisloPC = session.cisloPC;
    return s;
}

} // namespace

bool DatabaseService::backupWithProgress(Session& session, QWidget* parent) {
    QProgressDialog progress(QStringLiteral("Zálohuji databázi…"), QStringLiteral("Přerušit"), 0, 0, parent);
    progress.setWindowTitle(QStringLiteral("Záloha databáze"));
    progress.setAccessibleName(QStringLiteral("Záloha databáze"));
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setMinimumDuration(0);
    progress.show();
    const QLocale czech(QLocale::Czech);
    const Result<QString> written =
        DatabaseBackup(settingsOf(session), session.programFolder)
            .run(session.clock.now(), [&](qint64 bytes) {
                progress.setLabelText(QStringLiteral("Zálohuji databázi… ") +
                                      czech.toString(double(bytes) / 1e6, 'f', 1) + QStringLiteral(" MB"));
                QApplication::processEvents();
                return !progress.wasCanceled();
            });
    progress.close();
    if (!written) {
        session.dialogs.showError(written.error(), QStringLiteral("Záloha databáze"));
        return false;
    }
    session.dialogs.showInfo(QStringLiteral("Databáze byla zálohována do souboru\r") + *written,
                             QStringLiteral("Záloha databáze"));
    return true;
}

bool DatabaseService::upgradeAtStart(Session& session, QWidget* parent) {
    bool goOn = false;
    guarded(session.dialogs, [&] {
        SchemaUpgrade upgrade(session.db);
        const int have = upgrade.databaseVersion();
        const int want = upgrade.programVersion();
        if (have < 0 || have == want) { // a database without the program's tables is left as it is
            goOn = true;
            return;
        }
        if (have > want)
            throw Refusal(SchemaUpgrade::newerDatabaseText(have, want), kCaption);
        if (const int others = upgrade.otherConnections(); others > 0)
            throw Refusal(SchemaUpgrade::othersConnectedText(others), kCaption);
        const int answer = session.dialogs.askWithButtons(
            kCaption,
            SchemaUpgrade::questionText(have, want) + QStringLiteral("\r\rZálohovat databázi před převodem?"),
            MsgType::Confirmation, mbYesNoCancel,
            {QStringLiteral("Zálohovat a převést"), QStringLiteral("Převést bez zálohy"),
             QStringLiteral("Ukončit")});
        if (answer != mrYes && answer != mrNo)
            return;
        if (answer == mrYes && !backupWithProgress(session, parent))
            return;
        upgrade.run();
        session.dialogs.showInfo(SchemaUpgrade::doneText(want), kCaption);
        goOn = true;
    });
    return goOn;
}
