#pragma once
#include <QDialog>

#include <functional>

class CorrectiveDocument;
class QLineEdit;
class QPushButton;
struct Session;

// "tisk opravného DD": the corrective tax document of an invoice with the case reference typed
// in "spisová zn.". Created once and shown modally by run(). A thin shell over
// CorrectiveDocument: every event copies the field into it, runs one method in guarded(), and
// shows its state again.
class TFtiskoprdd : public QDialog {
    Q_OBJECT
public:
    TFtiskoprdd(Session& session, CorrectiveDocument& document, QWidget* parent = nullptr);

    // Shows the window for the invoice cfakt.
    void run(const QString& cfakt);
    // However the window closes, the reference typed stays for its next showing: Esc loses none.
    void done(int result) override;

    QLineEdit* Edit1 = nullptr;
    QPushButton* Button1 = nullptr; // "Tisk"
    QPushButton* Button2 = nullptr; // "Zpět"

protected:
    // Centred on the screen (not on the main window).
    void showEvent(QShowEvent* e) override;

private:
    // One event: the field into the document, the action in guarded(), the state shown.
    void act(const std::function<void()>& action);

    Session& session_;
    CorrectiveDocument& document_;
};
