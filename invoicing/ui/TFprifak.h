#pragma once
#include "invoicing/ReceivedInvoiceEditor.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
struct Session;

// "Přijatá faktura": the carrier's invoice of one order, edited on the working row the command
// prepared. Created once and shown modally by run(). A thin shell over ReceivedInvoiceEditor:
// every event copies the fields into the editor, runs one editor method in guarded(), and shows
// the editor's state again.
class TFprifak : public QDialog {
    Q_OBJECT
public:
    TFprifak(Session& session, ReceivedInvoiceEditor& editor, QWidget* parent = nullptr);

    // Shows the window on the store's working row; returns whether the invoice was written.
    bool run();
    // Shows the prepared row (before exec() or show()).
    void FormShow();

    void done(int result) override;
    // Esc or the close box: with anything typed and not written, only after "Zahodit rozepsané
    // změny?" is answered Yes. "zpět" closes at once.
    void reject() override;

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
    void build();
    void connectEvents();
    // One event: fields into the editor, the action in guarded(), the editor's state shown.
    void act(const std::function<void()>& action);
    void toEditor();
    void fromEditor();

    Session& session_;
    ReceivedInvoiceEditor& editor_;
    bool syncing_ = false;
};
