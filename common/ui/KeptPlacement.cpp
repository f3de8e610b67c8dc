#include "common/ui/KeptPlacement.h"

#include "common/IniFile.h"
#include "common/ui/FormStorage.h"

#include <QEvent>
#include <QScreen>
#include <QWidget>

QSize fittedToScreen(const QWidget& window, QSize designed) {
    static const QSize frame(16, 48);
    return designed.boundedTo(window.screen()->availableGeometry().size() - frame);
}

KeptPlacement::KeptPlacement(QWidget* window, const QString& section, const QString& iniPath, QSize designed)
    : QObject(window), window_(window), iniPath_(iniPath), storage_(new FormStorage(section, window)) {
    if (!storage_->restorePlacement(IniFile(iniPath_)))
        window->resize(fittedToScreen(*window, designed));
    window->installEventFilter(this);
}

bool KeptPlacement::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_ && event->type() == QEvent::Hide) {
        IniFile ini(iniPath_);
        storage_->storePlacement(ini);
        ini.save(); // a place that cannot be stored is not worth a box
    }
    return QObject::eventFilter(watched, event);
}
