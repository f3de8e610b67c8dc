#include "core/ui/UpdateProgress.h"

#include <QCoreApplication>
#include <QLocale>
#include <QProgressBar>
#include <QProgressDialog>

#include <limits>

namespace {
// The bar counts KiB, so that an installer of any allowed size fits its int range.
int kib(qint64 bytes) {
    return int(qMin<qint64>(bytes / 1024, std::numeric_limits<int>::max()));
}
QString mib(qint64 bytes) {
    return QLocale(QLocale::Czech).toString(double(bytes) / (1024.0 * 1024.0), 'f', 1);
}
// Events are handled this often while data arrives: enough for drawing and the button.
constexpr qint64 kEventsEveryMs = 40;
} // namespace

UpdateProgress::UpdateProgress(QWidget* parent) : parent_(parent) {}

UpdateProgress::~UpdateProgress() = default;

void UpdateProgress::started(qint64 total) {
    dialog_ = std::make_unique<QProgressDialog>(parent_);
    dialog_->setWindowTitle(QStringLiteral("Kontrola nové verze"));
    dialog_->setLabelText(QStringLiteral("Stahuje se nová verze programu (%1 MiB).").arg(mib(total)));
    dialog_->setCancelButtonText(QStringLiteral("Přerušit"));
    dialog_->setWindowModality(Qt::ApplicationModal);
    dialog_->setAutoClose(false);
    dialog_->setAutoReset(false);
    dialog_->setMinimumDuration(0);
    dialog_->setRange(0, qMax(1, kib(total)));
    dialog_->setValue(0);
    if (auto* bar = dialog_->findChild<QProgressBar*>())
        bar->setAccessibleName(QStringLiteral("Průběh stahování"));
    dialog_->show();
    QCoreApplication::processEvents();
    sinceEvents_.start();
}

bool UpdateProgress::advanced(qint64 received, qint64 total) {
    if (!dialog_)
        return true;
    if (total > 0)
        dialog_->setMaximum(qMax(1, kib(total)));
    dialog_->setValue(qMin(kib(received), dialog_->maximum()));
    if (sinceEvents_.elapsed() >= kEventsEveryMs) {
        QCoreApplication::processEvents();
        sinceEvents_.restart();
    }
    return !dialog_->wasCanceled();
}

void UpdateProgress::finished() {
    dialog_.reset();
}
