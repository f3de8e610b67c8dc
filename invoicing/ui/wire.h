#pragma once

class OrderListHost;
class QMainWindow;
struct Session;

// "Přijatá faktura" on the current order of the list, with its window created once here, and
// "Kurz, měny" with its window created for each opening, "Tisk fakrury" and "Tisk opravný DD".
void wireInvoicing(QMainWindow& main, Session& session, OrderListHost& list);
