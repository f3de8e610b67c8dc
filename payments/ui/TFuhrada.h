#pragma once
#include "payments/PaymentEntry.h"

#include <QDialog>

#include <functional>

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;
struct Session;

// "zápis úhrady vydané faktury": the invoice found by its number on leaving "VS" (not towards
// "zpět"; an empty "VS" looks nothing up), the unpaid rest proposed, the payment written to
// saldo_b and named in the status line; the window stays open for the next payment. Enter moves
// on as Tab does.
class TFuhrada : public QDialog {
    Q_OBJECT
public:
    explicit TFuhrada(Session& session, QWidget* parent = nullptr);

    // The caller's preset variable symbol.
    void setVs(const QString& vs);

    void Edit1Exit();    // the look-up when the focus leaves "VS"
    void Button1Click(); // "úhrada"
    void reset();        // every field to its reset value
    // Esc or the close box: with a payment typed and not recorded, only after "Zahodit rozepsané
    // změny?" is answered Yes. "zpět" closes at once.
    void reject() override;
    // Run after every payment written (the caller re-reads what it shows).
    std::function<void()> recorded;

    QLabel* Label1 = nullptr;
    QLineEdit* Edit1 = nullptr; // VS
    QLabel* Label2 = nullptr;
    QLineEdit* Edit2 = nullptr; // odběratel
    QLabel* Label3 = nullptr;
    QLineEdit* Edit3 = nullptr; // číslo účtu
    QLabel* Label4 = nullptr;
    QLineEdit* Edit4 = nullptr; // částka faktury
    QLineEdit* Edit5 = nullptr; // currency
    QLabel* Label5 = nullptr;
    QLineEdit* Edit6 = nullptr; // kurz of the invoice
    QLabel* Label6 = nullptr;
    QLineEdit* Edit7 = nullptr; // již zaplaceno
    QLabel* Label7 = nullptr;
    QLineEdit* Edit8 = nullptr; // úhrada
    QLabel* Label8 = nullptr;
    QLineEdit* Edit9 = nullptr; // kurz of the payment
    QLabel* Label9 = nullptr;
    QDateEdit* DateEdit1 = nullptr;
    QLabel* Label10 = nullptr;
    QLineEdit* Edit10 = nullptr;      // číslo dokladu
    QPushButton* Button1 = nullptr;   // "úhrada"
    QPushButton* Button2 = nullptr;   // "zpět"
    QStatusBar* StatusBar1 = nullptr; // what the last "úhrada" booked

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    PaymentEntry::Fields fields() const;

    Session& session_;
    PaymentEntry entry_;
    bool lookingUp_ = false;
};
