#pragma once
#include "orders/OrderEditor.h"

#include <functional>

class OrderListHost;
class QMainWindow;
struct Session;

// The order commands of the main window's menu: "Nový doklad" (Ctrl+N), "Kopie dokladu",
// "Oprava dokladu" (also the list's double click) and "Oprava NC, PC", over one order editor
// created here for the whole run. invoiceFromOrder is the editor's "Vytvořit fakturu" (the button
// stays disabled when it is empty); opravaFaktury, when set, follows a written "Oprava NC, PC"
// with the invoice correction. Both come from wireInvoicing().
void wireOrders(QMainWindow& main, Session& session, OrderListHost& list,
                InvoiceFromOrder invoiceFromOrder = {}, std::function<void()> opravaFaktury = {});
