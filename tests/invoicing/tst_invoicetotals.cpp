// The totals of an issued invoice agree wherever they stand. Invoices of random lines (seeded:
// DORVA_TEST_SEED repeats a run) are written through InvoiceStore, then their ISDOC file and their
// PDF (the print program's invoice job, in this process) are read back. On each of them the base
// and the VAT of every rate and the rounding add up to the amount due, in the invoice's currency
// and in CZK; the VAT of a rate is computed on the rate's base (the server's DECIMAL arithmetic
// says what that is); the file and the PDF carry the same figures as the invoice row.
#include "../documents/IsdocReader.h"
#include "TestSession.h"
#include "common/Clock.h"
#include "common/FileUtil.h"
#include "common/IniFile.h"
#include "common/InvoiceRecap.h"
#include "documents/IsdocInvoice.h"
#include "invoicing/InvoiceStore.h"
#include "printer/fosk/FoskJobs.h"
#include "printer/report/Report.h"
#include "printer/report/ReportPresenter.h"
#include "printer/report/ReportRenderer.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTest>

using namespace Qt::StringLiterals;

// How QCOMPARE shows an amount.
char* toString(const Money& m) {
    return qstrdup(qPrintable(m.toString(4)));
}

namespace {

// Names the round of a failed comparison, so that the seed and the invoice can be told again.
struct RoundNote {
    QString text;
    ~RoundNote() {
        if (QTest::currentTestFailed())
            qWarning("%s", qPrintable(text));
    }
};

// The print program's preview: the report exported to PDF as fosk does, nothing shown.
class PdfPresenter : public ReportPresenter {
public:
    bool show(Report&) override { return true; }
    bool exportPdf(Report& report, const QString& path) override {
        QString error;
        const std::optional<PreparedReport> p = report.prepare(&error);
        return p && ReportRenderer::writePdf(*p, path);
    }
};

Money money(const QString& text) {
    return Money::parse(text).value_or(Money::fromUnits(-1));
}

QString pdfLayoutText(const QString& path) {
    QProcess p;
    p.start(u"pdftotext"_s, {u"-layout"_s, path, u"-"_s});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// An amount as the PDF prints it, "-1 234,56" (groups apart by a blank or a no-break space).
const QString kAmount = u"(-?\\d{1,3}(?:[ \\x{00A0}]\\d{3})*,\\d{2})"_s;

// What the PDF says of one invoice, in its currency (the totals block) and in CZK (the
// recapitulation).
struct PdfFigures {
    QMap<int, std::pair<Money, Money>> rates;    // per rate: base, VAT
    QMap<int, std::pair<Money, Money>> czkRates; // per rate in CZK
    Money total, rounding, payable;
    Money czkRounding, czkTotal;
    bool czkTotalShown = false;
};

PdfFigures pdfFigures(const QString& text, const QString& currency) {
    PdfFigures f;
    const auto all = [&](const QString& pattern) { return QRegularExpression(pattern).globalMatch(text); };
    const auto one = [&](const QString& label) {
        const QRegularExpressionMatch m =
            QRegularExpression(label + u"\\s+"_s + kAmount + u" "_s + currency).match(text);
        return m.hasMatch() ? money(m.captured(1)) : Money::fromUnits(-1);
    };
    for (auto it = all(u"Základ daně (\\d+) ?%\\s+"_s + kAmount + u" "_s + currency); it.hasNext();) {
        const auto m = it.next();
        f.rates[m.captured(1).toInt()].first = money(m.captured(2));
    }
    for (auto it = all(u"DPH (\\d+) ?%\\s+"_s + kAmount + u" "_s + currency); it.hasNext();) {
        const auto m = it.next();
        f.rates[m.captured(1).toInt()].second = money(m.captured(2));
    }
    // The recapitulation in CZK stands at the left margin: "21 %   12 000,33   2 520,07".
    for (auto it = all(u"(?m)^\\s*(\\d+) ?%\\s+"_s + kAmount + u"\\s+"_s + kAmount); it.hasNext();) {
        const auto m = it.next();
        f.czkRates[m.captured(1).toInt()] = {money(m.captured(2)), money(m.captured(3))};
    }
    f.total = one(u"Celkem s DPH"_s);
    f.rounding = one(u"Zaokrouhlení"_s);
    f.payable = one(u"K úhradě"_s);
    const QRegularExpressionMatch r = QRegularExpression(u"zaokrouhlení\\s+"_s + kAmount).match(text);
    f.czkRounding = r.hasMatch() ? money(r.captured(1)) : Money();
    const QRegularExpressionMatch c = QRegularExpression(u"celkem v CZK\\s+"_s + kAmount).match(text);
    f.czkTotalShown = c.hasMatch();
    f.czkTotal = c.hasMatch() ? money(c.captured(1)) : Money();
    return f;
}

Money amountAt(const XmlNode& node, const QString& path) {
    return money(node.at(path));
}

} // namespace

class TstInvoiceTotals : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void randomInvoicesAgreeEverywhere();
};

void TstInvoiceTotals::randomInvoicesAgreeEverywhere() {
    const quint32 seed = qEnvironmentVariableIsSet("DORVA_TEST_SEED")
                             ? quint32(qEnvironmentVariableIntValue("DORVA_TEST_SEED"))
                             : 20240614u;
    const int rounds = 60;
    QRandomGenerator random(seed);
    TestSession t(u"invoicetotals"_s);
    t.db.execFile(fixturePath(u"invoicing/generate.sql"_s));
    // The fixture's own orders are not wanted here.
    t.db.db().exec(u"UPDATE obj SET CISLOFAKT = 'N'"_s);
    QDir().mkpath(t.file(u"fr3"_s));
    for (const QString& name : QDir(QStringLiteral(DORVA_SOURCE_DIR "/fr3")).entryList(QDir::Files))
        QVERIFY(QFile::copy(QStringLiteral(DORVA_SOURCE_DIR "/fr3/") + name, t.file(u"fr3/"_s + name)));
    PdfPresenter presenter;
    // The print program's own connection, with decimals as text as it reads them.
    Db foskDb(t.db.newConnection(u"fosk"_s));
    foskDb.connection().setNumericalPrecisionPolicy(QSql::HighPrecision);
    DorvaIni::FirmDetails firm;
    firm.name = u"Dorva Spedice s.r.o."_s;
    firm.ico = u"12345678"_s;
    FoskJobs fosk(foskDb, presenter, FoskContext{t.session.programFolder, u"DU"_s, QString(), t.clock, firm});
    InvoiceStore store(t.session.db, t.session.cisloPC);

    int order = 100;
    for (int round = 0; round < rounds; ++round) {
        const QString where = u"seed %1, round %2"_s.arg(seed).arg(round);
        const bool eur = random.bounded(5) < 2;
        const QString currency = eur ? u"EUR"_s : u"CZK"_s;
        const int rate = random.bounded(4) == 0 ? 0 : 21;
        const QString kurz =
            eur ? u"%1.%2"_s.arg(20 + random.bounded(10)).arg(random.bounded(1000000), 6, 10, QChar(u'0'))
                : u"1"_s;
        const int lineCount = 1 + random.bounded(8);
        QString first;
        for (int i = 0; i < lineCount; ++i) {
            // Mostly prices with haléře of every size, now and then a tiny one.
            const qint64 cents =
                random.bounded(4) == 0 ? 1 + random.bounded(999) : 1 + random.bounded(5000000);
            const QString cisloc = u"2024%1"_s.arg(++order, 5, 10, QChar(u'0'));
            if (first.isEmpty())
                first = cisloc;
            t.db.db().exec(
                u"INSERT INTO obj (ROK, CISOBJ, CISLOC, DATUM, P_id, P_ICO, P_ADRESA, N_MISTO, V_MISTO, "
                "PC, MENAP, P_PCR, CISLOFAKT) VALUES (2024, ?, ?, '2024-06-01', 1, '27082440', "
                "'Žďárská logistika a.s.', 'Brno', 'Praha', ? / 100, ?, '', '')"_s,
                {order, cisloc, cents, currency});
        }
        store.prepareForPayer(first);
        store.setVat(rate);
        store.recompute();
        store.setHeader(QDate(2024, 6, 1), QDate(2024, 6, 14), QDate(2024, 7, 14), kurz, QString());
        const QString cfakt = store.writeNew(rate == 21);

        // The rule, computed apart by the server's DECIMAL arithmetic: the VAT of the rate on its
        // base, in CZK on the base converted; the total rounded to whole units.
        QSqlQuery o = t.db.db().exec(
            u"SELECT CAST(b AS CHAR), CAST(v AS CHAR), CAST(bc AS CHAR), "
            "CAST(IF(czk, v, ROUND(bc * dan / 100, 2)) AS CHAR), CAST(ROUND(b + v, 0) - b - v AS CHAR), "
            "CAST(IF(czk, ROUND(b + v, 0) - b - v, ROUND((ROUND(b + v, 0) - b - v) * kurz, 2)) AS CHAR), "
            "CAST(fa AS CHAR), CAST(zaok AS CHAR), CAST(halere AS CHAR), CAST(zv AS CHAR), CAST(dphv AS "
            "CHAR), "
            "CAST(z0 AS CHAR) FROM (SELECT SUM(r.CENA) AS b, ROUND(SUM(r.CENA) * r.DAN / 100, 2) AS v, "
            "IF(f.MENA = 'CZK', SUM(r.CENA), ROUND(SUM(r.CENA) * f.KURZ, 2)) AS bc, r.DAN AS dan, "
            "f.MENA = 'CZK' AS czk, f.KURZ AS kurz, f.SUMA_FA AS fa, f.ZAOK AS zaok, f.HALERE AS halere, "
            "f.SUMA_ZV AS zv, f.SUMA_DPHV AS dphv, f.SUMA_Z0 AS z0 FROM fakt f JOIN fakt_rad r ON "
            "r.CFAKT = f.CFAKT WHERE f.CFAKT = ? GROUP BY f.CFAKT, r.DAN) x"_s,
            {cfakt});
        QVERIFY2(o.next(), qPrintable(where));
        const auto at = [&](int column) { return money(o.value(column).toString()); };
        const Money base = at(0), vat = at(1), baseCzk = at(2), vatCzk = at(3);
        const Money rounding = at(4), roundingCzk = at(5);
        const Money total = base + vat;
        const Money payable = total + rounding;
        const QString row =
            u"%1, %2 %3 lines at %4 %, %5"_s.arg(where, currency).arg(lineCount).arg(rate).arg(kurz);
        const RoundNote note{row};
        // The invoice row.
        QCOMPARE(QList<Money>({at(6), at(7), at(8)}), QList<Money>({total, payable, rounding}));
        if (rate == 21)
            QCOMPARE(QList<Money>({at(9), at(10), at(11)}), QList<Money>({baseCzk, vatCzk, roundingCzk}));
        else
            QCOMPARE(QList<Money>({at(9), at(10), at(11)}), QList<Money>({Money(), Money(), baseCzk}));

        // The ISDOC file: in the invoice's currency (the elements ending in "Curr" for EUR) and in CZK.
        QString error;
        QFile file(writeIsdocFile(t.session, cfakt, t.file(QString())));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const XmlNode doc = readXml(file.readAll(), &error);
        QCOMPARE(error, QString());
        const auto sub = doc.find(u"TaxTotal"_s)->all(u"TaxSubTotal"_s);
        QCOMPARE(sub.size(), 1);
        const XmlNode* totals = doc.find(u"LegalMonetaryTotal"_s);
        QVERIFY(totals);
        struct Side {
            QString suffix;
            Money base, vat, rounding, payable;
        };
        QList<Side> sides{{QString(), baseCzk, vatCzk, roundingCzk, baseCzk + vatCzk + roundingCzk}};
        if (eur)
            sides << Side{u"Curr"_s, base, vat, rounding, payable};
        for (const Side& s : sides) {
            const auto amount = [&](const XmlNode* n, const QString& name) {
                return amountAt(*n, name + s.suffix);
            };
            QCOMPARE(amount(sub[0], u"TaxableAmount"_s), s.base);
            QCOMPARE(amount(sub[0], u"TaxAmount"_s), s.vat);
            QCOMPARE(amount(sub[0], u"TaxInclusiveAmount"_s), s.base + s.vat);
            QCOMPARE(amount(doc.find(u"TaxTotal"_s), u"TaxAmount"_s), s.vat);
            QCOMPARE(amount(totals, u"TaxExclusiveAmount"_s), s.base);
            QCOMPARE(amount(totals, u"TaxInclusiveAmount"_s), s.base + s.vat);
            QCOMPARE(amount(totals, u"PayableRoundingAmount"_s), s.rounding);
            QVERIFY2(amount(totals, u"TaxInclusiveAmount"_s) + amount(totals, u"PayableRoundingAmount"_s) ==
                         amount(totals, u"PayableAmount"_s),
                     qPrintable(row + s.suffix));
            QCOMPARE(amount(totals, u"PayableAmount"_s), s.payable);
        }
        QCOMPARE(amountAt(doc, u"PaymentMeans/Payment/PaidAmount"_s), payable);

        // The PDF.
        QVERIFY2(fosk.invoice(cfakt, QString()) == FoskJobs::Result::Done, qPrintable(fosk.refusal()));
        const QString text = pdfLayoutText(t.file(u"fa.pdf"_s));
        const PdfFigures pdf = pdfFigures(text, currency);
        const QByteArray shownText = (row + u"\n"_s + text).toUtf8();
        const auto shown = [&] { return shownText.constData(); };
        QVERIFY2(pdf.rates.keys() == QList<int>{rate}, shown());
        QVERIFY2(pdf.rates[rate] == std::make_pair(base, vat), shown());
        QVERIFY2(pdf.total == total && pdf.rounding == rounding && pdf.payable == payable, shown());
        QVERIFY2(pdf.rates[rate].first + pdf.rates[rate].second + pdf.rounding == pdf.payable, shown());
        QVERIFY2(pdf.czkRates.keys() == QList<int>{rate}, shown());
        QVERIFY2(pdf.czkRates[rate] == std::make_pair(baseCzk, vatCzk), shown());
        QVERIFY2(pdf.czkRounding == roundingCzk, shown());
        QVERIFY2(pdf.czkTotalShown == eur, shown());
        if (eur)
            QVERIFY2(pdf.czkRates[rate].first + pdf.czkRates[rate].second + pdf.czkRounding == pdf.czkTotal,
                     shown());
    }
}

QTEST_MAIN(TstInvoiceTotals)
#include "tst_invoicetotals.moc"
