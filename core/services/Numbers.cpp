#include "core/services/Numbers.h"

#include <QLocale>
#include <QString>

#include <cmath>
#include <limits>

double roundToPower(int d, double x) {
    if (!std::isfinite(x) || x == 0.0)
        return x;
    // Shortest form "d.ddde+XX": digits D and exponent E, x = D * 10^(E - (n - 1)).
    const QString e = QString::number(x, 'e', QLocale::FloatingPointShortest);
    const qsizetype ePos = e.indexOf(u'e');
    const bool negative = e.startsWith(u'-');
    QString mantissa = e.left(ePos);
    if (negative)
        mantissa.remove(0, 1);
    mantissa.remove(u'.');
    const int exponent = e.mid(ePos + 1).toInt();
    const int n = int(mantissa.size());
    const int scale = exponent - (n - 1) + d; // x * 10^d = D * 10^scale
    if (scale >= 0)
        return x; // already whole at that precision
    const int drop = -scale;
    if (drop > n)
        return 0.0; // below a tenth of the last place kept
    qint64 kept = drop == n ? 0 : mantissa.left(n - drop).toLongLong();
    if (mantissa.at(n - drop) >= u'5')
        ++kept;
    if (kept == 0)
        return 0.0;
    const QString text =
        (negative ? QStringLiteral("-") : QString()) + QString::number(kept) + u'e' + QString::number(-d);
    return text.toDouble();
}

qint64 roundHalfAway(double x) {
    if (std::isnan(x))
        return 0;
    const double r = roundToPower(0, x);
    if (r >= 9.2233720368547758e18)
        return std::numeric_limits<qint64>::max();
    if (r <= -9.2233720368547758e18)
        return std::numeric_limits<qint64>::min();
    return qint64(r);
}
