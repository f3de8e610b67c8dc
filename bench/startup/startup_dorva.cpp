// dorva as core/main.cpp builds it, ended at the first paint of its order list with rows: the
// program side of the start-up benchmark. Run from a program folder with a dorva.ini.
#include "common/Clock.h"
#include "common/ConnectionSettings.h"
#include "common/Db.h"
#include "common/IniFile.h"
#include "common/ProgramFolder.h"
#include "common/ui/Guard.h"
#include "common/ui/MessageBoxDialogs.h"
#include "core/Session.h"
#include "core/services/ProcessRunner.h"
#include "core/ui/Unit1.h"
#include "core/ui/jednainstance.h"
#include "core/ui/wire.h"
#include "painted.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTableView>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("dorva"));
    const std::unique_ptr<Dialogs> boxes = makeProgramDialogs();
    Dialogs& dialogs = *boxes;
    const QString exeName = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    if (JednaInstance::anotherRuns(exeName, dialogs))
        return 3;
    const QString folder = programFolder();
    QDir::setCurrent(folder);
    const IniFile ini(folder + QStringLiteral("dorva.ini"));
    const ConnectionSettings settings = ConnectionSettings::fromIni(ini, QStringLiteral("DU"));
    if (!isValidWorkstationCode(settings.cisloPC))
        return 2;

    InstanceServer instance;
    QProcessRunner processes;
    Db db{QSqlDatabase()};
    if (!guarded(dialogs, [&] { db = Db(Db::open(settings, QStringLiteral("dorva"))); }))
        return 1;
    Session session{db, settings.cisloPC, dialogs, processes, systemClock(), folder};
    TForm1 form(session);
    wireCore(form, session, form);
    instance.setWindow(&form);
    new QuitWhenPainted(*form.findChild<QTableView*>(QStringLiteral("DBGrid1")));
    form.show();
    return app.exec();
}
