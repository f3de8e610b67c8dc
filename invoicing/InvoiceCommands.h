#pragma once
#include <QString>

#include <functional>

class InvoiceGeneration;
class OrderListHost;
struct Session;

// The commands that open the invoice window: "Generace faktury" and "Oprava faktury" of the main
// menu and "Vytvořit fakturu" of the order editor. Each prepares the working invoice, shows the
// window and, after a written invoice, has the print program show and export it ("/FAPDF").
class InvoiceCommands {
public:
    // Shows the invoice window modally on the prepared session.
    using ShowWindow = std::function<void(InvoiceGeneration& generation)>;

    InvoiceCommands(Session& session, OrderListHost& list, InvoiceGeneration& generation, ShowWindow show);

    // "Generace faktury": the invoice of the current row's payer in the row's payer currency.
    // Afterwards, in every case, this workstation's claims are released and the list rebuilt on
    // the row that was current.
    void generaceFaktury();
    // "Oprava faktury": the invoice of the current row opened for correction; refused with
    // "Tento doklad není vyfakturován. " for an order without an invoice number.
    void opravaFaktury();
    // "Vytvořit fakturu" of the order editor, on its working header. True when the invoice was
    // written (the editor then closes).
    bool fromOrder();

private:
    Session& session_;
    OrderListHost& list_;
    InvoiceGeneration& generation_;
    ShowWindow show_;
};
