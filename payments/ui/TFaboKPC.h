#pragma once
#include "payments/BatchBankFiles.h"

#include <QDialog>

class QLabel;
class QTimer;
struct Session;

// "příprava příkazu": the progress window of BatchBankFiles. Shows "pracuji..." and starts the
// work a moment after it is drawn; closes itself when the files are written, or after telling
// which file could not be written.
class TFaboKPC : public QDialog {
    Q_OBJECT
public:
    explicit TFaboKPC(Session& session, QWidget* parent = nullptr);

    // Shows the window modally and writes the batch's files; true when the bank's file was
    // written.
    bool run(const BatchFileRequest& request);

    // The delay before the work starts (one second; tests shorten it).
    void setStartDelay(int ms);
    // Whether the bank's file was written in the last showing, and its path.
    bool written() const { return written_; }
    const QString& writtenFile() const { return files_.writtenFile(); }

    QLabel* Label1 = nullptr;
    QTimer* Timer1 = nullptr;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void Timer1Timer();

    Session& session_;
    BatchBankFiles files_;
    BatchFileRequest request_;
    bool written_ = false;
};
