#include "payments/GpcReader.h"

#include "common/Cp1250.h"

#include <QFile>
#include <QStringDecoder>

namespace {
// Characters from..from+width-1 (1-based); shorter or empty past the end of the line.
QString field(const QString& line, int from, int width) {
    return line.mid(from - 1, width);
}

bool allDigits(QStringView s) {
    for (QChar c : s)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

// An amount field in haléře; blanks around it are allowed, an empty field is zero.
std::optional<Money> halere(QStringView text) {
    const QStringView t = text.trimmed();
    if (t.isEmpty())
        return Money();
    if (!allDigits(t) || t.size() > 15)
        return std::nullopt;
    return Money::fromUnits(t.toLongLong() * (Money::kScale / 100));
}

// The refusal of a statement because of one field of one line (1-based), its text quoted.
QString badField(qsizetype line, const QString& name, int from, int width, const QString& text,
                 const QString& what) {
    return QStringLiteral("Výpis nelze zpracovat: řádek %1, pole „%2“ (pozice %3–%4) obsahuje „%5“, %6. "
                          "Nic nebylo zapsáno, soubor zůstává na svém místě.")
        .arg(line)
        .arg(name)
        .arg(from)
        .arg(from + width - 1)
        .arg(text, what);
}
} // namespace

QStringList GpcReader::lines(const QByteArray& bytes) {
    QString text;
    if (auto encoding = QStringConverter::encodingForData(bytes)) {
        QStringDecoder decoder(*encoding, QStringDecoder::Flag::Stateless);
        text = decoder(bytes);
        if (text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
    } else {
        text = fromCp1250(bytes);
    }
    // Read through a pointer: indexing the non-const string would check for a shared copy at
    // every character.
    const QChar* d = text.constData();
    const qsizetype n = text.size();
    QStringList out;
    out.reserve(n / 128 + 1);
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        if (d[i] == u'\r' || d[i] == u'\n') {
            out.append(QString(d + start, i - start));
            if (d[i] == u'\r' && i + 1 < n && d[i + 1] == u'\n')
                ++i;
            start = i + 1;
        }
    }
    if (start < n)
        out.append(QString(d + start, n - start));
    return out;
}

QDate GpcReader::date(QStringView ddmmyy) {
    if (ddmmyy.size() != 6 || !allDigits(ddmmyy))
        return {};
    const auto two = [&](int at) {
        return (ddmmyy[at].unicode() - u'0') * 10 + (ddmmyy[at + 1].unicode() - u'0');
    };
    return QDate(2000 + two(4), two(2), two(0));
}

Result<GpcStatement> GpcReader::parse(const QByteArray& bytes) {
    // A NUL byte never stands in a text statement in the ANSI code page; with a byte-order mark
    // the decoded text is checked instead.
    const bool unicode = QStringConverter::encodingForData(bytes).has_value();
    if (!unicode && bytes.contains('\0'))
        return Result<GpcStatement>::fail(unknownStructure());
    const QStringList all = lines(bytes);
    if (all.isEmpty() || !all.first().startsWith(QStringLiteral("074")))
        return Result<GpcStatement>::fail(unknownStructure());
    for (const QString& l : all)
        if (l.contains(QChar(0)))
            return Result<GpcStatement>::fail(unknownStructure());

    GpcStatement s;
    const QString& h = all.first();
    QString account = field(h, 4, 16);
    while (account.startsWith(u'0'))
        account.remove(0, 1);
    s.ucet = account;
    s.cisloText = field(h, 106, 3);
    const QString number = s.cisloText.trimmed();
    if (!number.isEmpty() && !allDigits(number))
        return Result<GpcStatement>::fail(unknownStructure());
    s.cislo = number.toInt();
    // A statement date the file holds must be a date; a header without one stays without.
    const QString headerDate = field(h, 109, 6);
    s.datum = date(headerDate);
    if (!headerDate.trimmed().isEmpty() && !s.datum.isValid())
        return Result<GpcStatement>::fail(badField(1, QStringLiteral("datum výpisu"), 109, 6, headerDate,
                                                   QStringLiteral("což není platné datum")));

    s.items.reserve(all.size() - 1);
    for (qsizetype i = 1; i < all.size(); ++i) {
        const QString& l = all[i];
        const QStringView type = QStringView(l).left(3);
        if (type == u"075") {
            GpcItem it;
            it.ucet = field(l, 20, 16);
            it.cisloDokladu = field(l, 36, 13);
            // Every amount and date is checked before anything is written: a booking must not
            // stop half-way on an item the bank file got wrong.
            const QString amountText = field(l, 49, 12);
            const auto amount = halere(amountText);
            if (!amount)
                return Result<GpcStatement>::fail(badField(i + 1, QStringLiteral("částka"), 49, 12,
                                                           amountText,
                                                           QStringLiteral("což není částka v haléřích")));
            it.castka = *amount;
            it.typ = field(l, 61, 1);
            it.vs = field(l, 62, 10);
            it.kodBanky = field(l, 74, 4);
            it.ksym = field(l, 78, 4);
            it.ssymb = field(l, 82, 10);
            it.nazevPlatce = field(l, 98, 20);
            it.menaKod = field(l, 120, 3);
            const QString dateText = field(l, 123, 6);
            it.datumUhr = date(dateText);
            if (!it.datumUhr.isValid())
                return Result<GpcStatement>::fail(badField(i + 1, QStringLiteral("datum"), 123, 6, dateText,
                                                           QStringLiteral("což není platné datum")));
            s.items.append(std::move(it));
        } else if (type == u"078") {
            if (!s.items.isEmpty())
                s.items.last().p078 = field(l, 4, 70).trimmed();
        }
    }
    return Result<GpcStatement>::ok(s);
}

Result<QByteArray> readGpcBytes(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return Result<QByteArray>::fail(QStringLiteral("soubor ") + path + QStringLiteral(" nelze přečíst"));
    return Result<QByteArray>::ok(f.readAll());
}
