#pragma once
#include <QDialog>

class QDateEdit;
class QLineEdit;
class QPushButton;
class QTableWidget;
class ReminderStore;
struct Session;

// "Repo sazby ČNB": the history of the two-week repo rate the late-payment interest is taken
// from; a rate is added (or the rate of its date replaced) and deleted by its date.
class TFreposazby : public QDialog {
    Q_OBJECT
public:
    TFreposazby(Session& session, ReminderStore& store, QWidget* parent = nullptr);

    void nacti();        // the table again
    void Button1Click(); // "uložit"
    void Button2Click(); // "smazat" the current row
    void Button4Click(); // "načíst z ČNB"
    // Esc or the close box: with a rate typed and not saved, only after "Zahodit rozepsané
    // změny?" is answered Yes. "zpět" closes at once.
    void reject() override;

    QTableWidget* StringGrid1 = nullptr;
    QDateEdit* DateEdit1 = nullptr; // "platí od"
    QLineEdit* Edit1 = nullptr;     // "sazba %"
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* Button3 = nullptr; // "zpět"
    QPushButton* Button4 = nullptr; // "načíst z ČNB"

private:
    Session& session_;
    ReminderStore& store_;
};
