#pragma once
#include "orders/OrderEditor.h"

#include <functional>

class OrderListHost;
class QMainWindow;
struct Session;

// "Generace faktury" and "Oprava faktury" with the invoice window created once here,
// "Přijatá faktura" on the current order of the list, with its window created once here, and
// "Kurz, měny" with its window created for each opening, "Tisk fakrury" and "Tisk opravný DD".
// Returns what the order commands use of it, handed to wireOrders() by the program.
struct InvoicingLinks {
    // "Vytvořit fakturu" of the order editor through the invoice window.
    InvoiceFromOrder fromOrder;
    // "Oprava faktury" on the current order (after "Oprava NC, PC").
    std::function<void()> opravaFaktury;
};
InvoicingLinks wireInvoicing(QMainWindow& main, Session& session, OrderListHost& list);
