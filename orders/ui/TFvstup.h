#pragma once
#include "orders/OrderEditor.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSqlQueryModel;
class QTableView;
class QWidget;
class StopRows;
class TFnabmail;
struct Session;

// "zadání OBJ": the order editor's window, created once at start and shown again for every order
// command. A thin shell over OrderEditor: every event copies the fields into the editor, runs one
// editor method in guarded(), and shows the editor's state again.
class TFvstup : public QDialog {
    Q_OBJECT
public:
    TFvstup(Session& session, OrderEditor& editor, QWidget* parent = nullptr);
    ~TFvstup() override;

    // Shows the prepared editor state (before exec() or show()).
    void FormShow();
    // Modal; the result is the editor's tag.
    void run();

    void done(int result) override;
    // Esc (or the window's close box): with anything typed, only after "Zahodit rozepsané
    // změny?" is answered Yes.
    void reject() override;

    // Controls with their designer names (data controls named after their column).
    QDateEdit* DATUM = nullptr;
    QLineEdit *CISOBJ = nullptr, *ROK = nullptr;
    QLineEdit *D_RAAL = nullptr, *D_id = nullptr, *D_ADRESA = nullptr, *D_TELEFON = nullptr,
              *D_EMAIL = nullptr;
    QWidget* PanelAdresa = nullptr; // the red marker at 90 characters
    QLineEdit* EditNC = nullptr;
    QComboBox* MENA = nullptr;
    QLineEdit* SPLATNOSTDNI = nullptr;
    QPlainTextEdit* POPIS = nullptr;
    QLineEdit *P_ICO = nullptr, *P_ADRESA = nullptr, *P_TELEFON = nullptr, *P_EMAIL = nullptr,
              *P_OBJED = nullptr;
    QLineEdit* EditPC = nullptr;
    QComboBox* MENAP = nullptr;
    QLineEdit* EditProvize = nullptr;
    QPushButton *ButtonD = nullptr, *ButtonDnovy = nullptr, *ButtonDulozit = nullptr;
    QPushButton *ButtonP = nullptr, *ButtonPnovy = nullptr, *ButtonPopravit = nullptr,
                *ButtonPemail = nullptr;
    QPushButton *ButtonTyp = nullptr, *ButtonTypUlozit = nullptr;
    QPushButton *ButtonZapsat = nullptr, *ButtonOpravitNCPC = nullptr, *ButtonZpet = nullptr,
                *ButtonFaktura = nullptr;
    QCheckBox* CheckBoxNefakturovat = nullptr;
    QLineEdit *N_DATUM = nullptr, *N_DATUM2 = nullptr, *V_DATUM = nullptr, *V_DATUM2 = nullptr;
    QPushButton *ButtonNd2 = nullptr, *ButtonNd2Ulozit = nullptr, *ButtonVd2 = nullptr,
                *ButtonVd2Ulozit = nullptr;
    // The stop panels: grid, "?", memo, "uložit", "vložit - přidat" / "Přepsat", "smazat".
    struct Side {
        QTableView* grid = nullptr;
        QSqlQueryModel* model = nullptr;
        StopRows* rows = nullptr; // the same model
        QPushButton* pick = nullptr;
        QPlainTextEdit* memo = nullptr;
        QPushButton* save = nullptr;
        QPushButton* add = nullptr;
        QPushButton* smazat = nullptr;
    };
    Side nakladka, vykladka;
    QLineEdit* EditPCR = nullptr; // unloading stop price
    QLabel* StatusLine = nullptr; // why "Zapsat" is off

    TFnabmail* nabmail() const { return nabmail_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void buildStops(QWidget* panel, Side& s, StopSide side);
    // One event: fields into the editor, the action in guarded(), the editor's state shown.
    void act(const std::function<void()>& action);
    void toEditor();
    void fromEditor();
    void refreshGrid(StopSide side);
    Side& side(StopSide s) { return s == StopSide::Loading ? nakladka : vykladka; }
    void onFocusChanged(QWidget* old, QWidget* now);
    // "Zpět": leaves without the question.
    void leave();

    Session& session_;
    OrderEditor& editor_;
    TFnabmail* nabmail_ = nullptr;
    bool syncing_ = false;
    bool leaving_ = false;
};
