#pragma once
#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

class Db;
struct Session;

// The PDF documents kept in doklady for every workstation: 1 order, 2 issued invoice,
// 3 delivery note, each under the number of its business document.
class StoredDocuments {
public:
    enum Kind { Order = 1, Invoice = 2, DeliveryNote = 3 };

    explicit StoredDocuments(Db& db) : db_(db) {}
    // The content of the first stored row of this kind and number; nullopt when there is none.
    std::optional<QByteArray> fetch(Kind kind, const QString& number) const;

private:
    Db& db_;
};

// Writes the whole content under a temporary name beside path and renames it over path, so that
// a reader never sees half a file. Throws Refusal with the system's text when that fails.
void writeFileWhole(const QString& path, const QByteArray& content);

// The database-wait cursor for one scope: busy(true) when made, busy(false) when left, also by an
// exception, so a failed step never leaves the wait cursor behind its message box.
class BusyScope {
public:
    explicit BusyScope(const std::function<void(bool)>& busy) : busy_(busy) {
        if (busy_)
            busy_(true);
    }
    ~BusyScope() {
        if (busy_)
            busy_(false);
    }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    const std::function<void(bool)>& busy_;
};

// The document buttons of the main window for one order. Messages go through the session's
// dialogs (refusals are thrown for guarded()); the viewer and the print program through its
// process runner.
class DocumentCommands {
public:
    // busy(true) shows the database-wait cursor, busy(false) the normal one.
    DocumentCommands(Session& session, std::function<void(bool)> busy = {});

    // "OBJ": the stored order PDF written to "obj.pdf" in the program folder and opened (on the
    // desktop, else in the print program's preview: "/NAHLED" and the file).
    void openOrderPdf(const QString& cisloc);
    // "FaV": the stored invoice PDF written to "fa" + number + ".pdf" in the invoice PDF folder
    // and opened.
    void openInvoicePdf(const QString& cislofakt);
    // "CMR, DL": the file that chooseFile returns ("" when cancelled) stored by the print program
    // as the order's delivery note through "dl.pdf".
    void storeDeliveryNote(const QString& cisloc, const std::function<QString()>& chooseFile);

    // The invoice PDF folder of dorva.ini, with a trailing separator.
    QString invoiceFolder() const;
    // The print program in the program folder.
    QString printProgram() const;

private:
    void show(const QString& path);

    Session& session_;
    std::function<void(bool)> busy_;
};
