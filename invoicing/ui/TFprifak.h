#pragma once
#include "invoicing/ReceivedInvoice.h"
#include "partners/VatRegisterCheck.h"

#include <QDialog>

class Picker;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class ReceivedInvoiceStore;
struct Session;

// "Přijatá faktura": the carrier's invoice of one order, edited on the working row the command
// prepared. Created once at start and shown modally by edit(); writes through the store only
// with the account confirmed.
class TFprifak : public QDialog {
    Q_OBJECT
public:
    TFprifak(Session& session, Picker& picker, QWidget* parent = nullptr);

    // Shows the window on the store's working row; returns whether the invoice was written.
    bool edit(ReceivedInvoiceStore& store);
    // Loads the working row into the controls (the window's showing).
    void FormShow(ReceivedInvoiceStore& store);

    const ReceivedInvoice& row() const { return row_; }

    void Button16Click();   // "?": choose the carrier
    void DBEdit3Edited();   // D_ADRESA typed: the carrier is detached
    void DBEdit11Exit();    // "základ" left
    void DBEdit17Exit();    // "celkem" left
    void ComboBox1Change(); // VAT choice
    void dueDateChange();   // "přijato" or "dní" changed
    void Button1Click();    // "IBAN"
    void Button3Click();    // "zapsat fakturu"

    // Controls with their designer names.
    QLineEdit* DBEdit1 = nullptr; // RAAL
    QPushButton* Button16 = nullptr;
    QLineEdit* DBEdit2 = nullptr;     // D_id
    QLineEdit* DBEdit3 = nullptr;     // D_ADRESA
    QLineEdit* DBEdit15 = nullptr;    // VS
    QLineEdit* DBEdit9 = nullptr;     // fa vydaná
    QDateEdit* DBDateEdit2 = nullptr; // přijato
    QSpinBox* RxSpinEdit1 = nullptr;  // dní
    QDateEdit* DBDateEdit3 = nullptr; // splatnost
    QLineEdit* DBEdit4 = nullptr;     // PC
    QLineEdit* DBEdit5 = nullptr;     // MENAP
    QLineEdit* DBEdit6 = nullptr;     // KURZP
    QLineEdit* DBEdit7 = nullptr;     // PCCZK
    QLineEdit* DBEdit11 = nullptr;    // NC
    QLineEdit* DBEdit8 = nullptr;     // MENA
    QLineEdit* DBEdit13 = nullptr;    // KURZ
    QComboBox* ComboBox1 = nullptr;   // dph 0 / dph 21
    QLineEdit* DBEdit17 = nullptr;    // NCSD
    QLineEdit* DBEdit10 = nullptr;    // účet
    QPushButton* Button1 = nullptr;   // IBAN
    QLineEdit* DBEdit12 = nullptr;    // IBAN
    QLineEdit* DBEdit16 = nullptr;    // BIC
    QLabel* LabelDph = nullptr;       // the carrier in the VAT register, red with a warning
    QCheckBox* CheckBox1 = nullptr;
    QPushButton* Button3 = nullptr; // zapsat fakturu
    QPushButton* Button4 = nullptr; // zpět

private:
    void showRow();
    void showAmounts();
    // The carrier's line of the VAT register check; ask: the carrier may have changed, look it
    // up (once a day from the register) before the line is made.
    void showVat(bool ask);
    void takeEdits();
    Money amountOf(QLineEdit* edit) const;
    bool vat21() const;

    Session& session_;
    Picker& picker_;
    ReceivedInvoiceStore* store_ = nullptr;
    ReceivedInvoice row_;
    VatVerdict vat_; // the carrier's answer of the VAT register
    bool written_ = false;
};
