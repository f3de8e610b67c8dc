#pragma once
#include <QString>

#include <functional>

class OrderEditor;
class OrderListHost;
struct Session;

// The four commands that open the order editor: claim -> working tables -> editor -> release,
// then the common finish: after a written order the order PDF through the print program
// ("/PDFOBJ", waited for), and the list rebuilt with its cursor on the written order or back on
// the one that was current.
class OrderCommands {
public:
    // Shows the editor modally; its result is the editor's tag afterwards.
    using ShowEditor = std::function<void(OrderEditor& editor)>;

    OrderCommands(Session& session, OrderListHost& list, OrderEditor& editor, ShowEditor show);

    // "Nový doklad" (Ctrl+N).
    void novyDoklad();
    // "Kopie dokladu": a new order starting as a copy of the current one (claimed meanwhile).
    void kopieDokladu();
    // "Oprava dokladu" (also the list's double click).
    void opravaDokladu();
    // "Oprava NC, PC". True when the prices were written: the caller then opens the invoice
    // correction on the list's current row (the corrected order).
    bool opravaNCPC();

    // The key the list was moved to by the last command ("" when it had no current row).
    const QString& lastKey() const { return key_; }

private:
    enum class Kind { Copy, Correction, Prices };
    void editExisting(Kind kind);
    void finish(int tag);

    Session& session_;
    OrderListHost& list_;
    OrderEditor& editor_;
    ShowEditor show_;
    QString key_;
};
