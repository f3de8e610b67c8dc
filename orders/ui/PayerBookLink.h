#pragma once
#include "orders/OrderEditor.h"

class QWidget;
struct Session;

// The order editor's "nový" / "opravit" of the payer: the payer address book shown over the
// editor's window with the matching request; gives the id of the payer it saved, or nothing.
PayerBook payerBookOver(QWidget* parent, Session& session);
