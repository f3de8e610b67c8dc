#include "common/ui/FormStorage.h"

#include "common/IniFile.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QSpinBox>

FormStorage::FormStorage(QString section, QWidget* window) : section_(std::move(section)), window_(window) {}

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
            const QDate d = QDate::fromString(v, date->displayFormat());
            if (d.isValid())
                date->setDate(d);
        } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            edit->setText(v);
        }
    }
}

void FormStorage::store(IniFile& ini) const {
    for (const Item& it : items_) {
        const QString key = it.control + u'_' + it.property;
        QWidget* w = window_->findChild<QWidget*>(it.control);
        if (auto* spin = qobject_cast<QSpinBox*>(w))
            ini.writeString(section_, key, QString::number(spin->value()));
        else if (auto* check = qobject_cast<QCheckBox*>(w))
            ini.writeBool(section_, key, check->isChecked());
        else if (auto* date = qobject_cast<QDateEdit*>(w))
            ini.writeString(section_, key, date->text());
        else if (auto* edit = qobject_cast<QLineEdit*>(w))
            ini.writeString(section_, key, edit->text());
    }
}
