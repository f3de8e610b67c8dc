#pragma once

class OrderListHost;
class QMainWindow;
struct Session;

// "Hlavní nabídka" → "Přehled": the overview, created for one modal showing. Its bars open the
// order list of a month, or "Saldo VF" / "Saldo PF" on the invoices of a bar.
void wireOverview(QMainWindow& main, Session& session, OrderListHost& list);
