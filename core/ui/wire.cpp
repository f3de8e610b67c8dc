#include "core/ui/wire.h"

#include "core/ServiceCommands.h"
#include "core/Session.h"
#include "core/ui/DatabaseService.h"
#include "core/ui/MenuActions.h"
#include "core/ui/OrderListLayout.h"
#include "core/ui/wireSettings.h"

#include <QMainWindow>
#include <QTableView>

void wireCore(QMainWindow& main, Session& session, QTableView& orderList) {
    wireAction(main, QStringLiteral("OdblokovaniDokladu"), session.dialogs, [&session] {
        const int released = ServiceCommands::releaseAllClaims(session.db);
        session.dialogs.showInfo(ServiceCommands::releasedText(released),
                                 QStringLiteral("Odblokování dokladů"));
    });
    wireAction(main, QStringLiteral("ZalohaDatabaze"), session.dialogs,
               [&main, &session] { DatabaseService::backupWithProgress(session, &main); });
    wireAction(main, QStringLiteral("UlozitSloupce"), session.dialogs,
               [&session, &orderList] { OrderListLayout::save(orderList, session.programFolder); });
    // Ends the program and deletes the saved layouts once the window has closed.
    wireAction(main, QStringLiteral("SmazatSloupce"), session.dialogs, [&main, &session] {
        if (main.close())
            OrderListLayout::removeAll(session.programFolder);
    });
    wireAction(main, QStringLiteral("Opravdu"), session.dialogs, [&main] { main.close(); });
    wireSettings(main, session);
}
