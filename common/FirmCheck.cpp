#include "common/FirmCheck.h"

namespace FirmCheck {

namespace {

QString withoutBlanks(const QString& text) {
    QString s;
    for (QChar c : text)
        if (!c.isSpace())
            s += c;
    return s;
}

bool allDigits(const QString& s) {
    for (QChar c : s)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

} // namespace

Result<QString> ico(const QString& text) {
    const QString s = withoutBlanks(text);
    if (s.size() != 8 || !allDigits(s))
        return Result<QString>::fail(QStringLiteral("IČO musí mít osm číslic."));
    int sum = 0;
    for (int i = 0; i < 7; ++i)
        sum += (s[i].unicode() - u'0') * (8 - i);
    const int check = (11 - sum % 11) % 10;
    if (s[7].unicode() - u'0' != check)
        return Result<QString>::fail(QStringLiteral("IČO %1 nemá správnou kontrolní číslici.").arg(s));
    return Result<QString>::ok(s);
}

Result<QString> dic(const QString& text) {
    const QString s = withoutBlanks(text);
    const QString digits = s.mid(2);
    if (s.left(2).compare(QLatin1String("CZ"), Qt::CaseInsensitive) != 0 || digits.size() < 8 ||
        digits.size() > 10 || !allDigits(digits))
        return Result<QString>::fail(
            QStringLiteral("DIČ musí mít tvar CZ a 8 až 10 číslic (např. CZ12345678)."));
    return Result<QString>::ok(QStringLiteral("CZ") + digits);
}

Result<DorvaIni::FirmDetails> normalised(DorvaIni::FirmDetails f) {
    for (QString* v :
         {&f.name, &f.street, &f.town, &f.ico, &f.dic, &f.registerEntry, &f.phone, &f.email, &f.vatExemption})
        *v = v->trimmed();
    if (!f.ico.isEmpty()) {
        const Result<QString> r = ico(f.ico);
        if (!r)
            return Result<DorvaIni::FirmDetails>::fail(r.error());
        f.ico = r.value();
    }
    if (!f.dic.isEmpty()) {
        const Result<QString> r = dic(f.dic);
        if (!r)
            return Result<DorvaIni::FirmDetails>::fail(r.error());
        f.dic = r.value();
    }
    return Result<DorvaIni::FirmDetails>::ok(f);
}

QString missingForDocument(const DorvaIni::FirmDetails& firm, const QString& document) {
    QString missing;
    if (firm.name.trimmed().isEmpty() && firm.ico.trimmed().isEmpty())
        missing = QStringLiteral("název a IČO dodavatele");
    else if (firm.name.trimmed().isEmpty())
        missing = QStringLiteral("název dodavatele");
    else if (firm.ico.trimmed().isEmpty())
        missing = QStringLiteral("IČO dodavatele");
    else
        return {};
    return document + QStringLiteral(" nelze vytisknout: chybí ") + missing +
           QStringLiteral(
               ". Doplňte je v programu dorva v nabídce Servis → „Nastavení programu“ na kartě „") +
           QLatin1String(kTabName) + QStringLiteral("“.");
}

} // namespace FirmCheck
