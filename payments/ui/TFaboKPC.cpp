#include "payments/ui/TFaboKPC.h"

#include "common/ui/Guard.h"
#include "core/Session.h"

#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

TFaboKPC::TFaboKPC(Session& session, QWidget* parent) : QDialog(parent), session_(session), files_(session) {
    setObjectName(QStringLiteral("FaboKPC"));
    setWindowTitle(QStringLiteral("příprava příkazu"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    Label1 = new QLabel(QStringLiteral("pracuji..."), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setMinimumSize(260, 80);
    layout->addWidget(Label1);
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
}

bool TFaboKPC::run(const BatchFileRequest& request) {
    request_ = request;
    exec();
    return written_;
}

void TFaboKPC::setStartDelay(int ms) {
    Timer1->setInterval(ms);
}

void TFaboKPC::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    written_ = false;
    Timer1->start();
}

void TFaboKPC::Timer1Timer() {
    Timer1->stop();
    guarded(session_.dialogs, [this] { written_ = files_.write(request_); });
    // Closed also after a failure, which the user has been told: the batch stays stored and its
    // files can be written again.
    accept();
}
