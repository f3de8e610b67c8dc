#include "common/ui/FormStorage.h"

#include "common/IniFile.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QSpinBox>

FormStorage::FormStorage(QString section, QWidget* window)
    : QObject(window), section_(std::move(section)), window_(window) {}

void FormStorage::add(const QString& controlName, const QString& property) {
    items_.append({controlName, property});
}

void FormStorage::restore(const IniFile& ini) const {
    for (const Item& it : items_) {
        const QString key = it.control + u'_' + it.property;
        if (!ini.hasKey(section_, key))
            continue;
        const QString v = ini.readString(section_, key);
        QWidget* w = window_->findChild<QWidget*>(it.control);
        bool ok = false;
        if (auto* spin = qobject_cast<QSpinBox*>(w)) {
            const int n = v.toInt(&ok);
            if (ok)
                spin->setValue(n);
        } else if (auto* check = qobject_cast<QCheckBox*>(w)) {
            if (v.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
                check->setChecked(true);
            else if (v.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
                check->setChecked(false);
        } else if (auto* date = qobject_cast<QDateEdit*>(w)) {
            // Dates stored before the edit's format changed ("04.01.2027") read as well.
            QDate d = QDate::fromString(v, date->displayFormat());
            if (!d.isValid())
                d = QDate::fromString(v, QStringLiteral("dd.MM.yyyy"));
            if (d.isValid())
                date->setDate(d);
        } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            edit->setText(v);
        }
    }
}

Result<void> FormStorage::store(IniFile& ini) const {
    Result<void> first = Result<void>::ok();
    for (const Item& it : items_) {
        const QString key = it.control + u'_' + it.property;
        QWidget* w = window_->findChild<QWidget*>(it.control);
        Result<void> r = Result<void>::ok();
        if (auto* spin = qobject_cast<QSpinBox*>(w))
            r = ini.writeString(section_, key, QString::number(spin->value()));
        else if (auto* check = qobject_cast<QCheckBox*>(w))
            r = ini.writeBool(section_, key, check->isChecked());
        else if (auto* date = qobject_cast<QDateEdit*>(w))
            r = ini.writeString(section_, key, date->text());
        else if (auto* edit = qobject_cast<QLineEdit*>(w))
            r = ini.writeString(section_, key, edit->text());
        if (!r && first) {
            const QString name = w ? w->accessibleName() : QString();
            first = Result<void>::fail(
                (name.isEmpty() ? QString() : QStringLiteral("Pole „") + name + QStringLiteral("“: ")) +
                r.error() + QStringLiteral("\rTato hodnota nebyla uložena."));
        }
    }
    return first;
}

bool FormStorage::restorePlacement(const IniFile& ini) const {
    const QString name = window_->objectName();
    const QString state = ini.readString(section_, name + QStringLiteral("_WindowState"));
    const int width = ini.readInteger(section_, name + QStringLiteral("_Width"), 0);
    const int height = ini.readInteger(section_, name + QStringLiteral("_Height"), 0);
    const bool maximized = state.compare(QLatin1String("Maximized"), Qt::CaseInsensitive) == 0;
    const bool normal = state.compare(QLatin1String("Normal"), Qt::CaseInsensitive) == 0;
    const bool sized = width > 0 && height > 0;
    if (!maximized && !(normal && sized))
        return false;
    if (sized) {
        const QRect place(ini.readInteger(section_, name + QStringLiteral("_Left"), 0),
                          ini.readInteger(section_, name + QStringLiteral("_Top"), 0), width, height);
        bool onScreen = false;
        for (const QScreen* screen : QGuiApplication::screens())
            onScreen = onScreen || screen->availableGeometry().intersects(place);
        if (onScreen)
            window_->setGeometry(place);
        else
            window_->resize(place.size());
    }
    window_->setWindowState(maximized ? Qt::WindowMaximized : Qt::WindowNoState);
    return true;
}

void FormStorage::storePlacement(IniFile& ini) const {
    const QString name = window_->objectName();
    const QRect place = window_->normalGeometry();
    if (place.isValid()) {
        ini.writeString(section_, name + QStringLiteral("_Left"), QString::number(place.x()));
        ini.writeString(section_, name + QStringLiteral("_Top"), QString::number(place.y()));
        ini.writeString(section_, name + QStringLiteral("_Width"), QString::number(place.width()));
        ini.writeString(section_, name + QStringLiteral("_Height"), QString::number(place.height()));
    }
    // A window closed while minimised opens as it was before.
    ini.writeString(section_, name + QStringLiteral("_WindowState"),
                    window_->isMaximized() ? QStringLiteral("Maximized") : QStringLiteral("Normal"));
}
