#include "invoicing/InvoicePrinting.h"

#include "common/DorvaIni.h"
#include "common/IniFile.h"
#include "common/Refusal.h"
#include "core/Session.h"
#include "documents/IsdocInvoice.h"

#include <QFile>

QString InvoicePrinting::invoiceOf(const QString& cisloc) {
    const QString cfakt =
        session_.db.scalar(QStringLiteral("SELECT CISLOFAKT FROM obj WHERE CISLOC = ?"), {cisloc})
            .toString()
            .trimmed();
    if (cfakt.isEmpty())
        throw Refusal(QStringLiteral("Tento doklad není vyfakturován. "));
    return cfakt;
}

void InvoicePrinting::print(const QString& cfakt, const QString& caseReference) {
    QFile::remove(session_.programFolder + QStringLiteral("fa.pdf"));
    QStringList args{QStringLiteral("/FAPDF"), cfakt};
    if (!caseReference.isEmpty())
        args << caseReference;
    session_.processes.run(session_.programFolder + QStringLiteral("fosk"), args, false, true);
}

QString InvoicePrinting::writeIsdoc(const QString& cfakt) {
    const IniFile ini(session_.programFolder + QStringLiteral("dorva.ini"));
    if (ini.readString(QStringLiteral("Faktura"), QStringLiteral("ISDOC"), QStringLiteral("A")).trimmed() ==
        QLatin1String("N"))
        return {};
    // Where the print program copies the invoice's PDF: without a configured folder the program
    // folder.
    const QString folder = DorvaIni::withSeparator(
        DorvaIni::documentFolder(ini, DorvaIni::Folder::InvoicePdf, session_.programFolder));
    return writeIsdocFile(session_, cfakt, folder);
}
