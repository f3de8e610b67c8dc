// The order editor's logic over real working tables: numbering and the header of "Zapsat", the
// checks in their order, the stops and their displays, the carrier and payer blocks, ZISK.
#include "OrderTestSupport.h"

#include <QSqlQuery>
#include <QTest>

using namespace Qt::StringLiterals;

// Drives the order editor without any window, through an EditorRig that joins a store, an editor
// and a scripted picker on a TestSession. Apart from the plain profit calculation, each test loads
// the fixture, fills the working tables with prepareNew() or prepareCopyOf(), and then calls
// begin(), whose first argument is the mode. User actions are editor calls, and answers to dialogs
// and pick-lists are queued before the call that consumes them. Results are read from the editor's
// public state, from the recorded dialogs and requests, or by SQL from the tables. Methods ending
// in _data supply the rows for the test of the same name.
class TstOrderStore : public QObject {
    Q_OBJECT

    QString one(TestSession& t, const QString& sql, const QVariantList& binds = {}) {
        // The value comes back as text whatever the column's type, so counts and ids are compared
        // with strings such as "1".
        return t.db.db().scalar(sql, binds).toString();
    }

private Q_SLOTS:
    // The expected values follow pc x kurzp - nc - provize, rounded to whole hundreds. In the
    // first row 1010 x 25 is 25250, less 20000 and 500 leaves 4750, which rounds up to 4800.
    void profitRoundsToHundreds_data() {
        QTest::addColumn<QString>("pc");
        QTest::addColumn<QString>("kurzp");
        QTest::addColumn<QString>("nc");
        QTest::addColumn<QString>("provize");
        QTest::addColumn<QString>("zisk");
        QTest::newRow("EUR sale") << u"1010"_s << u"25"_s << u"20000"_s << u"500"_s << u"4800.00"_s;
        // One hundredth under the midpoint must go down, so the rounding has to see the hundredths
        // and not a value already rounded to 4750.
        QTest::newRow("just below half") << u"4749.99"_s << u"1"_s << u"0"_s << u"0"_s << u"4700.00"_s;
        // A midpoint goes away from zero on the negative side too: -4750 becomes -4800, not -4700.
        QTest::newRow("negative half") << u"0"_s << u"1"_s << u"4750"_s << u"0"_s << u"-4800.00"_s;
        // Four-place arithmetic: 0.0002 x 2.5 is 0.0005, not a binary fraction below it.
        QTest::newRow("rate with decimals")
            << u"1999.98"_s << u"25.0250"_s << u"0"_s << u"0"_s << u"50000.00"_s;
    }
    // Runs once per row above, and a failure is reported under the row's name. The amounts stay
    // text until Money::parse(), so no binary floating point gets in on the way.
    void profitRoundsToHundreds() {
        QFETCH(QString, pc);
        QFETCH(QString, kurzp);
        QFETCH(QString, nc);
        QFETCH(QString, provize);
        QFETCH(QString, zisk);
        // The fourth argument is held at 1, so only the selling side is converted by a rate in
        // these rows. parse() gives an optional that is dereferenced unchecked, so every text in
        // the rows must be a valid amount.
        const Money z = orderProfit(*Money::parse(pc), *Money::parse(kurzp), *Money::parse(nc),
                                    Money::fromWhole(1), *Money::parse(provize));
        QCOMPARE(z.toString(2), zisk);
    }

    // The example end to end: checks in order, numbering in the order's year, the texts.
    void newOrderNumberedInItsYear() {
        TestSession t(u"ord_new"_s);
        loadFixture(t);
        EditorRig r(t);
        // The working tables are prepared before begin(), which then sets the defaults checked
        // below: CZK, 60 days and the focus in the carrier code.
        r.store.prepareNew();
        r.editor.begin(0, {}, {}, {}, {}, false);
        QCOMPARE(r.editor.value(u"MENA"_s).toString(), u"CZK"_s);
        QCOMPARE(r.editor.value(u"SPLATNOSTDNI"_s).toInt(), 60);
        QCOMPARE(r.editor.focus, u"D_RAAL"_s);
        QVERIFY(!r.editor.fakturaEnabled);
        QVERIFY(r.editor.nefakturovatVisible);

        // Setting the field alone is not what is tested here: leaveDatum() stands for leaving the
        // date and carries its year into ROK, which later decides the number series.
        r.editor.setValue(u"DATUM"_s, QDate(2021, 3, 4));
        r.editor.leaveDatum();
        QCOMPARE(r.editor.value(u"ROK"_s).toInt(), 2021);

        QStringList messages;
        bool enabled = true;
        // One attempt at writing. The dialog text is kept only when the attempt is refused, and
        // `enabled` stays true only if "Zapsat" is still enabled after every attempt, refused or
        // not.
        auto tryWrite = [&] {
            const bool ok = r.editor.zapsat();
            if (!ok)
                messages << t.dialogs.last().text;
            enabled = enabled && r.editor.zapsatEnabled;
            return ok;
        };
        // Between attempts just the missing item is supplied, so each new message shows that the
        // previous check now passes and the next one is reached. A change in the order of the
        // checks changes the list compared below.
        QVERIFY(!tryWrite());
        r.add(StopSide::Loading, u"Praha"_s, 1);
        r.add(StopSide::Loading, u"Brno"_s, 2);
        QVERIFY(!tryWrite());
        r.add(StopSide::Unloading, u"Berlin"_s, 3);
        QVERIFY(!tryWrite());
        r.editor.setValue(u"P_id"_s, 7);
        QVERIFY(!tryWrite());
        QCOMPARE(r.editor.focus, u"ButtonDnovy"_s);
        QCOMPARE(messages, (QStringList{u"Není zadána nakládka"_s, u"Není zadána vykládka"_s,
                                        u"Není zadán plátce"_s, u"Dopravce není uložen."_s}));
        QCOMPARE(t.dialogs.last().caption, u"Chyba"_s);

        r.editor.setValue(u"D_id"_s, 1);
        // True picks the selling side: it is MENAP and KURZP that hold EUR and 25.00 in the
        // written row. The purchase side stays in CZK, so the profit is 1010 x 25 - 20000 - 500 =
        // 4750, stored as 4800.00.
        r.editor.chooseCurrency(true, u"EUR"_s);
        r.editor.pc = Money::fromWhole(1010);
        r.editor.nc = Money::fromWhole(20000);
        r.editor.provize = Money::fromWhole(500);
        // An empty file stands in for a PDF left by earlier work. It must exist before the write,
        // or the check that a successful write removes it would prove nothing.
        QFile pdf(t.file(u"obj.pdf"_s));
        QVERIFY(pdf.open(QIODevice::WriteOnly));
        pdf.close();
        QVERIFY(tryWrite());
        // A written new order leaves minus its CISLOC in tag. The number is the year followed by
        // five digits of CISOBJ: 2021 and 860 give 202100860.
        QCOMPARE(r.editor.tag, -202100860);
        QVERIFY(enabled);
        QVERIFY(!QFile::exists(t.file(u"obj.pdf"_s)));

        // ZISK is cast to text so that its decimals are compared exactly as stored, without a trip
        // through a double.
        QSqlQuery q = t.db.db().exec(
            u"SELECT CISOBJ, ROK, N_TXT, N_MISTO, V_MISTO, CAST(ZISK AS CHAR), KURZP, MENAP, CISLOFAKT, "
            "id > 0 FROM obj WHERE CISLOC = '202100860'"_s);
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 860);
        QCOMPARE(q.value(1).toInt(), 2021);
        QCOMPARE(q.value(2).toString(), u"1. Praha\r\n2. Brno"_s);
        QCOMPARE(q.value(3).toString(), u"Praha"_s);
        QCOMPARE(q.value(4).toString(), u"Berlin"_s);
        QCOMPARE(q.value(5).toString(), u"4800.00"_s);
        QCOMPARE(Money::fromVariant(q.value(6))->toString(2), u"25.00"_s);
        QCOMPARE(q.value(7).toString(), u"EUR"_s);
        // QString comparison treats null and empty alike, so this accepts either a NULL or an
        // empty CISLOFAKT, but not the "N" of an order marked not to be invoiced.
        QCOMPARE(q.value(8).toString(), QString());
        QVERIFY(q.value(9).toBool());
        // Each stop must carry the order's number and year as well as its own place. The last part
        // is the place id given to add(), 1 for Praha and 2 for Brno.
        QCOMPARE(one(t, u"SELECT GROUP_CONCAT(CONCAT(PORADI, N_MISTO, ':', CISOBJ, ':', ROK, ':', N_id) "
                        u"ORDER BY PORADI) "
                        "FROM obj_nakla WHERE CISLOC = '202100860'"_s),
                 u"1Praha:860:2021:1,2Brno:860:2021:2"_s);
        QCOMPARE(
            one(t,
                u"SELECT COUNT(*) FROM obj_vykla WHERE CISLOC = '202100860' AND CISOBJ = 860 AND ROK = '2021'"_s),
            u"1"_s);
    }

    void nefakturovatMarksTheOrder() {
        TestSession t(u"ord_nefa"_s);
        loadFixture(t);
        EditorRig r(t);
        r.store.prepareNew();
        r.editor.begin(0, {}, {}, {}, {}, false);
        r.add(StopSide::Loading, u"Praha"_s);
        r.add(StopSide::Unloading, u"Brno"_s);
        r.editor.setValue(u"P_id"_s, 7);
        r.editor.setValue(u"D_id"_s, 1);
        // Ticked after begin() and before zapsat(), which turns the tick into the mark "N" in the
        // column that otherwise holds the invoice number.
        r.editor.nefakturovatChecked = true;
        QVERIFY(r.editor.zapsat());
        // The sign is turned to get CISLOC back from tag.
        QCOMPARE(one(t, u"SELECT CISLOFAKT FROM obj WHERE CISLOC = ?"_s, {QString::number(-r.editor.tag)}),
                 u"N"_s);
    }

    void loadingStopsAndTheirDisplay() {
        TestSession t(u"ord_stops"_s);
        loadFixture(t);
        EditorRig r(t);
        r.store.prepareNew();
        r.editor.begin(0, {}, {}, {}, {}, false);
        for (const QString& p : {u"A"_s, u"B"_s, u"C"_s})
            r.add(StopSide::Loading, p);
        // A reference to the editor's own panel, so each check below sees the state left by the
        // latest call.
        StopPanel& n = r.editor.loading;
        // With three stops stored, the panel already offers the next free number.
        QCOMPARE(n.poradi, 4);
        // Only the last stop may be deleted, which keeps the numbers without gaps: stop 2 of 3 can
        // be rewritten but not removed, stop 3 can be both.
        r.editor.selectStop(StopSide::Loading, 2);
        QVERIFY(!n.smazat);
        QVERIFY(n.rewriting);
        QCOMPARE(n.memo, u"B"_s);
        r.editor.selectStop(StopSide::Loading, 3);
        QVERIFY(n.smazat);
        r.editor.deleteStop(StopSide::Loading);
        // Deleting also takes the panel out of rewriting. Otherwise the next add would aim at a
        // stop that is gone; instead D becomes a new stop under the freed number 3.
        QVERIFY(!n.smazat && !n.rewriting && n.memo.isEmpty());
        QCOMPARE(n.poradi, 3);
        r.add(StopSide::Loading, u"D"_s);
        QCOMPARE(OrderStore::stopText(r.store.stops(StopSide::Loading)), u"1. A\r\n2. B\r\n3. D"_s);

        // Rewriting stop 1 keeps its number; a second line shows as a row of its own.
        r.editor.selectStop(StopSide::Loading, 1);
        n.memo = u"A2"_s;
        // While a stop is selected, the same call that adds a stop overwrites the selected one.
        r.editor.addStop(StopSide::Loading);
        // The second line is put straight into the working table, behind the editor's back, so
        // rebuild() has to run before the display shows it.
        t.db.db().exec(u"UPDATE tmpDUon SET N_MISTO2 = 'rampa' WHERE PORADI = 2"_s);
        r.editor.rebuild(StopSide::Loading);
        QSqlQuery q = t.db.db().exec(r.store.displayQuery(StopSide::Loading));
        QStringList rows;
        while (q.next())
            rows << q.value(0).toString() + u"|"_s + q.value(1).toString() + u"|"_s + q.value(2).toString();
        // The first column is the number to show and is blank on the second line of a stop. The
        // third repeats the stop's number on both rows, so either row can be traced back to stop
        // 2.
        QCOMPARE(rows, (QStringList{u"1|A2|1"_s, u"2|B|2"_s, u"|rampa|2"_s, u"3|D|3"_s}));
        QCOMPARE(r.store.firstPlace(StopSide::Loading), u"A2"_s);
    }

    void perStopPricesSetTheSellingPrice() {
        TestSession t(u"ord_pcr"_s);
        loadFixture(t);
        EditorRig r(t);
        r.store.prepareNew();
        r.editor.begin(0, {}, {}, {}, {}, false);
        // The last argument is the stop's own price. 1000 and 500 add up to a selling price of
        // 1500, P_PCR becomes "A", and the price box is emptied for the next stop.
        r.add(StopSide::Unloading, u"Berlin"_s, 3, Money::fromWhole(1000));
        r.add(StopSide::Unloading, u"Wien"_s, 0, Money::fromWhole(500));
        QCOMPARE(r.editor.pc, Money::fromWhole(1500));
        QCOMPARE(r.editor.value(u"P_PCR"_s).toString(), u"A"_s);
        QVERIFY(r.editor.stopPrice.isZero());

        // Rewriting without touching the box keeps the price selecting loaded into it.
        r.editor.selectStop(StopSide::Unloading, 2);
        QCOMPARE(r.editor.stopPrice, Money::fromWhole(500));
        r.editor.addStop(StopSide::Unloading);
        QCOMPARE(r.editor.pc, Money::fromWhole(1500));

        // Each rewrite sets the price to the new sum while it is not 0; a sum of 0 clears
        // P_PCR and leaves the price as it stood.
        auto zero = [&](int stop) {
            // Selecting comes first because it loads the stored price into the box; a zero set
            // earlier would be overwritten by it.
            r.editor.selectStop(StopSide::Unloading, stop);
            r.editor.stopPrice = Money();
            r.editor.addStop(StopSide::Unloading);
        };
        // Stop 1 at zero leaves 0 + 500, so the price follows the sum down to 500. Zeroing stop 2
        // then makes the sum 0, the case in which the price is kept.
        zero(1);
        QCOMPARE(r.editor.pc, Money::fromWhole(500));
        QCOMPARE(r.editor.value(u"P_PCR"_s).toString(), u"A"_s);
        zero(2);
        QCOMPARE(r.editor.value(u"P_PCR"_s).toString(), QString());
        QCOMPARE(r.editor.pc, Money::fromWhole(500));
    }

    void placesFromTheListAndNew() {
        TestSession t(u"ord_places"_s);
        loadFixture(t);
        EditorRig r(t);
        r.store.prepareNew();
        r.editor.begin(0, {}, {}, {}, {}, false);
        // The picker answers with an id, and the editor turns it into the text of the place: 2
        // gives "Brno" in the memo.
        r.picker.answers << u"2"_s;
        r.editor.pickPlace(StopSide::Loading);
        QCOMPARE(r.picker.requests.last().mode, 1);
        QCOMPARE(r.picker.requests.last().caption, u"    vyhledat místo"_s);
        QCOMPARE(r.editor.loading.memo, u"Brno"_s);
        // Edited after picking: the list's id stays with the edited text.
        r.editor.loading.memo = u"Brno, sklad 2"_s;
        r.editor.addStop(StopSide::Loading);
        // The id is read back from the stored stop rather than from the panel, so it must have
        // survived both the edit and the adding.
        QCOMPARE(r.store.stop(StopSide::Loading, 1)->placeId, 2);

        r.editor.unloading.memo = u"Plzeň"_s;
        // Queued before savePlace(), which asks its question during the call.
        t.dialogs.answerYes();
        r.editor.savePlace(StopSide::Unloading);
        QCOMPARE(t.dialogs.last().text, u"uložit nové Místo?"_s);
        // The row is found by the id in the panel, so this checks both that the place was inserted
        // and that the panel took over the new id.
        QCOMPARE(one(t, u"SELECT ADRESA FROM mista WHERE id = ?"_s, {r.editor.unloading.placeId}),
                 u"Plzeň"_s);
    }

    // `towards` is the control the focus is moving to, `picks` the number of pick-lists opened,
    // `dId` the carrier found or 0, and `focus` where the editor sends the focus afterwards.
    void carrierCodeLookup_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("towards");
        QTest::addColumn<int>("picks");
        QTest::addColumn<int>("dId");
        QTest::addColumn<QString>("focus");
        QTest::newRow("one, upper-cased") << u"ab12"_s << u"POPIS"_s << 0 << 1 << u"POPIS"_s;
        QTest::newRow("none") << u"QQ"_s << u"POPIS"_s << 0 << 0 << u"D_ADRESA"_s;
        QTest::newRow("two: the pick-list") << u"xy"_s << u"POPIS"_s << 1 << 3 << u"POPIS"_s;
        // On the way to this button or to the carrier's pick button the lookup is skipped, even
        // though ab12 would match carrier 1. The empty focus means no move is asked for, replacing
        // the D_RAAL that begin() left there.
        QTest::newRow("towards Zpět") << u"ab12"_s << u"ButtonZpet"_s << 0 << 0 << u""_s;
        QTest::newRow("towards ?") << u"ab12"_s << u"ButtonD"_s << 0 << 0 << u""_s;
    }
    void carrierCodeLookup() {
        QFETCH(QString, typed);
        QFETCH(QString, towards);
        QFETCH(int, picks);
        QFETCH(int, dId);
        QFETCH(QString, focus);
        TestSession t(u"ord_raal"_s);
        loadFixture(t);
        EditorRig r(t);
        r.store.prepareNew();
        r.editor.begin(0, {}, {}, {}, {}, false);
        // Queued for every row, but consumed only when the code matches more than one carrier;
        // `picks` proves that the other rows leave it alone.
        r.picker.answers << u"3"_s;
        r.editor.setValue(u"D_RAAL"_s, typed);
        r.editor.leaveRaal(towards);
        // The code is upper-cased in every row, including those where the lookup itself is
        // skipped.
        QCOMPARE(r.editor.value(u"D_RAAL"_s).toString(), dId == 3 ? u"XY"_s : typed.toUpper());
        QCOMPARE(int(r.picker.requests.size()), picks);
        QCOMPARE(r.editor.value(u"D_id"_s).toInt(), dId);
        QCOMPARE(r.editor.focus, focus);
        if (dId == 1) {
            // The carrier's fields, each from its own column.
            QCOMPARE(r.editor.value(u"D_ADRESA"_s).toString(), u"Doprava Novák, Brno"_s);
            QCOMPARE(r.editor.value(u"D_TELEFON"_s).toString(), u"541 000 111"_s);
            QCOMPARE(r.editor.value(u"D_EMAIL"_s).toString(), u"novak@doprava.cz"_s);
        }
    }

    void newCarrierQuestions() {
        TestSession t(u"ord_newcarrier"_s);
        loadFixture(t);
        EditorRig r(t);
        r.store.prepareNew();
        r.editor.begin(0, {}, {}, {}, {}, false);
        // Neither code nor address: refused after the question.
        t.dialogs.answerYes();
        r.editor.newCarrier();
        QCOMPARE(t.dialogs.last().text, u"Nejsou vyplněny údaje"_s);
        // An address without a code is enough.
        r.editor.setValue(u"D_ADRESA"_s, u"Nový dopravce"_s);
        t.dialogs.answerYes();
        r.editor.newCarrier();
        const int first = r.editor.value(u"D_id"_s).toInt();
        // The new id must lie above 3, the highest carrier id this class picks from the fixture.
        QVERIFY(first > 3);
        // With a carrier chosen: first "Dopravce existuje. Založit další?", Yes twice makes another.
        t.dialogs.clear();
        // Two answers are needed: one for the warning that a carrier exists, one for the question
        // whether to store it. Clearing the record first makes calls().first() the warning.
        t.dialogs.answerYes();
        t.dialogs.answerYes();
        r.editor.newCarrier();
        QCOMPARE(t.dialogs.calls().first().text, u"Dopravce existuje. Založit další?"_s);
        QCOMPARE(t.dialogs.calls().first().caption, u"Pozor"_s);
        QVERIFY(r.editor.value(u"D_id"_s).toInt() > first);
        // Both saves used the same address, so two rows show that the second one inserted a
        // carrier and did not overwrite the first.
        QCOMPARE(one(t, u"SELECT COUNT(*) FROM dopravce WHERE ADRESA = 'Nový dopravce'"_s), u"2"_s);

        // Saving changes without a carrier id refuses.
        r.editor.setValue(u"D_id"_s, 0);
        r.editor.saveCarrier();
        QCOMPARE(t.dialogs.last().text, u"Dopravce není založen."_s);
        QCOMPARE(r.editor.focus, u"D_RAAL"_s);
    }

    void payerBlock() {
        TestSession t(u"ord_payer"_s);
        loadFixture(t);
        EditorRig r(t);
        r.store.prepareNew();
        r.editor.begin(0, {}, {}, {}, {}, false);
        // Without a payer the result is an empty optional together with a message, which differs
        // from a payer whose addresses are blank.
        QVERIFY(!r.editor.payerEmails());
        QCOMPARE(t.dialogs.last().text, u"Není zadán plátce"_s);
        r.editor.correctPayer();
        // The second dialog comes from correctPayer(), which is refused here before any payer book
        // has been set.
        QCOMPARE(t.dialogs.calls().size(), 2);

        QList<std::pair<PayerBookRequest, int>> asked;
        // Replaces the address book window: it records what was asked and for which payer, and
        // answers with the saved payer's id. An empty optional would mean that nothing was saved.
        r.editor.setPayerBook([&](PayerBookRequest q, int id) -> std::optional<int> {
            asked.append({q, id});
            return 7;
        });
        r.editor.newPayer();
        // The book hands back only an id, so the payer's fields must have been loaded from the
        // database by the editor.
        QCOMPARE(r.editor.value(u"P_ICO"_s).toString(), u"12345678"_s);
        QCOMPARE(r.editor.value(u"P_id"_s).toInt(), 7);
        r.editor.correctPayer();
        QCOMPARE(asked.last().first, PayerBookRequest::Correct);
        QCOMPARE(asked.last().second, 7);
        // The blank third address keeps its place in the list, so the position still tells which
        // address it is.
        QCOMPARE(*r.editor.payerEmails(),
                 (QStringList{u"fa@odberatel.cz"_s, u"ucto@odberatel.cz"_s, u""_s, u"sef@odberatel.cz"_s}));

        // No answer is queued, so the picker returns nothing. Here that clears the payer chosen
        // before, unlike the date texts, where the field stays as it was.
        r.editor.pickPayer(); // nothing chosen
        QCOMPARE(r.picker.requests.last().mode, 5);
        QCOMPARE(r.editor.value(u"P_id"_s).toInt(), 0);
        QCOMPARE(r.editor.focus, u"P_ICO"_s);
    }

    void goodsTypesAndDateTexts() {
        TestSession t(u"ord_codes"_s);
        loadFixture(t);
        t.db.db().exec(u"INSERT INTO datum2_n (id, N_DATUM2) VALUES (5, 'do 12:00')"_s);
        EditorRig r(t);
        r.store.prepareNew();
        r.editor.begin(0, {}, {}, {}, {}, false);
        // The answers are used up in the order of the calls below: a goods type as its text, a
        // date text as its id, and an empty one for nothing chosen.
        r.picker.answers << u"palety"_s << u"5"_s << QString();
        r.editor.pickGoods();
        QCOMPARE(r.picker.requests.last().mode, 4);
        QCOMPARE(r.picker.requests.last().caption, u"    vyhledat typ"_s);
        QCOMPARE(r.editor.value(u"POPIS"_s).toString(), u"palety"_s);
        r.editor.pickDateText(StopSide::Unloading);
        QCOMPARE(r.picker.requests.last().mode, 2);
        // Id 5 was inserted into datum2_n, so the unloading side takes its texts from that table
        // as well and only the target field differs.
        QCOMPARE(r.editor.value(u"V_DATUM2"_s).toString(), u"do 12:00"_s);
        QCOMPARE(r.editor.focus, u"V_DATUM2"_s);
        r.editor.pickDateText(StopSide::Loading); // nothing chosen: the field stays
        QCOMPARE(r.editor.value(u"N_DATUM2"_s).toString(), QString());

        // Stored only on Yes.
        r.editor.setValue(u"N_DATUM2"_s, u"ráno"_s);
        // The same text is offered twice, first refused and then accepted. The count of 1 further
        // down would be 0 if Yes stored nothing.
        t.dialogs.answerNo();
        r.editor.saveDateText(StopSide::Loading);
        t.dialogs.answerYes();
        r.editor.saveDateText(StopSide::Loading);
        QCOMPARE(t.dialogs.last().text, u"uložit doplňující text?"_s);
        t.dialogs.answerYes();
        // Stores the text that the pick above left in POPIS.
        r.editor.saveGoods();
        QCOMPARE(t.dialogs.last().text, u"uložit typ zboží?"_s);
        QCOMPARE(one(t, u"SELECT COUNT(*) FROM datum2_n WHERE N_DATUM2 = 'ráno'"_s), u"1"_s);
        QCOMPARE(one(t, u"SELECT COUNT(*) FROM typzbozi WHERE POPIS = 'palety'"_s), u"1"_s);
    }

    // "Vytvořit fakturu" only when correcting an order without an invoice number; a written
    // invoice closes the editor without touching its result.
    void invoiceButtonRules_data() {
        // An empty `cisloc` means a new order. `enabled` is the state expected of the invoice
        // button and `zapsat` that of the write button; an invoiced order has both off.
        QTest::addColumn<QString>("cisloc");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("zapsat");
        QTest::newRow("new") << u""_s << 0 << false << true;
        QTest::newRow("correction, not invoiced") << u"202400001"_s << 1 << true << true;
        QTest::newRow("correction, invoiced") << u"202400004"_s << 1 << false << false;
    }
    void invoiceButtonRules() {
        QFETCH(QString, cisloc);
        QFETCH(int, mode);
        QFETCH(bool, enabled);
        QFETCH(bool, zapsat);
        TestSession t(u"ord_faktura"_s);
        loadFixture(t);
        EditorRig r(t);
        int invoiced = 0;
        // The first call reports that no invoice was written and the second that one was, so one
        // row of data covers both outcomes. The counter also shows whether the callback was
        // reached at all.
        r.editor.setInvoiceFromOrder([&](OrderEditor&) { return ++invoiced == 2; });
        if (cisloc.isEmpty())
            r.store.prepareNew();
        else
            r.store.prepareCopyOf(cisloc);
        // The invoice mark is read from the stored order and handed to begin(). For a new order no
        // row matches, so the mark is empty.
        const QString mark = one(t, u"SELECT CISLOFAKT FROM obj WHERE CISLOC = ?"_s, {cisloc});
        r.editor.begin(mode, {}, {}, {}, mark, !cisloc.isEmpty());
        QCOMPARE(r.editor.fakturaEnabled, enabled);
        QCOMPARE(r.editor.zapsatEnabled, zapsat);
        if (!enabled) {
            // A disabled button is enforced inside the method too: it returns false without
            // calling the callback.
            QVERIFY(!r.editor.vytvoritFakturu());
            QCOMPARE(invoiced, 0);
        } else {
            QVERIFY(!r.editor.vytvoritFakturu()); // no invoice written: the editor stays open
            QVERIFY(r.editor.fakturaEnabled);
            QVERIFY(r.editor.vytvoritFakturu());
            // tag still holds the mode given to begin(), so the caller does not take the written
            // invoice for a written order.
            QCOMPARE(r.editor.tag, mode);
        }
        r.editor.close();
        // close() enables the button again whatever the order was, so the state of one order does
        // not carry over into the next.
        QVERIFY(r.editor.fakturaEnabled);
    }

    void currenciesAndRates() {
        TestSession t(u"ord_rates"_s);
        loadFixture(t);
        // Takes away the rows the EUR rate is looked up in, to reach the case of a currency
        // without a known rate.
        t.db.db().exec(u"DELETE FROM faktbu WHERE MENA = 'EUR'"_s);
        EditorRig r(t);
        r.store.prepareNew();
        r.editor.begin(0, {}, {}, {}, {}, false);
        r.editor.chooseCurrency(false, u"EUR"_s);
        // False picks the purchase side, whose rate is KURZ. A missing rate gives 0 rather than
        // keeping the previous rate, and going back to CZK sets 1 again.
        QVERIFY(Money::fromVariant(r.editor.value(u"KURZ"_s))->isZero());
        r.editor.chooseCurrency(false, u"CZK"_s);
        QCOMPARE(*Money::fromVariant(r.editor.value(u"KURZ"_s)), Money::fromWhole(1));
    }
};

// Runs on a QCoreApplication, so nothing in this class may create a widget. The .moc include after
// it is needed because a class with Q_OBJECT is defined in a .cpp file.
QTEST_GUILESS_MAIN(TstOrderStore)
#include "tst_orderstore.moc"
