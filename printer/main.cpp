// fosk: the print program. Runs one report job named by its command switch, or shows the test window.
#include "common/Dialogs.h"
#include "printer/fosk/TForm1.h"
#include "printer/fosk/UnattendedDialogs.h"

#include <QApplication>

#include <memory>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("fosk"));
    const QString unattended = qEnvironmentVariable("FOSK_PREVIEW_TO");
    std::unique_ptr<Dialogs> dialogs;
    if (unattended.isEmpty())
        dialogs = std::make_unique<MessageBoxDialogs>();
    else
        dialogs = std::make_unique<UnattendedDialogs>(unattended);
    TForm1 form(QCoreApplication::arguments(), *dialogs);
    form.show();
    return app.exec();
}
