#pragma once
#include "invoicing/BankAccountsEditor.h"

#include <QDialog>

#include <functional>

class QPushButton;
class QTableWidget;
struct Session;

// "Baknovní účty, měna, kurz": the firm's bank account and rate per currency (faktbu) in a grid.
// Created for one opening and shown modally. A thin shell over BankAccountsEditor: every event
// copies the grid into the editor, runs one editor method in guarded(), and shows the editor's
// rows again. "Uložit" closes the window once the rows are stored; closing it otherwise stores
// nothing.
class TFucty : public QDialog {
    Q_OBJECT
public:
    TFucty(Session& session, BankAccountsEditor& editor, QWidget* parent = nullptr);

    // Shows the stored rows (on every showing).
    void FormShow();
    // Esc or the close box: with rows changed and not stored, only after "Zahodit rozepsané
    // změny?" is answered Yes.
    void reject() override;

    QTableWidget* DBGrid1 = nullptr;
    QPushButton* Button1 = nullptr; // "Uložit"
    QPushButton* Button2 = nullptr; // "kurz ČNB"

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // One event: the grid into the editor, the action in guarded(), the editor's rows shown.
    void act(const std::function<void()>& action);
    void toEditor();
    void fromEditor();

    Session& session_;
    BankAccountsEditor& editor_;
};
