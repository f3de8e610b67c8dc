#include "Refusals.h"
#include "ScriptedPicker.h"
#include "TestSession.h"
#include "common/Refusal.h"
#include "invoicing/ReceivedInvoice.h"
#include "invoicing/ReceivedInvoiceCommand.h"
#include "invoicing/ReceivedInvoiceEditor.h"
#include "invoicing/ReceivedInvoiceStore.h"

#include <QFile>
#include <QSqlQuery>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace ReceivedInvoiceRules;

namespace {
// Every dopravce row as one text, to see that nothing changed.
QStringList carriers(Db& db) {
    QSqlQuery q =
        db.exec(u"SELECT CONCAT_WS('|', id, RAAL, ADRESA, UCET, IBAN, BIC) FROM dopravce ORDER BY id"_s);
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}

QString receivedOf(Db& db, const QString& cisloc) {
    return db
        .scalar(u"SELECT GROUP_CONCAT(CONCAT_WS('|', id, CFAKT, UCET, CAST(NC AS CHAR), CAST(NCSD AS CHAR), "
                "SPLATNOST) ORDER BY id) FROM pri_fakt WHERE CISLOC = ?"_s,
                {cisloc})
        .toString();
}

Money m(const char* text) {
    return *Money::parse(QString::fromLatin1(text));
}

// The editor without a window on the working row of an order, prepared by the command.
struct EditorRig {
    explicit EditorRig(const QString& name, const QString& cisloc = u"202400015"_s) : t(name) {
        t.db.execFile(fixturePath(u"invoicing/received.sql"_s));
        QVERIFY(command.prepare(cisloc));
        editor.begin();
    }
    TestSession t;
    ScriptedPicker picker;
    ReceivedInvoiceStore store{t.session.db, t.session.cisloPC};
    ReceivedInvoiceEditor editor{t.session, store, picker};
    ReceivedInvoiceCommand command{t.session, store};
};
} // namespace

// Recording a carrier's invoice: the amount rules, the working row made from the order, the
// write in one transaction, the questions of the command, and the editor's actions without a
// window.
class TstReceivedInvoice : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void amounts_data();
    void amounts();
    void checksBeforeWrite_data();
    void checksBeforeWrite();
    void eurInvoiceWithIbanOnly();
    void editorShowsPreparedRow();
    void editorAmountsAndDueDate();
    void carrierChosenNoneOrTyped();
    void editorWriteChecksAndWrites();
    void newInvoiceFromOrder();
    void writeStoresAccountAtCarrier();
    void freeTypedCarrierChangesNoCarrier();
    void failedWriteKeepsRecordedInvoice();
    void commandQuestions();
};

void TstReceivedInvoice::amounts_data() {
    QTest::addColumn<QString>("base");
    QTest::addColumn<bool>("vat21");
    QTest::addColumn<QString>("total");
    QTest::addColumn<QString>("baseFromTotal");
    QTest::newRow("21 %") << u"1000.00"_s << true << u"1210.00"_s << u"1000.00"_s;
    QTest::newRow("0 %") << u"1000.00"_s << false << u"1000.00"_s << u"1000.00"_s;
    QTest::newRow("half haler up") << u"0.50"_s << true << u"0.61"_s << u"0.50"_s;
    QTest::newRow("credit note") << u"-1000.00"_s << true << u"-1210.00"_s << u"-1000.00"_s;
}

void TstReceivedInvoice::amounts() {
    QFETCH(QString, base);
    QFETCH(bool, vat21);
    QFETCH(QString, total);
    QFETCH(QString, baseFromTotal);
    const Money t = totalFromBase(*Money::parse(base), vat21);
    QCOMPARE(t, *Money::parse(total));
    QCOMPARE(ReceivedInvoiceRules::baseFromTotal(t, vat21), *Money::parse(baseFromTotal));
    // 1 000,00 with VAT is 826,45 without (826,4463 rounded once).
    QCOMPARE(ReceivedInvoiceRules::baseFromTotal(m("1000.00"), true), m("826.45"));
    QCOMPARE(ReceivedInvoiceRules::baseFromTotal(m("1000.00"), false), m("1000.00"));
    QCOMPARE(dueDate(QDate(2024, 6, 14), 60), QDate(2024, 8, 13));
}

void TstReceivedInvoice::checksBeforeWrite_data() {
    QTest::addColumn<QString>("vs");
    QTest::addColumn<QString>("ucet");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("field");
    const int vs = int(Problem::Field::Vs), account = int(Problem::Field::Account);
    QTest::newRow("no VS") << u" "_s << u"2000145399/0800"_s << u"Není vyplněn VS"_s << vs;
    QTest::newRow("no account") << u"77"_s << u""_s << u"Není vyplněn účet"_s << account;
    QTest::newRow("failing check") << u"77"_s << u"2000145398/0800"_s << u"kontrola modulo 11"_s << account;
    QTest::newRow("no bank code") << u"77"_s << u"2000145399"_s << u"nemá kód banky"_s << account;
    QTest::newRow("good") << u"77"_s << u"19-2000145399/0800"_s << QString() << -1;
    QTest::newRow("rate with a comma") << u"77"_s << u"19-2000145399/0800"_s << QString() << -2;
    QTest::newRow("rate not a number")
        << u"77"_s << u"19-2000145399/0800"_s << u"Kurz 25,1x není"_s << int(Problem::Field::Rate);
}

void TstReceivedInvoice::checksBeforeWrite() {
    QFETCH(QString, vs);
    QFETCH(QString, ucet);
    QFETCH(QString, message);
    QFETCH(int, field);
    ReceivedInvoice r;
    r.cfakt = vs;
    r.ucet = ucet;
    r.kurz = field == int(Problem::Field::Rate) ? u"25,1x"_s : field == -2 ? u"25,125"_s : QString();
    if (field == -2)
        QCOMPARE(*rateText(r.kurz), u"25.125"_s);
    const std::optional<Problem> p = checkForWrite(r);
    QCOMPARE(p.has_value(), !message.isEmpty());
    if (p) {
        QVERIFY2(p->message.contains(message), qPrintable(p->message));
        QCOMPARE(int(p->field), field);
    }
}

void TstReceivedInvoice::editorShowsPreparedRow() {
    EditorRig r(u"prifak_editor_begin"_s);
    ReceivedInvoiceEditor& e = r.editor;
    QCOMPARE(e.base, u"1\u00a0000,00"_s);
    QCOMPARE(e.total, u"1\u00a0210,00"_s);
    QCOMPARE(e.row.kurz, u"1"_s);
    QVERIFY(e.vat21);
    QVERIFY(!e.confirmed && !e.writeEnabled());
    QCOMPARE(e.confirmationCaption(), u"účet zkontrolován, uložit u dopravce KOV1 / 3"_s);
    QCOMPARE(e.focus, u"DBEdit15"_s);
    // The next showing starts over, except for the due days.
    e.days = 45;
    e.confirmed = true;
    e.vat21 = false;
    e.begin();
    QVERIFY(!e.confirmed && e.vat21);
    QCOMPARE(e.days, 45);
}

void TstReceivedInvoice::editorAmountsAndDueDate() {
    EditorRig r(u"prifak_editor_amounts"_s);
    ReceivedInvoiceEditor& e = r.editor;
    e.total = u"1000"_s;
    e.leaveTotal();
    QCOMPARE(e.base, u"826,45"_s);
    QCOMPARE(e.row.nc, m("826.45"));
    e.vat21 = false;
    e.chooseVat();
    QCOMPARE(e.total, u"826,45"_s);
    e.vat21 = true;
    e.base = u"1 000,00"_s;
    e.leaveBase();
    QCOMPARE(e.total, u"1\u00a0210,00"_s);
    // A text that is no amount is refused and changes nothing.
    e.base = u"12x"_s;
    QCOMPARE(refusalOf([&] { e.leaveBase(); }), u"Částka 12x není číslo."_s);
    QCOMPARE(e.row.ncsd, m("1210"));
    QCOMPARE(e.base, u"12x"_s);

    e.row.datum = QDate(2024, 6, 1);
    e.days = 30;
    e.changeReceived();
    QCOMPARE(e.row.splatnost, QDate(2024, 7, 1));
    QCOMPARE(dueDate(QDate(), 30), QDate());
}

void TstReceivedInvoice::carrierChosenNoneOrTyped() {
    EditorRig r(u"prifak_editor_carrier"_s);
    ReceivedInvoiceEditor& e = r.editor;
    e.focus.clear();
    r.picker.answers << u"5"_s;
    e.pickCarrier();
    QCOMPARE(r.picker.requests.last().mode, 0);
    QCOMPARE(r.picker.requests.last().caption, u"    vyhledat dopravce"_s);
    QCOMPARE(e.row.dId, 5);
    QCOMPARE(e.row.dRaal, u"JIN"_s);
    QCOMPARE(e.row.dAdresa, u"Jiný dopravce"_s);
    QCOMPARE(e.row.ucet, u"2000145399/0800"_s);
    QVERIFY(e.row.iban.isEmpty() && e.row.bic.isEmpty());
    QCOMPARE(e.confirmationCaption(), u"účet zkontrolován, uložit u dopravce JIN / 5"_s);
    QVERIFY(e.focus.isEmpty());
    // None chosen: detached, the account stays, the cursor to "RAAL".
    e.pickCarrier();
    QCOMPARE(e.row.dId, 0);
    QVERIFY(e.row.dRaal.isEmpty());
    QCOMPARE(e.row.ucet, u"2000145399/0800"_s);
    QCOMPARE(e.confirmationCaption(), u"účet zkontrolován"_s);
    QCOMPARE(e.focus, u"DBEdit1"_s);
    // The name typed by hand: detached, and the old carrier's account emptied.
    r.picker.answers << u"3"_s;
    e.pickCarrier();
    QCOMPARE(e.row.bic, u"GIBACZPX"_s);
    e.row.dAdresa = u"Někdo jiný"_s;
    e.typeCarrierName();
    QCOMPARE(e.row.dId, 0);
    QVERIFY(e.row.dRaal.isEmpty() && e.row.ucet.isEmpty() && e.row.iban.isEmpty() && e.row.bic.isEmpty());
    QCOMPARE(e.row.dAdresa, u"Někdo jiný"_s);
}

void TstReceivedInvoice::editorWriteChecksAndWrites() {
    EditorRig r(u"prifak_editor_write"_s);
    ReceivedInvoiceEditor& e = r.editor;
    Db& db = r.t.session.db;
    const auto written = [&] {
        return db.scalar(u"SELECT COUNT(*) FROM pri_fakt WHERE CISLOC = '202400015'"_s).toInt();
    };
    // Without the confirmation nothing happens.
    QVERIFY(!e.write());
    QVERIFY(r.t.dialogs.calls().isEmpty());
    e.confirmed = true;
    // Each failing check: its box, its field, nothing written.
    const struct {
        const char* vs;
        const char* kurz;
        QString message;
        const char* field;
    } refused[] = {{" ", "1", u"Není vyplněn VS"_s, "DBEdit15"},
                   {"KD-55", "1,x", u"Kurz 1,x není kladné číslo."_s, "DBEdit13"}};
    for (const auto& c : refused) {
        e.row.cfakt = QString::fromUtf8(c.vs);
        e.row.kurz = QString::fromUtf8(c.kurz);
        QVERIFY(!e.write());
        QCOMPARE(r.t.dialogs.last().kind, ScriptedDialogs::Kind::ShowInfo);
        QCOMPARE(r.t.dialogs.last().caption, u"Pozor"_s);
        QCOMPARE(r.t.dialogs.last().text, c.message);
        QCOMPARE(e.focus, QString::fromLatin1(c.field));
    }
    e.row.kurz = u"1"_s;
    // An amount refused when its field was left is not written as the amount before it.
    e.total = u"12x"_s;
    QCOMPARE(refusalOf([&] { e.write(); }), u"Částka 12x není číslo."_s);
    QCOMPARE(e.focus, u"DBEdit17"_s);
    QCOMPARE(written(), 0);
    e.total = u"1\u00a0210,00"_s;

    // "IBAN" from a Czech account, refused (caption "IBAN", back to the account) for none.
    e.row.ucet = u"2000145398/0800"_s;
    try {
        e.makeIban();
        QFAIL("no refusal");
    } catch (const Refusal& refusal) {
        QCOMPARE(refusal.caption(), u"IBAN"_s);
    }
    QCOMPARE(e.focus, u"DBEdit10"_s);
    e.row.ucet = u" 2000145399/0800 "_s;
    e.makeIban();
    QCOMPARE(e.row.iban, u"CZ7908000000002000145399"_s);

    QFile pdf(r.t.file(u"fa.pdf"_s));
    QVERIFY(pdf.open(QIODevice::WriteOnly));
    pdf.close();
    QVERIFY(e.write());
    QVERIFY(e.written);
    QVERIFY(!QFile::exists(r.t.file(u"fa.pdf"_s)));
    QVERIFY(receivedOf(db, u"202400015"_s).contains(u"|KD-55|2000145399/0800|1000.00|1210.00|"_s));
}

void TstReceivedInvoice::newInvoiceFromOrder() {
    TestSession t(u"prifak_new"_s);
    t.db.execFile(fixturePath(u"invoicing/received.sql"_s));
    ReceivedInvoiceStore store(t.session.db, t.session.cisloPC);
    store.prepareNew(u"202400015"_s);
    const ReceivedInvoice r = store.load();
    const QDate today = t.session.db.scalar(u"SELECT CURDATE()"_s).toDate();
    QCOMPARE(r.cisloc, u"202400015"_s);
    QCOMPARE(r.cfaktvf, u"240100001"_s);
    QCOMPARE(r.datum, today);
    QCOMPARE(r.splatnostDni, 30);
    QCOMPARE(r.splatnost, today.addDays(30));
    QCOMPARE(r.nc, m("1000"));
    QCOMPARE(r.ncsd, m("1210"));
    QCOMPARE(r.pcczk, m("1256.25"));
    QCOMPARE(r.ucet, u"19-2000145399/0800"_s);
    QCOMPARE(r.bic, u"GIBACZPX"_s);
    QCOMPARE(r.dId, 3);
    QVERIFY(r.cfakt.isEmpty());
}

void TstReceivedInvoice::writeStoresAccountAtCarrier() {
    TestSession t(u"prifak_write"_s);
    t.db.execFile(fixturePath(u"invoicing/received.sql"_s));
    ReceivedInvoiceStore store(t.session.db, t.session.cisloPC);
    store.prepareNew(u"202400015"_s);
    ReceivedInvoice r = store.load();
    r.cfakt = u"KD-2024-9"_s;
    r.ucet = u"2000145399/0800"_s;
    r.iban = u"CZ7908000000002000145399"_s;
    r.ncsd = m("1000");
    r.nc = baseFromTotal(r.ncsd, true);
    store.write(r);
    QVERIFY(
        receivedOf(t.session.db, u"202400015"_s).contains(u"|KD-2024-9|2000145399/0800|826.45|1000.00|"_s));
    // The carrier by id and every entry with its code take the account; others stay.
    QCOMPARE(carriers(t.session.db),
             (QStringList{
                 u"3|KOV1|Kovář Doprava s.r.o., Plzeň|2000145399/0800|CZ7908000000002000145399|GIBACZPX"_s,
                 u"4|KOV1|Kovář Doprava (pobočka)|2000145399/0800|CZ7908000000002000145399|GIBACZPX"_s,
                 u"5|JIN|Jiný dopravce|2000145399/0800||"_s}));
}

void TstReceivedInvoice::freeTypedCarrierChangesNoCarrier() {
    TestSession t(u"prifak_free"_s);
    t.db.execFile(fixturePath(u"invoicing/received.sql"_s));
    const QStringList before = carriers(t.session.db);
    ReceivedInvoiceStore store(t.session.db, t.session.cisloPC);
    ScriptedPicker picker;
    ReceivedInvoiceEditor e(t.session, store, picker);
    store.prepareNew(u"202400015"_s);
    e.begin();
    e.row.dAdresa = u"Dopravce z ulice"_s;
    e.typeCarrierName();
    e.row.cfakt = u"1"_s;
    e.row.ucet = u"19-2000145399/0800"_s;
    e.confirmed = true;
    QVERIFY(e.write());
    QCOMPARE(carriers(t.session.db), before);
    QCOMPARE(
        t.session.db
            .scalar(
                u"SELECT CONCAT(D_id, '|', D_RAAL, '|', D_ADRESA) FROM pri_fakt WHERE CISLOC = '202400015'"_s)
            .toString(),
        u"0||Dopravce z ulice"_s);
}

// A write that fails half way (here the carrier's update) leaves the received invoice recorded
// before and the address book as they were.
void TstReceivedInvoice::failedWriteKeepsRecordedInvoice() {
    TestSession t(u"prifak_fail"_s);
    t.db.execFile(fixturePath(u"invoicing/received.sql"_s));
    t.db.execSql(u"CREATE TRIGGER dopravce_stop BEFORE UPDATE ON dopravce FOR EACH ROW "
                 "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'carrier update refused'"_s);
    const QString before = receivedOf(t.session.db, u"202400017"_s);
    const QStringList carriersBefore = carriers(t.session.db);
    ReceivedInvoiceStore store(t.session.db, t.session.cisloPC);
    store.prepareCorrection(u"202400017"_s);
    ReceivedInvoice r = store.load();
    QCOMPARE(r.id, 40);
    r.cfakt = u"JD-78"_s;
    bool failed = false;
    try {
        store.write(r);
    } catch (const DbError& e) {
        failed = true;
        QVERIFY2(e.text().contains(u"carrier update refused"_s), qPrintable(e.text()));
    }
    QVERIFY(failed);
    QCOMPARE(receivedOf(t.session.db, u"202400017"_s), before);
    QCOMPARE(carriers(t.session.db), carriersBefore);
    // Once the carrier can be written, the same row goes in under its id.
    t.db.execSql(u"DROP TRIGGER dopravce_stop"_s);
    store.write(r);
    QVERIFY(receivedOf(t.session.db, u"202400017"_s).startsWith(u"40|JD-78|"_s));
}

void TstReceivedInvoice::commandQuestions() {
    TestSession t(u"prifak_command"_s);
    t.db.execFile(fixturePath(u"invoicing/received.sql"_s));
    t.session.db.exec(u"UPDATE pri_fakt SET PCPRACUJE = 'DU'"_s);
    ReceivedInvoiceStore store(t.session.db, t.session.cisloPC);
    ReceivedInvoiceCommand c(t.session, store);
    QVERIFY(!c.prepare(u"202400016"_s));
    QCOMPARE(t.dialogs.last().kind, ScriptedDialogs::Kind::ShowError);
    QCOMPARE(t.dialogs.last().text, u"Tento doklad není vyfakturován. "_s);

    t.dialogs.press(u"zpět"_s);
    QVERIFY(!c.prepare(u"202400017"_s));
    const ScriptedDialogs::Call& q = t.dialogs.last();
    QCOMPARE(q.caption, u"Přijatá faktura"_s);
    QCOMPARE(q.text, u"Objednávka má již přijatou fakturu?\rVS faktury JD-77"_s);
    QCOMPARE(q.shownButtons, (QStringList{u"Opravit"_s, u"zpět"_s}));
    QCOMPARE(q.type, MsgType::Warning);
    // "zpět" releases nothing.
    QCOMPARE(t.session.db.scalar(u"SELECT PCPRACUJE FROM pri_fakt"_s).toString(), u"DU"_s);

    t.dialogs.press(u"Opravit"_s);
    QVERIFY(c.prepare(u"202400017"_s));
    QCOMPARE(store.load().cfakt, u"JD-77"_s);
    c.finish();
    QCOMPARE(t.session.db.scalar(u"SELECT PCPRACUJE FROM pri_fakt"_s).toString(), QString());
    QVERIFY(t.dialogs.allAnswered());

    // An order without a recorded invoice opens on a new row.
    QVERIFY(c.prepare(u"202400015"_s));
    QCOMPARE(store.load().cisloc, u"202400015"_s);
}

// An invoice in EUR of a carrier abroad: no Czech account, its IBAN checked by modulo 97 instead.
void TstReceivedInvoice::eurInvoiceWithIbanOnly() {
    ReceivedInvoice r;
    r.cfakt = u"RE-17"_s;
    r.mena = u"EUR"_s;
    r.dAdresa = u"Müller GmbH"_s;
    r.iban = u"DE89 3704 0044 0532 0130 00"_s;
    QVERIFY(!checkForWrite(r));
    r.iban = u"DE88370400440532013000"_s;
    const std::optional<Problem> bad = checkForWrite(r);
    QVERIFY(bad);
    QCOMPARE(
        bad->message,
        u"IBAN DE88370400440532013000 (Dopravce Müller GmbH) není platný (kontrolní číslice nesouhlasí)."_s);
    QCOMPARE(bad->field, Problem::Field::Account);
    // In CZK the Czech account stays required.
    r.iban = u"DE89370400440532013000"_s;
    r.mena = u"CZK"_s;
    QCOMPARE(checkForWrite(r)->message, u"Není vyplněn účet"_s);
}

QTEST_GUILESS_MAIN(TstReceivedInvoice)
#include "tst_receivedinvoice.moc"
