// fosk: the print program. Runs one report job named by its command switch, or shows the test window.
#include "common/Clock.h"
#include "common/ui/CzechQt.h"
#include "common/ui/MessageBoxDialogs.h"
#include "printer/ui/TForm1.h"

#include <QApplication>

#include <memory>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("fosk"));
    useCzech(app);
    const QString unattended = qEnvironmentVariable("FOSK_PREVIEW_TO");
    // An unattended run (previews written as files) never waits on a box either.
    const std::unique_ptr<Dialogs> dialogs = makeProgramDialogs(
        unattended.isEmpty() ? QString() : unattended + QStringLiteral("/fosk-messages.txt"));
    const SystemClock clock;
    TForm1 form(QCoreApplication::arguments(), *dialogs, clock);
    form.show();
    return app.exec();
}
