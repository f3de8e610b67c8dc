#include "common/CzechPlural.h"

#include <QLocale>

QString czechPlural(qint64 n, const CzechForms& forms) {
    const qint64 a = n < 0 ? -n : n;
    const char* form = a == 1 ? forms.one : (a >= 2 && a <= 4 ? forms.few : forms.many);
    return QString::fromUtf8(form);
}

QString czechCount(qint64 n, const CzechForms& forms) {
    return QLocale(QLocale::Czech, QLocale::CzechRepublic).toString(n) + u' ' + czechPlural(n, forms);
}
