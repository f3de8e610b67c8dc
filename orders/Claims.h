#pragma once
#include "common/Db.h"

#include <QString>

#include <functional>

// Claims keep two workstations from editing one document at once: pcpracuje of an order (obj)
// holds the code of the workstation working on it, '' when it is free. Every editing command
// claims first, edits in its working tables (common/WorkingCopy.h), and releases when its window
// closes, in every way it can close.
//
// A refused claim throws Refusal with the Czech text for the standard error box, so a command
// written as
//
//   guarded(session.dialogs, [&] {
//       Claims claims(session.db, session.cisloPC);
//       claims.claimOrder(list.currentCisloc());        // throws Refusal: nothing more happens
//       Claims::Release release(claims);               // releases when this scope ends
//       ... working tables, the editor's exec(), its save ...
//   });
//
// shows the refusal and stops. Orders locked by a transaction still running elsewhere (another
// workstation claiming, writing or releasing them at this moment) are tried again a few times
// and then refused the same way ("... jiné PC ..."). Any other DbError comes through unchanged;
// claims already taken then stay until the next release point (the list's rebuild releases
// everything of this workstation). After any error of a claim the session is as before it: no
// transaction left open, the lock wait timeout unchanged.
class Claims {
public:
    // cisloPC is the checked workstation code of this program.
    Claims(Db& db, QString cisloPC);

    // One order, for "Oprava dokladu", "Kopie dokladu", "Oprava NC, PC" and the list's double
    // click. Reads the order afresh: an invoiced order (cislofakt an invoice number or "N") is
    // claimed with all orders of that invoice (claimInvoice(cislofakt)); otherwise the order is
    // taken by one conditional UPDATE (pcpracuje = '' and not invoiced), so of two workstations
    // claiming at one moment exactly one wins. Refused with "S dokladem pracuje jiné PC - " +
    // the holder's code, also when the holder is this workstation's own code (a claim left by an
    // interrupted run, freed by the next rebuild of the list or by "Odblokování dokladů"); an
    // order that no longer exists is refused with "Doklad <cisloc> již neexistuje.".
    void claimOrder(const QString& cisloc);

    // Every order of one invoice number ("Oprava faktury", or an invoiced order above), through
    // the server routine obj_zamkni. When another workstation holds one of them, this
    // workstation's claims are all released and it is refused with "S dokladem " + that order's
    // number + " pracuje jiné PC - " + its code. Returns the number of orders concerned.
    int claimInvoice(const QString& cfakt);

    // The orders a payer's invoice is generated from ("Generace faktury"): payer pId, payer
    // currency menap, not invoiced, no per-stop prices, through obj_zamknio. Refused like
    // claimInvoice(), or with "není co fakturovat. " when there is no such order. Returns their
    // number (at least 1).
    int claimPayerOrders(const QString& menap, int pId);

    // Frees every order this workstation holds (the release point of the order editor, the
    // invoice window, the invoice generation, a refused invoice-wide claim, the list's rebuild).
    void releaseOrders();
    // Frees every received invoice (pri_fakt) this workstation holds ("Přijatá faktura").
    void releaseReceivedInvoices();
    // "Odblokování dokladů": frees every order of every workstation, without condition.
    // Received invoices are not touched.
    void unlockAll();

    const QString& cisloPC() const { return cisloPC_; }

    // Releases this workstation's orders (and, when asked, its received invoices) when it goes
    // out of scope: the window closed by saving, by "zpět", by its close box or by an error.
    // A failing release is not thrown from here; the claims then stay until the next release
    // point.
    class Release {
    public:
        explicit Release(Claims& claims, bool receivedInvoices = false)
            : claims_(claims), receivedInvoices_(receivedInvoices) {}
        ~Release();
        Release(const Release&) = delete;
        Release& operator=(const Release&) = delete;

    private:
        Claims& claims_;
        bool receivedInvoices_;
    };

private:
    struct RoutineResult {
        QString cisloOBJ;
        QString pc2;
        int pocetOBJ = 0;
    };
    // Reads the three result variables the claim routines leave; refuses as their callers do.
    RoutineResult readRoutineResult();
    void refuseHeld(const RoutineResult& r);
    // One claim routine: call() sets its parameters and calls it; run again when it loses to a
    // concurrent transaction (deadlock, cluster conflict, lock wait timeout), and refused with
    // "jiné PC" when every attempt lost: naming an order of `concerned` (a condition on obj
    // with its binds) that another workstation holds, else that the orders are being locked.
    RoutineResult callRoutine(const std::function<void()>& call, const QString& concerned,
                              const QVariantList& binds);
    // After any error of a claim: the open transaction rolled back and the session's lock wait
    // timeout as it was before the call, so the next claim of this workstation works.
    void resetSession();

    Db& db_;
    QString cisloPC_;
};
