#include "printer/fosk/DocumentVariables.h"

#include "printer/report/Report.h"
#include "printer/report/ReportDataset.h"
#include "printer/report/ReportFormat.h"

#include "common/InvoiceRecap.h"
#include "common/QrPayment.h"

#include <QBuffer>
#include <QImage>
#include <QSet>
#include <QSqlField>

using ReportFormat::Decimal;
using Kind = ReportDataset::Kind;

namespace DocumentVariables {

namespace {

Decimal decimal(const QVariant& value) {
    return Decimal::fromVariant(value).value_or(Decimal{0, 2});
}

Decimal minus(const Decimal& a, const Decimal& b) {
    return a + Decimal{-b.units, b.scale};
}

QString plain(const Decimal& d) {
    return d.rescaled(2).toPlain();
}

// The QR code as a PNG data address: ten pixels a module with a quiet zone of four modules, so
// that at the size the template prints it the image has well over 300 dots per inch.
QString qrImage(const QString& text) {
    const QrMatrix m = qrEncode(text);
    if (m.size == 0)
        return {};
    constexpr int kPixels = 10;
    constexpr int kQuiet = 4;
    const int side = (m.size + 2 * kQuiet) * kPixels;
    QImage image(side, side, QImage::Format_Grayscale8);
    image.fill(255);
    for (int y = 0; y < m.size; ++y)
        for (int x = 0; x < m.size; ++x)
            if (m.dark(x, y))
                for (int dy = 0; dy < kPixels; ++dy) {
                    uchar* line = image.scanLine((y + kQuiet) * kPixels + dy);
                    std::fill_n(line + (x + kQuiet) * kPixels, kPixels, uchar(0));
                }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
}

} // namespace

void setFirm(Report& report, const DorvaIni::FirmDetails& firm) {
    report.setVariable(QStringLiteral("firma_nazev"), firm.name);
    report.setVariable(QStringLiteral("firma_ulice"), firm.street);
    report.setVariable(QStringLiteral("firma_mesto"), firm.town);
    report.setVariable(QStringLiteral("firma_ico"), firm.ico);
    report.setVariable(QStringLiteral("firma_dic"), firm.dic);
    report.setVariable(QStringLiteral("firma_rejstrik"), firm.registerEntry);
    report.setVariable(QStringLiteral("firma_telefon"), firm.phone);
    report.setVariable(QStringLiteral("firma_email"), firm.email);
}

void setInvoice(Report& report, const ReportDataset& invoice, const DorvaIni::FirmDetails& firm) {
    const auto head = [&](const char* column) {
        return invoice.rowCount() > 0 ? invoice.value(0, QLatin1String(column)) : QVariant();
    };
    QList<RecapLine> lines;
    QSet<int> rates;
    const int lineKey = invoice.columnIndex(QStringLiteral("cisloc"));
    const int rate = invoice.columnIndex(QStringLiteral("dan"));
    const int price = invoice.columnIndex(QStringLiteral("cena"));
    for (qsizetype r = 0; r < invoice.rowCount(); ++r) {
        const QVariantList& row = invoice.row(r);
        if (lineKey < 0 || rate < 0 || price < 0 || row.value(lineKey).isNull())
            continue;
        lines.append({row.value(rate).toInt(), Money::fromVariant(row.value(price)).value_or(Money())});
        rates.insert(row.value(rate).toInt());
    }
    const QString currency = head("mena").toString().trimmed();
    const bool foreign = !currency.isEmpty() && currency != QLatin1String("CZK");
    // The amount due stays what the invoice asked for; the recapitulation, the total and the
    // rounding come from the one computation the invoice's write and its ISDOC file use too.
    const InvoiceRecap recap = invoiceRecap(lines, currency, head("kurz").toString(),
                                            Money::fromVariant(head("zaok")).value_or(Money()));

    const QStringList columns{QStringLiteral("sazba"), QStringLiteral("zaklad"), QStringLiteral("dph")};
    const QList<Kind> kinds{Kind::Text, Kind::Decimal, Kind::Decimal};
    ReportDataset czk(QStringLiteral("frxRekapitulace"), columns, kinds);
    ReportDataset own(QStringLiteral("frxRekapitulaceFa"), columns, kinds);
    for (const RecapRate& r : recap.rates) {
        const QString label = QString::number(r.rate) + QStringLiteral(" %");
        czk.addRow({label, r.baseCzk.toString(2), r.vatCzk.toString(2)});
        own.addRow({label, r.base.toString(2), r.vat.toString(2)});
    }
    report.setDataset(czk);
    report.setDataset(own);
    const auto amount = [](Money m) {
        return ReportFormat::czechNumber(Decimal{m.units(), Money::kDecimals}, 2);
    };
    report.setVariable(QStringLiteral("zaokrouhleni"),
                       recap.roundingCzk.isZero() ? QString() : amount(recap.roundingCzk));
    report.setVariable(QStringLiteral("celkem_czk"), foreign ? amount(recap.payableCzk) : QString());
    report.setVariable(QStringLiteral("celkem_s_dph"), amount(recap.total));
    report.setVariable(QStringLiteral("zaokrouhleni_fa"), amount(recap.rounding));
    report.setVariable(QStringLiteral("k_uhrade"), amount(recap.payable));
    report.setVariable(QStringLiteral("osvobozeni"), rates.contains(0) ? firm.vatExemption : QString());
    const int rateColumn = invoice.columnIndex(QStringLiteral("kurz"));
    report.setVariable(
        QStringLiteral("kurz_text"),
        currency.isEmpty() || currency == QLatin1String("CZK") || rateColumn < 0
            ? QString()
            : QStringLiteral("Kurz %1/CZK: %2").arg(currency, invoice.formatted(0, rateColumn)));

    // "qr_platba": the payment code of the amount to pay; empty without a valid IBAN.
    QrPaymentData payment;
    payment.iban = head("iban").toString();
    payment.bic = head("bic").toString();
    payment.amount = recap.payable;
    payment.currency = currency;
    payment.variableSymbol = head("cfakt").toString().trimmed();
    payment.due = head("splatnost").toDate();
    payment.message = QStringLiteral("Faktura ") + payment.variableSymbol;
    const QString descriptor = spdDescriptor(payment);
    report.setVariable(QStringLiteral("qr_platba"), descriptor.isEmpty() ? QString() : qrImage(descriptor));
}

QString paymentCode(const QrPaymentData& payment) {
    const QString descriptor = spdDescriptor(payment);
    return descriptor.isEmpty() ? QString() : qrImage(descriptor);
}

void setCorrection(Report& report, const ReportDataset& invoice, const std::optional<QSqlRecord>& previous,
                   const QDate& today) {
    const auto now = [&](const char* column) {
        return invoice.rowCount() > 0 ? invoice.value(0, QLatin1String(column)) : QVariant();
    };
    const auto before = [&](const char* column) {
        return previous ? previous->value(QLatin1String(column)) : QVariant();
    };
    const QVariant issued = previous ? before("VYSTAVENI") : now("vystaveni");
    report.setVariable(QStringLiteral("puvodni_vystaveni"), ReportFormat::czechDate(issued.toDate()));
    const QDate corrected = previous ? before("OPRAVENO").toDateTime().date() : today;
    report.setVariable(QStringLiteral("datum_opravy"), ReportFormat::czechDate(corrected));
    report.setVariable(QStringLiteral("duvod"), previous ? before("DUVOD").toString().trimmed() : QString());
    if (!previous)
        return;
    ReportDataset diff(QStringLiteral("frxRozdily"),
                       {QStringLiteral("polozka"), QStringLiteral("puvodne"), QStringLiteral("opraveno"),
                        QStringLiteral("rozdil")},
                       {Kind::Text, Kind::Decimal, Kind::Decimal, Kind::Decimal});
    const QString currency = now("mena").toString().trimmed();
    const struct {
        const char* column;
        QString label;
        bool always;
    } items[] = {
        {"SUMA_ZV", QStringLiteral("Základ daně 21 % (CZK)"), true},
        {"SUMA_DPHV", QStringLiteral("DPH 21 % (CZK)"), true},
        {"SUMA_Z0", QStringLiteral("Základ daně 0 % / zaokrouhlení (CZK)"), false},
        {"SUMA_FA", QStringLiteral("Celkem s DPH (%1)").arg(currency), true},
        {"ZAOK", QStringLiteral("K úhradě (%1)").arg(currency), true},
    };
    for (const auto& item : items) {
        const Decimal was = decimal(before(item.column));
        const Decimal is = decimal(now(item.column));
        if (!item.always && was.units == 0 && is.units == 0)
            continue;
        diff.addRow({item.label, plain(was), plain(is), plain(minus(is, was))});
    }
    report.setDataset(diff);
}

} // namespace DocumentVariables
