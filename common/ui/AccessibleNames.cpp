#include "common/ui/AccessibleNames.h"

#include <QLabel>

namespace {
// A caption as read: "&&" is an ampersand, a single "&" only marks the shortcut letter.
QString withoutMnemonic(const QString& caption) {
    QString out;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == u'&') {
            if (i + 1 < caption.size() && caption[i + 1] == u'&')
                out += caption[++i];
            continue;
        }
        out += caption[i];
    }
    return out;
}
} // namespace

void nameByLabel(QLabel* label, QWidget* field) {
    label->setBuddy(field);
    field->setAccessibleName(withoutMnemonic(label->text()));
}
