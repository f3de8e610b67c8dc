#include "PaymentOrderFixture.h"
#include "Refusals.h"
#include "common/IniFile.h"
#include "common/Refusal.h"
#include "printer/PdfText.h"
#include "printer/report/Report.h"
#include "printer/report/ReportPresenter.h"
#include "printer/report/ReportRenderer.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
using Fixture = PaymentOrderFixture;

// The listing written to a PDF in place of the preview.
class PdfPresenter : public ReportPresenter {
public:
    explicit PdfPresenter(QString path) : path_(std::move(path)) {}
    bool show(Report& report) override {
        QString error;
        const std::optional<PreparedReport> p = report.prepare(&error);
        return p && ReportRenderer::writePdf(*p, path_);
    }
    bool exportPdf(Report&, const QString&) override { return false; }

private:
    QString path_;
};

const QString kEurAccount = u"INSERT INTO faktbu (BANKA, UCET, IBAN, BIC, MENA, KURZ) VALUES ('KB EUR', "
                            "'43-1234560217/0100', 'CZ7601000000431234560217', 'KOMBCZPP', 'EUR', 25)"_s;
} // namespace

// The payment-order window's logic without any window: the list and its limit, the banks, the
// amounts and F5 with their totals, the weekend rule, the listing, the batch for the bank with its
// bank files, a batch held to what other workstations left, the batch in EUR, the deletion of the
// last batch and the saved column layout.
class TstPaymentOrderEditor : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void beginListsTheInvoicesDueToday();
    void amountsF5AndTotals();
    void weekendRefusesListingAndBatch();
    void listing();
    void batchForTheBank();
    void batchHeldToWhatOthersLeft();
    void eurBatchAsSepaFile();
    void deleteLastBatch();
    void savedLayout();
};

void TstPaymentOrderEditor::beginListsTheInvoicesDueToday() {
    Fixture f(u"poe_begin"_s);
    f.t.session.db.exec(kEurAccount);
    f.editor.begin();
    QCOMPARE(f.editor.dueBy, f.t.clock.today());
    QCOMPARE(f.editor.payDate, f.t.clock.today());
    // Due by 14 June, not ordered in full, in CZK: the second and the third invoice.
    QCOMPARE(f.editor.model().rowCount(), 2);
    QCOMPARE(f.shown(u"202400002"_s, u"NC"_s), u"1\u00a0000,00"_s);
    QCOMPARE(f.shown(u"202400002"_s, u"NCSD"_s), u"10\u00a0000,00"_s);
    QCOMPARE(f.editor.count, 0);
    QCOMPARE(f.editor.sumText(), u"0,00"_s);
    QCOMPARE(f.editor.bankNames(), (QStringList{u"KB CZK"_s, u"KB EUR (EUR, SEPA)"_s}));
    QCOMPARE(f.editor.bank().currency, u"CZK"_s);
    QCOMPARE(f.editor.bankFolder(), f.bank.path());
    QCOMPARE(f.editor.deleteCaption(), u"smazat poslední dávku č. 2"_s);
    // A later limit lists the invoice due on 20 June.
    f.editor.dueBy = QDate(2024, 6, 20);
    f.editor.dueByChanged();
    QCOMPARE(f.editor.model().rowCount(), 3);
    // The EUR account: its invoices only.
    f.editor.chooseBank(1);
    QCOMPARE(f.editor.bank().currency, u"EUR"_s);
    QCOMPARE(f.editor.model().rowCount(), 1);
    QVERIFY(f.rowOf(u"202400005"_s) >= 0);
}

void TstPaymentOrderEditor::amountsF5AndTotals() {
    Fixture f(u"poe_amounts"_s);
    f.editor.begin();
    f.editor.setAmount(f.idOf(u"202400002"_s), u"PC"_s, u"500"_s);
    QCOMPARE(f.editor.count, 1);
    QCOMPARE(f.editor.sumText(), u"500,00"_s);
    // Refused: no number, no supplier account; the amounts stay as they were.
    QCOMPARE(refusalOf([&] { f.editor.setAmount(f.idOf(u"202400002"_s), u"PC"_s, u"pět"_s); }),
             u"Částka pět není číslo."_s);
    QCOMPARE(refusalOf([&] { f.editor.setAmount(f.idOf(u"202400003"_s), u"PC"_s, u"300"_s); }),
             u"Nelze. Není bankovní účet"_s);
    QCOMPARE(refusalOf([&] { f.editor.payRemaining(f.idOf(u"202400003"_s)); }),
             u"Nelze. Není bankovní účet"_s);
    f.editor.model().refreshAmounts();
    QCOMPARE(f.shown(u"202400002"_s, u"PC"_s), u"500,00"_s);
    QCOMPARE(f.shown(u"202400003"_s, u"PC"_s), u"0,00"_s);
    QCOMPARE(f.editor.sumText(), u"500,00"_s);
    // F5: the whole rest, read again in place.
    f.editor.payRemaining(f.idOf(u"202400002"_s));
    QCOMPARE(f.shown(u"202400002"_s, u"PC"_s), u"1\u00a0000,00"_s);
    QCOMPARE(f.editor.sumText(), u"1\u00a0000,00"_s);
    // A new limit keeps what was entered; another bank, or showing the window again, does not.
    f.editor.dueBy = QDate(2024, 6, 20);
    f.editor.dueByChanged();
    QCOMPARE(f.shown(u"202400002"_s, u"PC"_s), u"1\u00a0000,00"_s);
    QCOMPARE(f.editor.count, 1);
    f.editor.begin();
    QCOMPARE(f.shown(u"202400002"_s, u"PC"_s), u"0,00"_s);
    QCOMPARE(f.editor.count, 0);
    f.t.session.db.exec(kEurAccount);
    f.editor.begin();
    f.editor.setAmount(f.idOf(u"202400002"_s), u"PC"_s, u"500"_s);
    f.editor.chooseBank(1);
    f.editor.chooseBank(0);
    QCOMPARE(f.shown(u"202400002"_s, u"PC"_s), u"0,00"_s);
    QCOMPARE(f.editor.count, 0);
}

void TstPaymentOrderEditor::weekendRefusesListingAndBatch() {
    Fixture f(u"poe_weekend"_s);
    f.editor.begin();
    f.editor.setAmount(f.idOf(u"202400002"_s), u"PC"_s, u"500"_s);
    f.editor.payDate = QDate(2024, 6, 16);
    PdfPresenter pdf(f.t.file(u"opis.pdf"_s));
    const QList<std::function<void()>> actions{[&] { f.editor.opis(pdf); },
                                               [&] { f.editor.souborProBanku(); }};
    for (const auto& action : actions) {
        f.t.dialogs.clear();
        f.t.dialogs.answer(mrAbort);
        action();
        QCOMPARE(f.t.dialogs.calls().size(), 1);
        const ScriptedDialogs::Call& c = f.t.dialogs.last();
        QCOMPARE(c.text, u"chybné datum úhrady (víkend)"_s);
        QCOMPARE(c.type, MsgType::Error);
        QCOMPARE(c.buttons, MsgButtons(mbAbort));
    }
    QVERIFY(!QFile::exists(f.t.file(u"opis.pdf"_s)));
    QCOMPARE(f.store.lastBatch(), 2);
}

void TstPaymentOrderEditor::listing() {
    Fixture f(u"poe_opis"_s);
    QDir().mkpath(f.t.file(u"fr3"_s));
    QVERIFY(QFile::copy(QStringLiteral(DORVA_SOURCE_DIR "/fr3/prik1.html"), f.t.file(u"fr3/prik1.html"_s)));
    f.editor.begin();
    f.editor.setAmount(f.idOf(u"202400002"_s), u"PC"_s, u"750.5"_s);
    PdfPresenter pdf(f.t.file(u"opis.pdf"_s));
    f.editor.opis(pdf);
    const QString text = pdfText(f.t.file(u"opis.pdf"_s)).replace(QChar(0x00A0), u' ');
    // Czech dates and amounts with two places whatever the locale the tests run under.
    for (const QString& s :
         {u"Opis připraveného příkazu k úhradě - splatnost 14.6.2024"_s, u"tisk 14.6.2024 10:30"_s,
          u"Beta Doprava"_s, u"750,50"_s, u"10.6.2024"_s, u"208-6613095841/0100"_s, u"202400002"_s})
        QVERIFY2(text.contains(s), qPrintable(s + u" in: "_s + text));
    for (const QString& s : {u"750,5000"_s, u"Jun"_s, u"2024-06-10"_s})
        QVERIFY2(!text.contains(s), qPrintable(s + u" in: "_s + text));
    QVERIFY(!text.contains(u"Gama"_s)); // rows without an amount are not listed
}

void TstPaymentOrderEditor::batchForTheBank() {
    Fixture f(u"poe_batch"_s);
    IniFile ini(f.t.file(u"dorva.ini"_s));
    ini.writeString(u"Firma"_s, u"Nazev"_s, u"Spedice Test s.r.o."_s);
    ini.save();
    // The bank files' step gets the batch; here it writes them as the window of the bank files does.
    QList<BatchFileRequest> requests;
    f.editor.setBankFiles([&](const BatchFileRequest& r) {
        requests << r;
        BatchBankFiles(f.t.session).write(r);
    });
    f.editor.begin();
    f.editor.setAmount(f.idOf(u"202400002"_s), u"PC"_s, u"1000"_s);
    f.editor.payDate = QDate(2024, 6, 17);
    f.t.dialogs.clear();
    f.t.dialogs.answer(mrOk);
    f.editor.souborProBanku();
    QCOMPARE(f.texts(), (QStringList{u"počet 1 částka 1\u00a0000,00  CZK\rdatum 17.6.2024\rbanka KB CZK"_s,
                                     u"abo.kpc"_s, u"zapsano"_s}));
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests[0].batch, 3);
    QCOMPARE(requests[0].baseName, f.bank.path() + u"/0100_240614_1030"_s);
    QCOMPARE(requests[0].bankFolder, f.bank.path());
    QCOMPARE(requests[0].firmName, u"Spedice Test s.r.o."_s);
    QFile abo(f.bank.filePath(u"0100_240614_1030.kpc"_s));
    QVERIFY(abo.open(QIODevice::ReadOnly));
    QVERIFY(abo.readAll().contains("19-2000145399 100000 V2 08000308 202400002\r\n"));
    QVERIFY(QFile::exists(f.t.file(u"cfd.txt"_s)));
    QCOMPARE(f.t.session.db.scalar(u"SELECT ZAPLATIT FROM saldo_prikaz WHERE PRIKAZCISLO = 3"_s).toDate(),
             QDate(2024, 6, 17));
    // Stored, and the list starts again: the invoice is covered now.
    QCOMPARE(f.editor.lastBatch(), 3);
    QCOMPARE(f.editor.deleteCaption(), u"smazat poslední dávku č. 3"_s);
    QCOMPARE(f.rowOf(u"202400002"_s), -1);
    QCOMPARE(f.editor.count, 0);
    // Cancel at the question stores nothing and writes no file.
    f.editor.dueBy = QDate(2024, 6, 20);
    f.editor.dueByChanged();
    f.editor.setAmount(f.idOf(u"202400004"_s), u"PC"_s, u"100"_s);
    f.t.dialogs.clear();
    f.t.dialogs.answer(mrCancel);
    f.editor.souborProBanku();
    QCOMPARE(f.store.lastBatch(), 3);
    QCOMPARE(requests.size(), 1);
    QCOMPARE(f.store.totals().sum, Money::fromWhole(100));
}

// Another workstation ordered part of the invoice after this list was built: the batch is cut
// to the rest and says so before the bank files; once nothing is left, nothing is stored.
void TstPaymentOrderEditor::batchHeldToWhatOthersLeft() {
    Fixture f(u"poe_zbytek"_s);
    f.editor.begin();
    f.editor.setAmount(f.idOf(u"202400002"_s), u"PC"_s, u"1000"_s);
    f.editor.payDate = QDate(2024, 6, 17);
    PaymentOrderStore other(f.t.session.db, u"A2"_s);
    other.rebuild(QDate(2024, 6, 14), false);
    other.setAmount(f.idOf(u"202400002"_s), u"PC"_s, Money::fromWhole(600));
    QCOMPARE(other.writeBatch(BankSettings(), QDate(2024, 6, 17)).number, 3);
    f.t.dialogs.clear();
    f.t.dialogs.answer(mrOk);
    f.t.dialogs.answer(mrOk);
    f.editor.souborProBanku();
    QCOMPARE(f.texts(),
             (QStringList{u"počet 1 částka 1\u00a0000,00  CZK\rdatum 17.6.2024\rbanka KB CZK"_s,
                          u"Faktura V2 (poř. č. 202400002): částka snížena z 1\u00a0000,00 na 400,00, víc "
                          "nezbývá uhradit (zbytek je již v dávce č. 2, 3)."_s,
                          u"abo.kpc"_s, u"zapsano"_s}));
    QCOMPARE(f.t.session.db.scalar(u"SELECT CAST(CASTKA AS CHAR) FROM saldo_prikaz WHERE PRIKAZCISLO = 4"_s)
                 .toString(),
             u"400.00"_s);

    // The other workstation's list still holds its 600: nothing is left, nothing stored.
    other.setAmount(f.idOf(u"202400002"_s), u"PC"_s, Money::fromWhole(600));
    QCOMPARE(other.writeBatch(BankSettings(), QDate(2024, 6, 17)).number, 0);
    // Here: an error box, no bank files, the list rebuilt.
    f.editor.dueBy = QDate(2024, 6, 20);
    f.editor.dueByChanged();
    f.editor.setAmount(f.idOf(u"202400004"_s), u"PC"_s, u"100"_s);
    f.t.session.db.exec(u"DELETE FROM pri_fakt WHERE CISLOC = '202400004'"_s);
    f.t.dialogs.clear();
    f.t.dialogs.answer(mrOk);
    f.editor.souborProBanku();
    QCOMPARE(f.t.dialogs.last().kind, ScriptedDialogs::Kind::ShowError);
    QCOMPARE(
        f.t.dialogs.last().text,
        u"Faktura V4 (poř. č. 202400004) již není mezi přijatými fakturami: vynechána.\rV příkazu nezbyla "
        "žádná částka k úhradě, nic nebylo zapsáno."_s);
    QCOMPARE(f.texts().size(), 2);
    QCOMPARE(f.store.lastBatch(), 4);
    QCOMPARE(f.rowOf(u"202400004"_s), -1);
    QVERIFY(f.t.dialogs.allAnswered());
}

// The firm's EUR account as the second bank: the amount is refused without the carrier's IBAN,
// and the batch is written as its SEPA file into the bank folder, named to the user, with no ABO file.
void TstPaymentOrderEditor::eurBatchAsSepaFile() {
    Fixture f(u"poe_sepa"_s);
    f.t.session.db.exec(kEurAccount);
    f.editor.begin();
    f.editor.chooseBank(1);
    QCOMPARE(refusalOf([&] { f.editor.setAmount(f.idOf(u"202400005"_s), u"PC"_s, u"5000"_s); }),
             u"Nelze. Dopravce Euro s.r.o. nemá IBAN (platba v EUR)."_s);
    f.t.session.db.exec(u"UPDATE pri_fakt SET IBAN = 'DE89370400440532013000' WHERE CISLOC = '202400005'"_s);
    f.editor.chooseBank(1);
    f.editor.setAmount(f.idOf(u"202400005"_s), u"PC"_s, u"5000"_s);
    f.editor.payDate = QDate(2024, 6, 17);
    f.t.dialogs.clear();
    f.t.dialogs.answer(mrOk);
    f.editor.souborProBanku();
    const QString file = f.bank.filePath(u"PRIKAZ3.xml"_s);
    QCOMPARE(f.texts(),
             (QStringList{u"počet 1 částka 5\u00a0000,00  EUR\rdatum 17.6.2024\rbanka KB EUR"_s,
                          u"Soubor SEPA pro banku: "_s + QDir::toNativeSeparators(file), u"zapsano"_s}));
    QCOMPARE(QDir(f.bank.path()).entryList(QDir::Files), QStringList{u"PRIKAZ3.xml"_s});
    QFile xml(file);
    QVERIFY(xml.open(QIODevice::ReadOnly));
    const QByteArray doc = xml.readAll();
    QVERIFY(doc.contains("<MsgId>PRIKAZ3</MsgId>"));
    QVERIFY(doc.contains("<InstdAmt Ccy=\"EUR\">5000.00</InstdAmt>"));
    QVERIFY(doc.contains("<IBAN>DE89370400440532013000</IBAN>"));
    QVERIFY(doc.contains("<Ustrd>V5</Ustrd>"));
    // The list of EUR invoices starts again: the invoice is covered now.
    QCOMPARE(f.editor.bank().currency, u"EUR"_s);
    QCOMPARE(f.rowOf(u"202400005"_s), -1);
}

void TstPaymentOrderEditor::deleteLastBatch() {
    Fixture f(u"poe_delete"_s);
    f.editor.begin();
    // Cancelled: nothing deleted.
    f.t.dialogs.answer(mrCancel);
    QVERIFY(!f.editor.smazatPosledniDavku());
    QCOMPARE(f.t.dialogs.last().text, u"Opravdu smazat dávku č. 2 ?"_s);
    QCOMPARE(f.store.lastBatch(), 2);
    f.t.dialogs.answer(mrOk);
    QVERIFY(f.editor.smazatPosledniDavku());
    QCOMPARE(f.editor.deleteCaption(), u"smazat poslední dávku č. 1"_s);
    // The unpaid order of 6 000 is gone: the first invoice is listed again.
    QVERIFY(f.rowOf(u"202400001"_s) >= 0);
    // Batch 1 has been paid by the bank: refused, naming it.
    f.t.dialogs.answer(mrOk);
    const QString refused = refusalOf([&] { f.editor.smazatPosledniDavku(); });
    QVERIFY2(refused.startsWith(u"Dávku č. 1 nelze smazat"_s), qPrintable(refused));
    QCOMPARE(f.store.lastBatch(), 1);
    QVERIFY(f.t.dialogs.allAnswered());
}

void TstPaymentOrderEditor::savedLayout() {
    Fixture f(u"poe_layout"_s);
    QVERIFY(f.editor.savedLayout().isEmpty());
    QList<ColumnLayout::Column> columns = PaymentOrderEditor::designedColumns();
    QCOMPARE(columns.size(), PaymentOrderModel::idColumn() + 1);
    QCOMPARE(columns.last().field, u"id"_s);
    QVERIFY(!columns.last().visible);
    columns.move(4, 0);
    columns[0].width = 250;
    f.editor.ulozitNastaveni(columns);
    QCOMPARE(f.editor.savedLayout().first().field, u"D_ADRESA"_s);
    QCOMPARE(f.editor.savedLayout().first().width, 250);
    f.editor.smazatNastaveni();
    QVERIFY(f.editor.savedLayout().isEmpty());
    QVERIFY(!QFile::exists(f.t.file(u"saldoprik.slo"_s)));
    // A layout that cannot be written is refused, naming the file.
    QVERIFY(QDir().mkpath(f.t.file(u"saldoprik.slo"_s)));
    QCOMPARE(refusalOf([&] { f.editor.ulozitNastaveni(columns); }),
             u"Nastavení sloupců nelze uložit do "_s + f.t.file(u"saldoprik.slo"_s));
}

QTEST_MAIN(TstPaymentOrderEditor)
#include "tst_paymentordereditor.moc"
