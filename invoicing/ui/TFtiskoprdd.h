#pragma once
#include <QDialog>

class QLineEdit;
class QPushButton;
struct Session;

// "tisk opravného DD": the corrective tax document of invoice opcifa with the case reference
// typed in "spisová zn." (kept for the next showing). Created once and shown modally.
class TFtiskoprdd : public QDialog {
    Q_OBJECT
public:
    explicit TFtiskoprdd(Session& session, QWidget* parent = nullptr);

    QString opcifa; // the invoice to print, set by the caller

    void Button1Click(); // "Tisk"

    QLineEdit* Edit1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;

protected:
    // Centred on the screen (not on the main window).
    void showEvent(QShowEvent* e) override;

private:
    Session& session_;
};
