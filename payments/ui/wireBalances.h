#pragma once

class OrderListHost;
class QMainWindow;
struct Session;

// "Banka" → "Saldo VF", "Úhrada z banky", "Zápis úhrady", "Saldo PF": each window created for
// one modal showing and destroyed afterwards.
void wireBalances(QMainWindow& main, Session& session, OrderListHost& list);
