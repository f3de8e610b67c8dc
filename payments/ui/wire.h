#pragma once

class OrderListHost;
class QMainWindow;
struct Session;

// "Banka" → "Příkaz k úhradě": the payment-order window with its bank-file window, both created
// once here and shown modally. designMode: the program was started with "/ES" (the listing's
// template opens in the editor).
void wirePayments(QMainWindow& main, Session& session, OrderListHost& list, bool designMode);
