/*
 * Wraps the payer address book in a callback that keeps the parent pointer and a session
 * reference, so both must outlive it.
 */
#include "orders/ui/PayerBookLink.h"

#include "partners/ui/TFadresar.h"

PayerBook payerBookOver(QWidget* parent, Session& session) {
    return [parent, &session](PayerBookRequest request, int payerId) {
        return showPayerBook(parent, session,
                             request == PayerBookRequest::Add ? PayerRequest::Add : PayerRequest::Correct,
                             payerId);
    };
}
