#pragma once
#include <QDialog>

#include <functional>

class InvoiceGeneration;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QWidget;
struct Session;

// "Generace faktury": the working invoice of an InvoiceGeneration checked and edited before it is
// written. Created once at start and shown modally by run(); every event goes to the logic in
// one guard, and the controls are then filled from it again.
class TFgfaktury : public QDialog {
    Q_OBJECT
public:
    // Grid columns: a hidden narrow CISLOC first, then "v", "  Text", CENA, "č. OBJ", OBJEDNAVKA.
    enum Column { CISLOC, V, TEXT, CENA, CISLOZ, OBJEDNAVKA, ColumnCount };

    explicit TFgfaktury(Session& session, QWidget* parent = nullptr);

    // Shows the window modally on the prepared session; the result is generation.result.
    void run(InvoiceGeneration& generation);
    // What showing does (run() calls it; tests call it and show() the window themselves).
    void FormShow(InvoiceGeneration& generation);

    void Button16Click(); // "?"
    void ComboBox1Change();
    void DBDateEdit2Change();
    void RxSpinEdit1Change();
    void DBGrid1CellChanged(int row, int column);
    void DBGrid1CellClick(int row, int column);
    void Button1Click(); // "uložit změny"
    void Button2Click(); // "smazat řádek" / "smazat vybrané řádky"
    void CheckBox1Click();
    void Button5Click();  // "ponechat vybrané obj"
    void Button3Click();  // "vytvořit fakturu" / "opravit fakturu"
    void Button13Click(); // "ČNB"

    // Controls with their designer names.
    QLineEdit* DBEdit1 = nullptr; // ICO
    QLineEdit* DBEdit2 = nullptr; // DICO
    QPushButton* Button16 = nullptr;
    QLineEdit* DBEdit3 = nullptr;     // ODB1
    QLineEdit* DBEdit4 = nullptr;     // ODB2
    QLineEdit* DBEdit5 = nullptr;     // ODB3
    QLineEdit* DBEdit6 = nullptr;     // ODBPSC
    QLineEdit* DBEdit7 = nullptr;     // ODB4
    QLineEdit* DBEdit15 = nullptr;    // OBJED
    QLineEdit* DBEdit9 = nullptr;     // EMAIL
    QDateEdit* DBDateEdit1 = nullptr; // PLNENI
    QDateEdit* DBDateEdit2 = nullptr; // VYSTAVENI
    QSpinBox* RxSpinEdit1 = nullptr;  // dní
    QDateEdit* DBDateEdit3 = nullptr; // SPLATNOST
    QLineEdit* DBEdit11 = nullptr;    // SUMA_FA
    QLineEdit* DBEdit8 = nullptr;     // MENA
    QLineEdit* DBEdit13 = nullptr;    // KURZ
    QPushButton* Button13 = nullptr;  // ČNB
    QComboBox* ComboBox1 = nullptr;
    QLineEdit* DBEdit10 = nullptr; // UCET
    QLineEdit* DBEdit12 = nullptr; // IBAN
    QWidget* Panel1 = nullptr;     // the lines panel
    QTableWidget* DBGrid1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QPushButton* Button5 = nullptr;
    QPushButton* Button3 = nullptr;
    QPushButton* Button4 = nullptr;

    void done(int result) override;
    // Esc or the close box: with anything typed, marked or deleted and not written, only after
    // "Zahodit rozepsané změny?" is answered Yes. "zpět" closes at once.
    void reject() override;

private:
    void build(); // TFgfakturyLayout.cpp
    void connectEvents();
    void act(const std::function<void()>& action);
    void toLogic();
    void fromLogic();
    void fillGrid();

    Session& session_;
    InvoiceGeneration* gen_ = nullptr;
    bool filling_ = false;
};
