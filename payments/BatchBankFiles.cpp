#include "payments/BatchBankFiles.h"

#include "core/Session.h"
#include "payments/BankOrderFiles.h"
#include "payments/SepaOrderFile.h"

#include <QDir>

namespace {
const QString kCaption = QStringLiteral("Příkaz k úhradě");
} // namespace

bool BatchBankFiles::write(const BatchFileRequest& request) {
    writtenFile_.clear();
    SepaOrderFile sepa(session_.db);
    const bool isSepa = sepa.isSepaBatch(request.batch);
    const Result<QString> r = isSepa ? sepa.write(request.batch, request.bankFolder, request.firmName)
                                     : BankOrderFiles(session_.db)
                                           .write(request.batch, session_.programFolder, request.baseName,
                                                  session_.clock.today(), request.firmName);
    if (!r) {
        session_.dialogs.showError(r.error(), kCaption);
        return false;
    }
    writtenFile_ = *r;
    session_.dialogs.showInfo(isSepa
                                  ? QStringLiteral("Soubor SEPA pro banku: ") + QDir::toNativeSeparators(*r)
                                  : QStringLiteral("abo.kpc"),
                              kCaption);
    return true;
}
