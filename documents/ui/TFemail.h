#pragma once
#include "documents/EmailDispatch.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
struct Session;

// "odeslání e-mailu s fakturou a DL": the invoice of one order to the payer's ticked addresses,
// optionally with a delivery note and the invoice's ISDOC file; over EmailDispatch. Modal, fixed size;
// prepared when shown.
class TFemail : public QDialog {
    Q_OBJECT
public:
    // chooseFile asks for the delivery note's PDF ("" when cancelled).
    TFemail(Session& session, int cfakt, std::function<QString(QWidget*)> chooseFile,
            QWidget* parent = nullptr, EmailDispatch::Sender sender = {});

    EmailDispatch& dispatch() { return dispatch_; }

    // Esc or the close box: with addresses, boxes or the subject changed and the message unsent,
    // only after "Zahodit rozepsané změny?" is answered Yes. "Zpět" closes at once.
    void reject() override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void FormShow();
    void Button1Click();
    void Button2Click();
    void showNote();
    std::array<EmailDispatch::Recipient, 4> shownRecipients(bool trimmed) const;

    Session& session_;
    EmailDispatch dispatch_;
    std::function<QString(QWidget*)> chooseFile_;
    bool shown_ = false;

public:
    // Controls with their designer names.
    QLabel* Label2 = nullptr;
    QLineEdit* Edit[4] = {};
    QCheckBox* CheckBox[4] = {};
    QLabel* Label6 = nullptr;
    QLineEdit* Edit5 = nullptr;
    QLabel* Label7 = nullptr;
    QCheckBox* CheckBox5 = nullptr; // "přiložit ISDOC"
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* Button3 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
};
