#include "documents/StoredDocuments.h"

#include "common/Db.h"
#include "common/DorvaIni.h"
#include "common/FileUtil.h"
#include "common/IniFile.h"
#include "common/Refusal.h"
#include "core/Session.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSqlQuery>

std::optional<QByteArray> StoredDocuments::fetch(Kind kind, const QString& number) const {
    QSqlQuery q = db_.exec(
        QStringLiteral("SELECT obsah FROM doklady WHERE typ = ? AND cislodokladu = ? ORDER BY id LIMIT 1"),
        {int(kind), number});
    if (!q.next())
        return std::nullopt;
    return q.value(0).toByteArray();
}

void writeFileWhole(const QString& path, const QByteArray& content) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw Refusal(QStringLiteral("Soubor nelze vytvořit: ") + QDir::toNativeSeparators(path) +
                      QStringLiteral("\n") + file.errorString());
    if (file.write(content) != content.size() || !file.commit())
        throw Refusal(QStringLiteral("Soubor nelze zapsat: ") + QDir::toNativeSeparators(path) +
                      QStringLiteral("\n") + file.errorString());
}

DocumentCommands::DocumentCommands(Session& session, std::function<void(bool)> busy)
    : session_(session), busy_(std::move(busy)) {}

QString DocumentCommands::invoiceFolder() const {
    return DorvaIni::withSeparator(DorvaIni::documentFolder(
        IniFile(session_.programFolder + QStringLiteral("dorva.ini")), DorvaIni::Folder::InvoicePdf));
}

QString DocumentCommands::printProgram() const {
    return session_.programFolder + QStringLiteral("fosk.exe");
}

void DocumentCommands::openOrderPdf(const QString& cisloc) {
    const QString path = session_.programFolder + QStringLiteral("obj.pdf");
    {
        const BusyScope wait(busy_);
        const auto pdf = StoredDocuments(session_.db).fetch(StoredDocuments::Order, cisloc);
        if (!pdf)
            throw Refusal(QStringLiteral("PDF OBJ nenalezeno"));
        writeFileWhole(path, *pdf);
    }
    show(path);
}

void DocumentCommands::show(const QString& path) {
    if (session_.processes.openDocument(path))
        return;
    // No viewer on the desktop: the print program's own preview shows the file.
    const BusyScope wait(busy_);
    const ProcessStatus s =
        session_.processes.run(printProgram(), {QStringLiteral("/NAHLED"), path}, false, true);
    if (!s.started)
        throw Refusal(QStringLiteral("Dokument nelze otevřít: ") + QDir::toNativeSeparators(path) +
                      QStringLiteral("\rNení k dispozici prohlížeč PDF ani tiskový program ") +
                      QDir::toNativeSeparators(printProgram()) + u'.');
}

void DocumentCommands::openInvoicePdf(const QString& cislofakt) {
    QString path;
    {
        const BusyScope wait(busy_);
        // An order without invoice has no number: nothing stored under an empty number counts.
        if (cislofakt.isEmpty())
            throw Refusal(QStringLiteral("PDF faktury vydané nenalezeno"));
        // The number comes from the order row; only digits make a file name in the folder.
        requireDocumentNumber(cislofakt, QStringLiteral("faktury"));
        path = invoiceFolder() + QStringLiteral("fa") + cislofakt + QStringLiteral(".pdf");
        const auto pdf = StoredDocuments(session_.db).fetch(StoredDocuments::Invoice, cislofakt);
        if (!pdf)
            throw Refusal(QStringLiteral("PDF faktury vydané nenalezeno"));
        writeFileWhole(path, *pdf);
    }
    show(path);
}

void DocumentCommands::storeDeliveryNote(const QString& cisloc, const std::function<QString()>& chooseFile) {
    const QString aux = session_.programFolder + QStringLiteral("dl.pdf");
    QFile::remove(aux);
    if (QFileInfo::exists(aux))
        throw Refusal(QStringLiteral("Pomocný soubor PDF obsazen\nNelze pokračovat"));
    const QString chosen = chooseFile();
    if (chosen.isEmpty())
        return;
    QDir::setCurrent(session_.programFolder);
    if (!copyFile(chosen, aux))
        throw Refusal(QStringLiteral("Soubor nelze zkopírovat: ") + QDir::toNativeSeparators(chosen));
    {
        const BusyScope wait(busy_);
        session_.processes.run(printProgram(), {QStringLiteral("/PDFDL"), cisloc}, false, true);
    }
    QFile::remove(aux);
}
