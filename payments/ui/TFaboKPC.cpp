#include "payments/ui/TFaboKPC.h"

#include "common/ui/Guard.h"
#include "core/Session.h"
#include "payments/BankOrderFiles.h"
#include "payments/SepaOrderFile.h"

#include <QDir>

#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

TFaboKPC::TFaboKPC(Session& session, QWidget* parent) : QDialog(parent), session_(session) {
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

void TFaboKPC::setStartDelay(int ms) {
    Timer1->setInterval(ms);
}

void TFaboKPC::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    written_ = false;
    writtenFile_.clear();
    Timer1->start();
}

void TFaboKPC::Timer1Timer() {
    Timer1->stop();
    guarded(session_.dialogs, [this] {
        SepaOrderFile sepa(session_.db);
        if (sepa.isSepaBatch(cipri)) {
            const Result<QString> r = sepa.write(cipri, bankFolder, firmName);
            if (!r) {
                session_.dialogs.showError(r.error(), QStringLiteral("Příkaz k úhradě"));
                return;
            }
            written_ = true;
            writtenFile_ = *r;
            session_.dialogs.showInfo(QStringLiteral("Soubor SEPA pro banku: ") +
                                          QDir::toNativeSeparators(*r),
                                      QStringLiteral("Příkaz k úhradě"));
            return;
        }
        BankOrderFiles files(session_.db);
        const Result<QString> r =
            files.write(cipri, session_.programFolder, jmSoub, session_.clock.today(), firmName);
        if (!r) {
            session_.dialogs.showError(r.error(), QStringLiteral("Příkaz k úhradě"));
            return;
        }
        written_ = true;
        writtenFile_ = *r;
        session_.dialogs.showInfo(QStringLiteral("abo.kpc"), QStringLiteral("Příkaz k úhradě"));
    });
    // Closed also after a failure, which the user has been told: the batch stays stored and its
    // files can be written again.
    accept();
}
