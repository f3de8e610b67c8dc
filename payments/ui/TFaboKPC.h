#pragma once
#include <QDialog>

class QLabel;
class QTimer;
struct Session;

// "příprava příkazu": writes one stored payment-order batch as the bank files (a batch in EUR as
// its SEPA file, pain.001, in place of the ABO files, which carry payments in CZK only). Shows "pracuji..."
// and starts the work a moment after it is drawn; closes itself when the files are written, or
// after telling which file could not be written.
class TFaboKPC : public QDialog {
    Q_OBJECT
public:
    explicit TFaboKPC(Session& session, QWidget* parent = nullptr);

    // Set by the payment-order window before showing.
    int cipri = 0;      // the batch number
    QString kodBa;      // the own bank code
    QString jmSoub;     // the bank file's base name (bank folder, bank code, time)
    QString bankFolder; // where a batch in EUR is written as its SEPA file
    // The firm's name written into the files.
    QString firmName = QStringLiteral("Spedice Halux");

    // The delay before the work starts (one second; tests shorten it).
    void setStartDelay(int ms);
    // Whether the bank's file was written in the last showing, and its path.
    bool written() const { return written_; }
    const QString& writtenFile() const { return writtenFile_; }

    void Timer1Timer();

    QLabel* Label1 = nullptr;
    QTimer* Timer1 = nullptr;

protected:
    void showEvent(QShowEvent* e) override;

private:
    Session& session_;
    bool written_ = false;
    QString writtenFile_;
};
