#pragma once
#include "invoicing/BankAccountsStore.h"

#include <QDialog>

class QPushButton;
class QTableWidget;
struct Session;

// "Baknovní účty, měna, kurz": the firm's bank account and rate per currency (faktbu) in a grid.
// Created for one opening and shown modally. "Uložit" stores the whole grid in one transaction
// (refused, with the window left open, when a currency is there twice); closing the window
// otherwise stores nothing. "kurz ČNB" puts today's fixing of the Czech National Bank into the
// EUR row for the user to store.
class TFucty : public QDialog {
    Q_OBJECT
public:
    enum Column { BANKA, UCET, IBAN, BIC, MENA, KURZ, ColumnCount };

    explicit TFucty(Session& session, QWidget* parent = nullptr);

    void FormShow();
    void Button1Click(); // "Uložit"
    void Button2Click(); // "kurz ČNB"
    void insertRow();    // Insert: a new row below the current one
    void deleteRow();    // Ctrl+Delete: the current row removed after a question

    // The grid's rows as they stand.
    QList<BankAccountRow> rows() const;

    QTableWidget* DBGrid1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void addRow(int at, const BankAccountRow& r);

    Session& session_;
    BankAccountsStore store_;
    QList<int> ids_; // faktbu.id of each grid row, 0 for new rows
};
