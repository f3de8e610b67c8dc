#pragma once

class OrderListHost;
class QMainWindow;
struct Session;

// The order commands of the main window's menu: "Nový doklad" (Ctrl+N), "Kopie dokladu",
// "Oprava dokladu" (also the list's double click) and "Oprava NC, PC", over one order editor
// created here for the whole run.
void wireOrders(QMainWindow& main, Session& session, OrderListHost& list);
