#include "documents/IsdocInvoice.h"

#include "common/FileUtil.h"
#include "common/IniFile.h"
#include "core/Session.h"
#include "documents/StoredDocuments.h"

QString isdocFileName(const QString& cfakt) {
    return QStringLiteral("fa") + cfakt + QStringLiteral(".isdoc");
}

QString writeIsdocFile(Session& session, const QString& cfakt, const QString& folder) {
    requireDocumentNumber(cfakt, QStringLiteral("faktury"));
    const DorvaIni::FirmDetails firm =
        DorvaIni::firmDetails(IniFile(session.programFolder + QStringLiteral("dorva.ini")));
    const IsdocInvoiceData inv = IsdocStore(session.db, firm).load(cfakt);
    const QString path = folder + isdocFileName(cfakt);
    writeFileWhole(path, isdocXml(inv, firm));
    return path;
}
