#include "printer/report/ReportFormat.h"

#include <QRegularExpression>

namespace ReportFormat {

namespace {

qint64 pow10(int n) {
    qint64 r = 1;
    while (n-- > 0)
        r *= 10;
    return r;
}

QString grouped(const QString& digits) {
    QString out;
    const int n = int(digits.size());
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += kGroupSeparator;
        out += digits.at(i);
    }
    return out;
}

} // namespace

std::optional<Decimal> Decimal::parse(const QString& text) {
    static const QRegularExpression re(
        QRegularExpression::anchoredPattern(QStringLiteral("\\s*([+-]?)(\\d*)(?:[.,](\\d*))?\\s*")));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    QString whole = m.captured(2);
    QString frac = m.captured(3);
    if (whole.isEmpty() && frac.isEmpty())
        return std::nullopt;
    if (frac.size() > 8)
        frac.truncate(8);
    if (whole.size() + frac.size() > 18)
        return std::nullopt;
    Decimal d;
    d.scale = int(frac.size());
    d.units = (whole.isEmpty() ? 0 : whole.toLongLong()) * pow10(d.scale) +
              (frac.isEmpty() ? 0 : frac.toLongLong());
    if (m.captured(1) == QLatin1String("-"))
        d.units = -d.units;
    return d;
}

std::optional<Decimal> Decimal::fromVariant(const QVariant& value) {
    if (value.isNull() || !value.isValid())
        return std::nullopt;
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return Decimal{value.toLongLong(), 0};
    case QMetaType::Double:
    case QMetaType::Float:
        // Only computed values come as doubles; the database's decimals come as text.
        return parse(QString::number(value.toDouble(), 'f', 4));
    default:
        return parse(value.toString());
    }
}

Decimal Decimal::rescaled(int newScale) const {
    if (newScale >= scale)
        return Decimal{units * pow10(newScale - scale), newScale};
    const qint64 div = pow10(scale - newScale);
    qint64 q = units / div;
    const qint64 r = units % div;
    if (2 * (r < 0 ? -r : r) >= div)
        q += units < 0 ? -1 : 1;
    return Decimal{q, newScale};
}

Decimal Decimal::operator+(const Decimal& other) const {
    const int s = qMax(scale, other.scale);
    return Decimal{rescaled(s).units + other.rescaled(s).units, s};
}

QString Decimal::toPlain() const {
    const qint64 a = units < 0 ? -units : units;
    QString t = QString::number(a / pow10(scale));
    if (scale > 0)
        t += u'.' + QString::number(a % pow10(scale)).rightJustified(scale, u'0');
    return (units < 0 ? QStringLiteral("-") : QString()) + t;
}

QString czechNumber(const Decimal& value, int places) {
    const Decimal d = value.rescaled(places);
    const qint64 a = d.units < 0 ? -d.units : d.units;
    QString t = grouped(QString::number(a / pow10(places)));
    if (places > 0)
        t += u',' + QString::number(a % pow10(places)).rightJustified(places, u'0');
    return (d.units < 0 ? QStringLiteral("-") : QString()) + t;
}

QString czechNumberText(const QVariant& value) {
    if (value.isNull())
        return {};
    const std::optional<Decimal> d = Decimal::fromVariant(value);
    if (!d)
        return value.toString();
    return czechNumber(*d, d->scale);
}

QString czechAmount(const QVariant& value) {
    const std::optional<Decimal> d = Decimal::fromVariant(value);
    return d ? czechNumber(*d, 2) : QString();
}

QString czechDate(const QDate& date) {
    return date.isValid() ? date.toString(QStringLiteral("d.M.yyyy")) : QString();
}

QString czechDateTime(const QDateTime& dateTime) {
    if (!dateTime.isValid())
        return {};
    if (dateTime.time() == QTime(0, 0))
        return czechDate(dateTime.date());
    return dateTime.toString(QStringLiteral("d.M.yyyy H:mm"));
}

QString nameAndTown(const QString& address) {
    static const QRegularExpression separators(QStringLiteral("[,\\r\\n]+"));
    static const QRegularExpression legalForm(
        QStringLiteral("^(s\\.\\s*r\\.\\s*o\\.?|spol\\..*|a\\.\\s*s\\.?|k\\.\\s*s\\.?|v\\.\\s*o\\.\\s*s\\.?|"
                       "z\\.\\s*s\\.?|s\\.\\s*p\\.?|o\\.\\s*p\\.\\s*s\\.?|gmbh.*|ag|se|kg|ltd\\.?|inc\\.?|"
                       "sp\\. z o\\.o\\.)$"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression postcode(QStringLiteral("^(CZ-?|SK-?|D-?)?\\d{3}\\s?\\d{2}\\s+"));
    QStringList parts;
    for (const QString& p : address.split(separators, Qt::SkipEmptyParts)) {
        const QString t = p.trimmed();
        if (!t.isEmpty())
            parts << t;
    }
    QString name = parts.value(0);
    qsizetype next = 1;
    while (next < parts.size() && legalForm.match(parts.at(next)).hasMatch())
        name += QStringLiteral(", ") + parts.at(next++);
    if (parts.size() - next < 2)
        return address.simplified();
    QString town = parts.last();
    town.remove(postcode);
    return name + QStringLiteral(", ") + town;
}

} // namespace ReportFormat
