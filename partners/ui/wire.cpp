#include "partners/ui/wire.h"

#include "core/Session.h"
#include "core/ui/MenuActions.h"
#include "core/ui/TFhledat.h"
#include "partners/ui/TFadresar.h"
#include "partners/ui/TFadresarDOPR.h"

#include <QMainWindow>

void wirePartners(QMainWindow& main, Session& session) {
    wireAction(main, QStringLiteral("AdresarPlatce"), session.dialogs,
               [&main, &session] { showPayerBook(&main, session, PayerRequest::Browse); });
    wireAction(main, QStringLiteral("AdresarDopravce"), session.dialogs, [&main, &session] {
        TFhledat hledat(session, &main);
        TFadresarDOPR w(session, hledat, &main);
        w.exec();
    });
}
