#pragma once

class OrderListHost;
class QMainWindow;
struct Session;

// "Přijatá faktura" on the current order of the list, with its window created once here.
void wireInvoicing(QMainWindow& main, Session& session, OrderListHost& list);
