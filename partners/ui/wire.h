#pragma once

class QMainWindow;
struct Session;

// "Adresář - plátce" and "Adresář - dopravce" of the main menu: each opens its address book for
// one modal showing.
void wirePartners(QMainWindow& main, Session& session);
