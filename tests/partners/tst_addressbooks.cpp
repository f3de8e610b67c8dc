#include "FakeLookupTool.h"
#include "TestSession.h"
#include "common/Refusal.h"
#include "partners/AresFill.h"
#include "partners/CarrierBook.h"
#include "partners/PayerBook.h"

#include <QFile>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// A session on the fixture whose child processes go to the fake lookup tool.
struct Fixture {
    explicit Fixture(const QString& name) : t(name) {
        t.db.execFile(fixturePath(u"partners/partners.sql"_s));
    }
    QString value(const QString& sql) { return t.db.db().scalar(sql).toString(); }

    TestSession t;
    FakeLookupTool tool;
    Session session{t.session.db, t.session.cisloPC, t.dialogs, tool, t.clock, t.session.programFolder};
};

const QString name50 = QString(50, u'Á');
} // namespace

// The address books without widgets against the real database: requests and answers, writing,
// the e-mail copied into orders, and the register answer.
class TstAddressBooks : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void aresFields_data();
    void aresFields();
    void aresRunsToolAndReplacesFields();
    void aresWithoutAnswer_data();
    void aresWithoutAnswer();
    void requestsAndAnswers();
    void cancelledRequestAnswersNothing();
    void saveErrorKeepsEdit();
    void emailIntoAllOrders();
    void carrierCodeAndEmail();
};

void TstAddressBooks::aresFields_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("street");
    QTest::addColumn<QString>("house");
    QTest::addColumn<QString>("orient");
    QTest::addColumn<QString>("adr1");
    QTest::addColumn<QString>("adr2");
    QTest::addColumn<QString>("adr3");
    QTest::newRow("50 characters whole")
        << name50 << u"Nádražní"_s << u"12"_s << u"3a"_s << name50 << QString() << u"Nádražní 12/3a"_s;
    QTest::newRow("51 characters split")
        << name50 + u"Ž" << u"Polní"_s << u"7"_s << QString() << name50 << u"Ž"_s << u"Polní 7"_s;
    QTest::newRow("no street name, house number") << u"Obec s.r.o."_s << QString() << u"148"_s << QString()
                                                  << u"Obec s.r.o."_s << QString() << u" 148"_s;
    QTest::newRow("orientation number only") << u"Obec s.r.o."_s << u"Dlouhá"_s << QString() << u"9"_s
                                             << u"Obec s.r.o."_s << QString() << u"Dlouhá/9"_s;
    QTest::newRow("101 characters: the rest is dropped")
        << QString(101, u'x') << QString() << QString() << QString() << QString(50, u'x') << QString(50, u'x')
        << QString();
}

void TstAddressBooks::aresFields() {
    QFETCH(QString, name);
    QFETCH(QString, street);
    QFETCH(QString, house);
    QFETCH(QString, orient);
    const AddressRow f = AresFill::fieldsFromLines(
        FakeLookupTool::karesor(name, u"CZ1"_s, street, house, orient, u"60200"_s, u"Brno 2"_s));
    QTEST(f.value(u"ADR1"_s), "adr1");
    QTEST(f.value(u"ADR2"_s), "adr2");
    QTEST(f.value(u"ADR3"_s), "adr3");
    QCOMPARE(f.value(u"DIC"_s), u"CZ1"_s);
    QCOMPARE(f.value(u"ADRPSC"_s), u"60200"_s);
    QCOMPARE(f.value(u"ADR5"_s), u"Brno 2"_s);
}

void TstAddressBooks::aresRunsToolAndReplacesFields() {
    Fixture f(u"ares_runs"_s);
    QFile kares(f.t.file(u"kares.txt"_s));
    QVERIFY(kares.open(QIODevice::WriteOnly));
    kares.close();
    // An unknown IČO: the register answers with empty fields, which clear the row's.
    f.tool.answer = FakeLookupTool::karesor(u"Šťastná Žaneta"_s, QString(), QString(), QString(), QString(),
                                            QString(), QString());
    PayerAddressBook book(f.session, PayerRequest::Correct, 1);
    QCOMPARE(book.start(), 0);
    AddressRow row = book.edited();
    AresFill::apply(row, AresFill::lookUp(f.session, u"12\" \"x"_s));

    QCOMPARE(f.tool.runs.size(), 1);
    QCOMPARE(f.tool.runs[0].program, f.t.file(u"mi_ravo.exe"_s));
    QCOMPARE(f.tool.runs[0].arguments, QStringList{u"12\" \"x"_s}); // one argument, whatever it holds
    QVERIFY(f.tool.runs[0].wait);
    QVERIFY(!QFile::exists(f.t.file(u"kares.txt"_s)));
    QCOMPARE(row.value(u"ADR1"_s), u"Šťastná Žaneta"_s); // read in Windows-1250
    for (const QString& c : {u"DIC"_s, u"ADR2"_s, u"ADR3"_s, u"ADRPSC"_s, u"ADR5"_s})
        QVERIFY2(row.value(c).isEmpty(), qPrintable(c));
    QCOMPARE(row.value(u"ICO"_s), u"25596641"_s);
    QCOMPARE(row.value(u"EMAIL"_s), u"fakt@alfa.cz"_s);
    QCOMPARE(row.value(u"DNI"_s), u"30"_s);
    QCOMPARE(row.value(u"ADRESA"_s), u"Alfa Trans s.r.o., Brno"_s);
    // Nothing is written until "Zapsat".
    QCOMPARE(f.value(u"SELECT ADR1 FROM platce WHERE id = 1"_s), u"Alfa Trans s.r.o."_s);
}

void TstAddressBooks::aresWithoutAnswer_data() {
    QTest::addColumn<int>("lines"); // -1: no file
    QTest::addColumn<bool>("canStart");
    QTest::newRow("no answer file") << -1 << true;
    QTest::newRow("tool cannot start") << -1 << false;
    QTest::newRow("failure form of two lines") << 2 << true;
}

void TstAddressBooks::aresWithoutAnswer() {
    QFETCH(int, lines);
    QFETCH(bool, canStart);
    Fixture f(u"ares_none"_s);
    // The answer of an earlier run must not be read again.
    QVERIFY(writeCp1250Lines(f.t.file(u"karesor.txt"_s),
                             FakeLookupTool::karesor(u"Staré"_s, {}, {}, {}, {}, {}, {})));
    f.tool.canStart = canStart;
    if (lines > 0)
        f.tool.answer = QStringList{u"ERROR Chyba komunikace, neúspěšné načtení"_s, u"15 ms"_s};
    try {
        AresFill::lookUp(f.session, u"25596641"_s);
        QFAIL("no refusal");
    } catch (const Refusal& e) {
        QCOMPARE(e.text(), u"Není komunikace s ARES. "_s);
    }
}

void TstAddressBooks::requestsAndAnswers() {
    Fixture f(u"requests"_s);
    {
        // Payer 1 is corrected, not taken for a new one.
        PayerAddressBook book(f.session, PayerRequest::Correct, 1);
        QCOMPARE(book.start(), 0);
        QVERIFY(book.editing());
        QCOMPARE(book.edited().value(u"id"_s), u"1"_s);
        AddressRow row = book.edited();
        row[u"ADR1"_s] = u"Alfa Trans a.s."_s;
        QCOMPARE(book.save(row), 1);
        QVERIFY(book.closeAfterSave());
        QCOMPARE(book.answer(), std::optional<int>(1));
        QCOMPARE(f.value(u"SELECT ADR1 FROM platce WHERE id = 1"_s), u"Alfa Trans a.s."_s);
        QCOMPARE(f.value(u"SELECT COUNT(*) FROM platce"_s), u"2"_s);
    }
    {
        PayerAddressBook book(f.session, PayerRequest::Add);
        QCOMPARE(book.start(), 2);
        AddressRow row = book.edited();
        QCOMPARE(row.value(u"DNI"_s), u"60"_s); // the new row shows the schema's default days
        QVERIFY(!book.changed(row));
        row[u"ICO"_s] = u"12345678"_s;
        QVERIFY(book.changed(row));
        row[u"ADR1"_s] = u"Gama"_s;
        const int id = book.save(row);
        QCOMPARE(book.answer(), std::optional<int>(id));
        QCOMPARE(f.value(u"SELECT CONCAT(ICO, '/', ADR1, '/', DNI) FROM platce WHERE id = "_s +
                         QString::number(id)),
                 u"12345678/Gama/60"_s); // the days of payment take their default
    }
    {
        // A payer that does not exist: the window browses.
        PayerAddressBook book(f.session, PayerRequest::Correct, 99);
        QCOMPARE(book.start(), -1);
        QVERIFY(!book.editing());
    }
    {
        PayerAddressBook book(f.session, PayerRequest::Browse);
        QCOMPARE(book.start(), -1);
        QVERIFY(book.beginCorrect(1));
        book.save(book.edited());
        QVERIFY(!book.closeAfterSave());
        QCOMPARE(PayerAddressBook::longAddress(u"Alfa"_s, u"Brno"_s), u"Alfa, Brno"_s);
    }
}

void TstAddressBooks::cancelledRequestAnswersNothing() {
    Fixture f(u"cancel"_s);
    PayerAddressBook book(f.session, PayerRequest::Correct, 2);
    QCOMPARE(book.start(), 1);
    book.cancel();
    QVERIFY(!book.editing());
    QVERIFY(book.beginCorrect(0));
    AddressRow row = book.edited();
    row[u"TELEFON"_s] = u"123"_s;
    QCOMPARE(book.save(row), 1);
    QVERIFY(!book.closeAfterSave());
    QCOMPARE(book.answer(), std::nullopt);
    QCOMPARE(f.value(u"SELECT TELEFON FROM platce WHERE id = 1"_s), u"123"_s);
}

void TstAddressBooks::saveErrorKeepsEdit() {
    Fixture f(u"save_error"_s);
    PayerAddressBook book(f.session, PayerRequest::Correct, 1);
    book.start();
    AddressRow row = book.edited();
    row[u"ADRPSC"_s] = u"1234567890"_s; // longer than the column
    QVERIFY_THROWS_EXCEPTION(DbError, book.save(row));
    QVERIFY(book.editing());
    QCOMPARE(book.answer(), std::nullopt);
}

void TstAddressBooks::emailIntoAllOrders() {
    Fixture f(u"email"_s);
    PayerAddressBook book(f.session);
    book.start();
    f.t.dialogs.answerNo();
    QVERIFY(!book.copyEmailToOrders(1, u"nova@alfa.cz"_s));
    QCOMPARE(f.value(u"SELECT P_EMAIL FROM obj WHERE id = 1"_s), u"stary@alfa.cz"_s);

    f.t.dialogs.answerYes();
    QVERIFY(book.copyEmailToOrders(1, u"nova@alfa.cz"_s));
    QCOMPARE(f.t.dialogs.last().text, u"přepsat e-mail ve všech objednávkách?"_s);
    QCOMPARE(f.t.dialogs.last().type, MsgType::Warning);
    QCOMPARE(f.t.dialogs.last().buttons, mbYesNo);
    // Invoiced and open orders of every year; the other payer's orders and the payer row stay.
    QCOMPARE(f.value(u"SELECT GROUP_CONCAT(P_EMAIL ORDER BY id) FROM obj"_s),
             u"nova@alfa.cz,nova@alfa.cz,beta@beta.cz"_s);
    QCOMPARE(f.value(u"SELECT EMAIL FROM platce WHERE id = 1"_s), u"fakt@alfa.cz"_s);

    // A row not yet written has no orders: nothing is asked, nothing changes.
    const int asked = f.t.dialogs.calls().size();
    QVERIFY(!book.copyEmailToOrders(0, u"x@y.cz"_s));
    QCOMPARE(f.t.dialogs.calls().size(), asked);
    QVERIFY(f.t.dialogs.allAnswered());
}

void TstAddressBooks::carrierCodeAndEmail() {
    Fixture f(u"carriers"_s);
    CarrierBook book(f.session);
    book.load();
    QCOMPARE(book.rows().size(), 2);
    QCOMPARE(book.rows()[1].value(u"ADRESA"_s), u"Žlutý kůň spol., Zlín"_s);
    book.beginAdd();
    AddressRow row = book.edited();
    row[u"RAAL"_s] = u"QWERTY"_s;
    row[u"ADRESA"_s] = u"Nový"_s;
    const int id = book.save(row);
    QCOMPARE(f.value(u"SELECT RAAL FROM dopravce WHERE id = "_s + QString::number(id)), u"QWE"_s);

    f.t.dialogs.answerYes();
    QVERIFY(book.copyEmailToOrders(1, u"nove@cargo.cz"_s));
    // The invoiced order 1 and the not-to-be-invoiced order 3 change alike.
    QCOMPARE(f.value(u"SELECT GROUP_CONCAT(D_EMAIL ORDER BY id) FROM obj"_s),
             u"nove@cargo.cz,kun@zk.cz,nove@cargo.cz"_s);
}

QTEST_GUILESS_MAIN(TstAddressBooks)
#include "tst_addressbooks.moc"
