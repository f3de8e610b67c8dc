/*
 * Builds the text of a payment code field by field and, separately, turns a text into a matrix of
 * modules with libqrencode. spdDescriptor() normalises each value and appends it when it passes
 * its test; only a bad IBAN makes the whole result empty. The two public functions share no state,
 * so the descriptor has to be handed to qrEncode() by the caller.
 */
#include "common/QrPayment.h"

#include <QRegularExpression>

#include <qrencode.h>

namespace {

// The IBAN check: the country and check digits moved to the end, letters as numbers, mod 97 = 1.
bool ibanValid(const QString& iban) {
    static const QRegularExpression form(QStringLiteral("^[A-Z]{2}[0-9]{2}[A-Z0-9]{11,30}$"));
    if (!form.match(iban).hasMatch())
        return false;
    const QString moved = iban.mid(4) + iban.left(4);
    int rest = 0;
    for (QChar c : moved) {
        const int v = c.isDigit() ? c.digitValue() : c.unicode() - 'A' + 10;
        // Letters stand for 10 to 35 and so shift by two digits. Reducing at each step avoids big
        // numbers: rest 5 followed by "C" (12) gives 512 % 97 = 27.
        rest = v >= 10 ? (rest * 100 + v) % 97 : (rest * 10 + v) % 97;
    }
    return rest == 1;
}

// The message with only letters, digits, blanks and ".,-/:+%$" kept (never "*"), at most 60.
QString messageText(const QString& text) {
    QString out;
    for (QChar c : text) {
        if (c.isLetterOrNumber() || c == u' ' || QStringLiteral(".,-/:+%$").contains(c))
            out += c;
    }
    // Runs of blanks are collapsed before the cut, so they do not use up the 60 characters.
    return out.simplified().left(60);
}

} // namespace

QString spdDescriptor(const QrPaymentData& data) {
    QString iban = data.iban.toUpper();
    iban.remove(QRegularExpression(QStringLiteral("\\s")));
    if (!ibanValid(iban))
        return {};
    QString bic = data.bic.trimmed().toUpper();
    static const QRegularExpression bicForm(QStringLiteral("^[A-Z0-9]{8}([A-Z0-9]{3})?$"));
    QString text = QStringLiteral("SPD*1.0*ACC:") + iban;
    // A BIC has 8 or 11 characters; with any other the account stands alone.
    if (bicForm.match(bic).hasMatch())
        text += u'+' + bic;
    // Zero, negative amounts and amounts from ten million up are left out, not cut down.
    if (data.amount > Money() && data.amount < Money::fromWhole(10000000))
        text += QStringLiteral("*AM:") + data.amount.toString(2);
    static const QRegularExpression currencyForm(QStringLiteral("^[A-Z]{3}$"));
    const QString currency = data.currency.trimmed().toUpper();
    if (currencyForm.match(currency).hasMatch())
        text += QStringLiteral("*CC:") + currency;
    static const QRegularExpression vsForm(QStringLiteral("^[0-9]{1,10}$"));
    const QString vs = data.variableSymbol.trimmed();
    if (vsForm.match(vs).hasMatch())
        text += QStringLiteral("*X-VS:") + vs;
    if (data.due.isValid())
        text += QStringLiteral("*DT:") + data.due.toString(QStringLiteral("yyyyMMdd"));
    const QString message = messageText(data.message);
    if (!message.isEmpty())
        text += QStringLiteral("*MSG:") + message;
    return text;
}

QrMatrix qrEncode(const QString& text) {
    QrMatrix m;
    const QByteArray utf8 = text.toUtf8();
    // Version 0 lets the library pick the smallest symbol that holds the text.
    QRcode* code = QRcode_encodeString8bit(utf8.constData(), 0, QR_ECLEVEL_M);
    if (!code)
        return m;
    m.size = code->width;
    m.modules.resize(std::size_t(m.size) * std::size_t(m.size));
    // Only the lowest bit of each byte tells dark from light; the others hold the library's own
    // marks.
    for (std::size_t i = 0; i < m.modules.size(); ++i)
        m.modules[i] = (code->data[i] & 1) != 0;
    // The library allocated the code, so it must be freed here, after its modules are copied.
    QRcode_free(code);
    return m;
}
