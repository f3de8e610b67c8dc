#pragma once
#include "orders/OrderEditor.h"

class OrderListHost;
class QMainWindow;
struct Session;

// "Generace faktury" and "Oprava faktury" with the invoice window created once here,
// "Přijatá faktura" on the current order of the list, with its window created once here, and
// "Kurz, měny" with its window created for each opening, "Tisk fakrury" and "Tisk opravný DD".
void wireInvoicing(QMainWindow& main, Session& session, OrderListHost& list);

// "Vytvořit fakturu" of the order editor through the invoice window wired by wireInvoicing();
// empty when it was not wired (the editor's button then stays disabled).
InvoiceFromOrder invoiceFromOrder(QMainWindow& main);
