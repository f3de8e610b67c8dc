#include "core/ui/wireSettings.h"

#include "common/DorvaIni.h"
#include "common/IniFile.h"
#include "core/Session.h"
#include "core/VersionCheck.h"
#include "core/ui/MenuActions.h"
#include "core/ui/OnFirstUse.h"
#include "core/ui/TFmozno.h"
#include "core/ui/UpdateProgress.h"

#include <QMainWindow>

void wireSettings(QMainWindow& main, Session& session) {
    const auto mozno = onFirstUse<TFmozno>(
        [&] { return new TFmozno(session.dialogs, session.processes, session.programFolder, &main); });
    wireAction(main, QStringLiteral("NastaveniProgramu"), session.dialogs, [mozno] { mozno->exec(); });

    wireAction(main, QStringLiteral("KontrolaVerze"), session.dialogs, [&main, &session] {
        // Read at every check, so that a corrected site or key needs no restart.
        const IniFile ini(session.programFolder + QStringLiteral("dorva.ini"));
        const Result<DorvaIni::UpdateSite> site = DorvaIni::updateSite(ini);
        if (!site) {
            session.dialogs.showError(site.error(), VersionCheckTexts::caption);
            return;
        }
        VersionCheck check(session.programFolder, *site);
        UpdateProgress progress(&main);
        if (kontrolaVerze(check, session.dialogs, session.processes, &progress))
            main.close();
    });
}
