// dorva: the main program of the forwarding office.
#include "common/Clock.h"
#include "common/ConnectionSettings.h"
#include "common/Db.h"
#include "common/IniFile.h"
#include "common/ProgramFolder.h"
#include "common/ui/CzechQt.h"
#include "common/ui/Guard.h"
#include "common/ui/MessageBoxDialogs.h"
#include "core/Session.h"
#include "core/Startup.h"
#include "core/services/ProcessRunner.h"
#include "core/ui/DatabaseService.h"
#include "core/ui/DeferredIconStyle.h"
#include "core/ui/Unit1.h"
#include "core/ui/jednainstance.h"
#include "core/ui/wire.h"
#include "documents/ui/wire.h"
#include "invoicing/ui/wire.h"
#include "orders/ui/wire.h"
#include "partners/ui/wire.h"
#include "payments/ui/wire.h"
#include "payments/ui/wireBalances.h"
#include "payments/ui/wireOverview.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QStatusBar>

#include <exception>
#include <future>

#ifdef DORVA_STARTUP_PROBE
// The start-up benchmark builds this file as it is and ends the program at the first paint of
// the list (bench/startup/startup_dorva.cpp).
void startupProbe(TForm1& form);
#endif

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("dorva"));
    QApplication::setStyle(new DeferredIconStyle);
    useCzech(app);
    const std::unique_ptr<Dialogs> boxes = makeProgramDialogs();
    Dialogs& dialogs = *boxes;

    // One instance per desktop, found by the file name of this program among the processes. The
    // walk through them runs beside reading the settings and opening the connection; nothing is
    // shown or written before its answer.
    const QString exeName = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    const std::shared_future<qint64> other =
        std::async(std::launch::async, &JednaInstance::findOther, exeName).share();
    const auto anotherRuns = [&other, &dialogs] { return JednaInstance::bringForward(other.get(), dialogs); };

    const QString folder = programFolder();
    QDir::setCurrent(folder);
    const IniFile ini(folder + QStringLiteral("dorva.ini"));
    const ConnectionSettings settings = ConnectionSettings::fromIni(ini, QStringLiteral("DU"));
    // The workstation code names tables in the database: refuse one that cannot be used.
    if (!isValidWorkstationCode(settings.cisloPC)) {
        if (anotherRuns())
            return 0;
        dialogs.showError(invalidWorkstationCodeMessage(settings.cisloPC), QStringLiteral("Spedice"));
        return 2;
    }

    QProcessRunner processes;
    // The program's one connection, opened on a thread while the main window is built (the window
    // uses the database only once shown). A server that cannot be reached is reported with the
    // client's text once it is known that this is the only instance; the main window then opens
    // with an empty list, and the first action that needs the database once the server is back
    // opens the connection.
    std::future<Startup::OpenedConnection> opening =
        Startup::openConnection(settings, QStringLiteral("dorva"), other);
    Db db{QSqlDatabase()};
    Session session{db, settings.cisloPC, dialogs, processes, systemClock(), folder};

    TForm1 form(session);

    // Every subsystem connects its own commands of the main menu, one call each:
    //     wireX(form, session, form);    with #include "X/ui/wire.h"
    // and gets the main window's controls it connects besides the menu from the window.
    wireCore(form, session, form.orderGrid());
    // What one subsystem uses of another is handed over here.
    const InvoicingLinks invoicing = wireInvoicing(form, session, form);
    wireOrders(form, session, form, invoicing.fromOrder, invoicing.opravaFaktury);
    wirePartners(form, session);
    // "/ES" as the first argument opens the payment-order listing's template in the editor.
    wirePayments(form, session, form, QCoreApplication::arguments().value(1) == QLatin1String("/ES"));
    wireBalances(form, session, form);
    wireOverview(form, session, form);
    wireDocuments(form, session, form, form.documentButtons());

    const Startup::OpenedConnection opened = opening.get();
    db.connection() = opened.connection;
    // On a cluster a lost node is left for the next one; the user is told in the status line.
    db.onHostChanged([&form](const QString& host) {
        form.statusBar()->showMessage(QStringLiteral("Připojeno k serveru %1.").arg(host));
    });
    if (anotherRuns())
        return 0;
    if (opened.failure)
        guarded(dialogs, [&] { std::rethrow_exception(opened.failure); });
    // An older database is brought to the program's schema first; a newer one ends the program.
    else if (!DatabaseService::upgradeAtStart(session, &form))
        return 3;
    if (opened.marksReleased)
        form.marksReleasedAtStart();
    if (auto* owned = dynamic_cast<MessageBoxDialogs*>(boxes.get()))
        owned->setOwner(&form);

    // The answer to a second start is given from the list's first paint on; a second start
    // before then waits for this instance to listen.
    std::unique_ptr<InstanceServer> instance;
    form.afterFirstPaint([&instance, &form] {
        // Instances ended by a signal leave their sockets behind.
        JednaInstance::removeStaleSockets();
        instance = std::make_unique<InstanceServer>();
        instance->setWindow(&form);
    });
#ifdef DORVA_STARTUP_PROBE
    startupProbe(form);
#endif
    form.show();
    return app.exec();
}
