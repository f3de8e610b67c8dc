#pragma once
#include "common/Db.h"
#include "printer/fosk/FoskConfig.h"

#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class Clock;
class Dialogs;
class QLabel;
class QLineEdit;
class QPushButton;
class ReportPresenter;

// The print program's window. Started with a known switch it stays off screen, fills the job's
// fields from the arguments, runs the job as if its button were pressed and closes; otherwise it is
// the test window in which every job can be started by hand.
class TForm1 : public QWidget {
    Q_OBJECT
public:
    // arguments: the program's command line (arguments[0] is the program).
    // clock: today's date for the jobs (output names, printed dates).
    TForm1(const QStringList& arguments, Dialogs& dialogs, const Clock& clock, QWidget* parent = nullptr);
    ~TForm1() override;

    bool designMode() const { return designMode_; }
    bool connected() const { return db_.isOpen(); }
    const FoskConfig& config() const { return config_; }

    QLabel* Label1;
    QPushButton *Button1, *Button2, *Button3, *Button4, *Button5, *Button6, *Button7, *Button8, *Button9;
    QLineEdit *Edit1, *Edit1a, *Edit3, *Edit4, *Edit5, *Edit6, *Edit2, *Edit7, *Edit8, *Edit9, *Edit10;

    // Start-up: configuration, connection, then the switch's job. Runs once, after the first show.
    void FormShow();

    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void Button5Click();
    void Button6Click();
    void Button7Click();
    void Button8Click();
    void Button9Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Runs the job of button 1..9 with its arguments.
    void runButton(int number, const QString& argument2, const QString& argument3 = QString());
    // Runs a job in the guard: database errors and refusals are shown; a refusal (Refusal thrown
    // by the job) ends the program.
    void runJob(const std::function<void()>& job);

    QStringList arguments_;
    Dialogs& dialogs_;
    const Clock& clock_;
    bool designMode_ = false;
    bool started_ = false;
    FoskConfig config_;
    Db db_;
    std::unique_ptr<ReportPresenter> presenter_;
};
