// dorva: the main program of the forwarding office.
#include "common/Clock.h"
#include "common/ConnectionSettings.h"
#include "common/Dialogs.h"
#include "common/IniFile.h"
#include "common/ProgramFolder.h"
#include "common/UnattendedDialogs.h"
#include "core/Unit1.h"
#include "core/jednainstance.h"
#include "core/services/ProcessRunner.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("dorva"));
    const std::unique_ptr<Dialogs> boxes = makeProgramDialogs();
    Dialogs& dialogs = *boxes;

    // One instance per desktop, found by the file name of this program.
    const QString exeName = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    if (JednaInstance::anotherRuns(exeName, dialogs))
        return 0;

    const QString folder = programFolder();
    QDir::setCurrent(folder);
    const IniFile ini(folder + QStringLiteral("dorva.ini"));
    const ConnectionSettings settings = ConnectionSettings::fromIni(ini, QStringLiteral("DU"));
    // The workstation code names tables in the database: refuse one that cannot be used.
    if (!isValidWorkstationCode(settings.cisloPC)) {
        dialogs.showError(invalidWorkstationCodeMessage(settings.cisloPC), QStringLiteral("Spedice"));
        return 2;
    }

    InstanceServer instance;
    QProcessRunner processes;
    TForm1 form(MainContext{dialogs, processes, systemClock(), folder}, settings);
    if (auto* owned = dynamic_cast<MessageBoxDialogs*>(boxes.get()))
        owned->setOwner(&form);
    instance.setWindow(&form);
    form.show();
    return app.exec();
}
