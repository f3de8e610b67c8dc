#include "TestSession.h"
#include "common/Cp1250.h"
#include "payments/AboWriter.h"
#include "payments/BankFile.h"
#include "payments/BankOrderFiles.h"
#include "payments/CfdWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

BankPayment payment(int i) {
    BankPayment p;
    p.ownBankCode = u"0100"_s;
    p.ownAccount = u"208-6613095841"_s;
    p.account = u"2000145399"_s;
    p.bankCode = u"0800"_s;
    p.amount = Money::fromWhole(100 + i);
    p.currency = u"CZK"_s;
    p.vs = QString::number(i);
    p.porcis = QString::number(202400000 + i);
    p.payDate = QDate(2024, 6, 17);
    return p;
}

QStringList aboLines(const QList<BankPayment>& payments, const QDate& written, const QString& firm) {
    BankFileText text;
    AboWriter::write(text, payments, written, firm);
    return text.lines();
}
} // namespace

// The bank order files of a stored batch: ABO and the line-tagged form, byte by byte, and the
// bank's copy.
class TstBankFiles : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void batchWrittenByteByByte();
    void onlyRefundGivesEmptyFiles();
    void groupsOfTwentyFive();
    void amountsInHalere_data();
    void amountsInHalere();
    void fileHeaderFirmName_data();
    void fileHeaderFirmName();
    void accountFields_data();
    void accountFields();
    void missingBankFolderReported();
    void textOutsideCodePageWritesNoFile();
    void refusedLineNamedWhole();
    void failedWriteKeepsPreviousFile();
};

void TstBankFiles::batchWrittenByteByByte() {
    TestSession t(u"bankfiles_bytes"_s);
    t.db.execFile(fixturePath(u"payments/batch3.sql"_s));
    QTemporaryDir bank;
    const QString base = bank.filePath(u"0100_240614_1030"_s);
    BankOrderFiles files(t.session.db);
    const Result<QString> r =
        files.write(7, t.session.programFolder, base, t.clock.today(), u"Spedice Halux"_s);
    QVERIFY2(r, qPrintable(r.error()));
    QCOMPARE(*r, base + u".kpc"_s);
    const QByteArray abo = readAll(fixturePath(u"payments/batch3_abo.txt"_s));
    QCOMPARE(readAll(t.file(u"abo.txt"_s)), abo);
    QCOMPARE(readAll(t.file(u"cfd.txt"_s)), readAll(fixturePath(u"payments/batch3_cfd.txt"_s)));
    QCOMPARE(readAll(*r), abo);
    QCOMPARE(QFileInfo(*r).lastModified(), QFileInfo(t.file(u"abo.txt"_s)).lastModified());
    // Nothing but the three files: no temporary file is left behind.
    QCOMPARE(QDir(bank.path()).entryList(QDir::Files), QStringList{u"0100_240614_1030.kpc"_s});
    QCOMPARE(QDir(t.session.programFolder).entryList(QDir::Files), (QStringList{u"abo.txt"_s, u"cfd.txt"_s}));
}

void TstBankFiles::onlyRefundGivesEmptyFiles() {
    TestSession t(u"bankfiles_refund"_s);
    t.db.execFile(fixturePath(u"payments/batch3.sql"_s));
    QTemporaryDir bank;
    BankOrderFiles files(t.session.db);
    QVERIFY(
        files.write(8, t.session.programFolder, bank.filePath(u"x"_s), t.clock.today(), u"Spedice Halux"_s));
    QCOMPARE(readAll(t.file(u"abo.txt"_s)),
             QByteArray("UHL1140624Spedice Halux       0000000000001999\r\n1 1501 001000 \r\n5 +\r\n"));
    QCOMPARE(readAll(t.file(u"cfd.txt"_s)), QByteArray());
}

void TstBankFiles::groupsOfTwentyFive() {
    QList<BankPayment> payments;
    for (int i = 1; i <= 51; ++i)
        payments << payment(i);
    const QStringList lines = aboLines(payments, QDate(2024, 6, 14), u"Spedice Halux"_s);
    // header, accounting header, 25 + 25 + 1 items with a header and an end each, file end
    QCOMPARE(lines.size(), 2 + 51 + 3 * 2 + 1);
    QStringList groupHeaders;
    for (const QString& l : lines)
        if (l.startsWith(u"2 "_s))
            groupHeaders << l;
    // 101 + ... + 125 = 2825 CZK, 126 + ... + 150 = 3450 CZK, 151 CZK
    QCOMPARE(groupHeaders,
             (QStringList{u"2 208-6613095841 282500 170624"_s, u"2 208-6613095841 345000 170624"_s,
                          u"2 208-6613095841 15100 170624"_s}));
    QCOMPARE(lines[2], groupHeaders[0]);
    QCOMPARE(lines[3], u"2000145399 10100 1 08000308 202400001"_s);
    QCOMPARE(lines[27], u"2000145399 12500 25 08000308 202400025"_s);
    QCOMPARE(lines[28], u"3 +"_s);
    QCOMPARE(lines[29], groupHeaders[1]);
    QCOMPARE(lines[56], groupHeaders[2]);
    QCOMPARE(lines[57], u"2000145399 15100 51 08000308 202400051"_s);
    QCOMPARE(lines.mid(58), (QStringList{u"3 +"_s, u"5 +"_s}));

    // 26 payments: 25 and 1.
    const QStringList two = aboLines(payments.mid(0, 26), QDate(2024, 6, 14), u"Spedice Halux"_s);
    QCOMPARE(two.count(u"3 +"_s), 2);
    QCOMPARE(two[two.size() - 4], u"2 208-6613095841 12600 170624"_s);
}

void TstBankFiles::amountsInHalere_data() {
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("halere");
    QTest::newRow("0,29") << u"0.29"_s << u"29"_s;
    QTest::newRow("1 000,00") << u"1000.00"_s << u"100000"_s;
    QTest::newRow("negative") << u"-12.50"_s << u"1250"_s;
    QTest::newRow("third place rounds") << u"10.005"_s << u"1001"_s;
    QTest::newRow("large") << u"12345678.90"_s << u"1234567890"_s;
}

void TstBankFiles::amountsInHalere() {
    QFETCH(QString, amount);
    QFETCH(QString, halere);
    QCOMPARE(::halere(*Money::parse(amount)), halere);
}

void TstBankFiles::fileHeaderFirmName_data() {
    QTest::addColumn<QString>("firm");
    QTest::addColumn<QByteArray>("header");
    QTest::newRow("padded") << u"Spedice Halux"_s
                            << QByteArray("UHL1140624Spedice Halux       0000000000001999");
    QTest::newRow("cut at 20, Czech letters in cp1250")
        << u"Špeditérská společnost Halux"_s
        << QByteArray("UHL1140624\x8apedit\xe9rsk\xe1 spole\xe8no0000000000001999");
}

void TstBankFiles::fileHeaderFirmName() {
    QFETCH(QString, firm);
    QFETCH(QByteArray, header);
    BankFileText text;
    AboWriter::write(text, {}, QDate(2024, 6, 14), firm);
    const QByteArray bytes = text.bytes();
    QCOMPARE(bytes.left(bytes.indexOf("\r\n")), header);
    QCOMPARE(header.size(), 46);
}

void TstBankFiles::accountFields_data() {
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("field");
    QTest::newRow("with prefix") << u"208-6613095841"_s << u"208 6613095841"_s;
    QTest::newRow("without prefix") << u"2000145399"_s << u" 2000145399"_s;
}

void TstBankFiles::accountFields() {
    QFETCH(QString, account);
    QFETCH(QString, field);
    BankPayment p = payment(1);
    p.ownAccount = account;
    p.account = account;
    BankFileText cfdText;
    CfdWriter::write(cfdText, {p}, u"Spedice Halux"_s);
    const QStringList cfd = cfdText.lines();
    QCOMPARE(cfd[2], u"UD:"_s + field);
    QCOMPARE(cfd[4], u"UK:"_s + field);
    // The ABO file takes the accounts as stored.
    const QStringList abo = aboLines({p}, QDate(2024, 6, 14), u"Spedice Halux"_s);
    QVERIFY(abo[2].startsWith(u"2 "_s + account + u' '));
    QVERIFY(abo[3].startsWith(account + u' '));
}

void TstBankFiles::missingBankFolderReported() {
    TestSession t(u"bankfiles_missing"_s);
    t.db.execFile(fixturePath(u"payments/batch3.sql"_s));
    QTemporaryDir bank;
    const QString base = bank.filePath(u"neni/0100_240614_1030"_s);
    BankOrderFiles files(t.session.db);
    const Result<QString> r =
        files.write(7, t.session.programFolder, base, t.clock.today(), u"Spedice Halux"_s);
    QVERIFY(!r);
    QVERIFY2(r.error().contains(u"neexistuje"_s) && r.error().contains(u"nebyl vytvořen"_s),
             qPrintable(r.error()));
    QVERIFY(QFile::exists(t.file(u"abo.txt"_s)));
    QVERIFY(!QFile::exists(base + u".kpc"_s));
}

// A firm name the bank files' code page cannot hold: refused naming the character, no file of the
// three written (an older abo.txt stays as it was).
void TstBankFiles::textOutsideCodePageWritesNoFile() {
    TestSession t(u"bankfiles_cp1250"_s);
    t.db.execFile(fixturePath(u"payments/batch3.sql"_s));
    QTemporaryDir bank;
    const QString base = bank.filePath(u"0100_240614_1030"_s);
    QVERIFY(writeBankFile(t.file(u"abo.txt"_s), "old\r\n"));
    BankOrderFiles files(t.session.db);
    for (const QString& firm : {u"Søren Spedice"_s, u"报告 s.r.o."_s, u"Spedice\nHalux"_s}) {
        const Result<QString> r = files.write(7, t.session.programFolder, base, t.clock.today(), firm);
        QVERIFY(!r);
        QVERIFY2(r.error().startsWith(u"Soubor abo.txt nelze vytvořit, řádek 1: Text „"_s),
                 qPrintable(r.error()));
        QVERIFY2(r.error().contains(firm.contains(u'\n')    ? u"konec řádku (U+000A)"_s
                                    : firm.startsWith(u'S') ? u"znak „ø“ (U+00F8)"_s
                                                            : u"znak „报“ (U+62A5)"_s),
                 qPrintable(r.error()));
        QCOMPARE(readAll(t.file(u"abo.txt"_s)), QByteArray("old\r\n"));
        QVERIFY(!QFile::exists(t.file(u"cfd.txt"_s)));
        QVERIFY(QDir(bank.path()).entryList(QDir::Files).isEmpty());
    }
}

// The first line that cannot stand in a file is named with its number and its whole text, however
// its values were put together; the lines before it and after it are kept as they were built.
void TstBankFiles::refusedLineNamedWhole() {
    BankFileText text;
    text << u"KC:" << qint64(12500) << ' ' << QLatin1StringView("000000");
    text.endLine();
    text << u"DI:" << u"Søren" << u" s.r.o.";
    text.endLine();
    text << u"ZK:" << u"ø";
    text.endLine();
    const Result<void> r = text.check(u"cfd.txt"_s);
    QVERIFY(!r);
    QVERIFY2(r.error().startsWith(u"Soubor cfd.txt nelze vytvořit, řádek 2: Text „DI:Søren s.r.o.“"_s),
             qPrintable(r.error()));
    QVERIFY2(r.error().endsWith(u"Žádný soubor pro banku nebyl zapsán."_s), qPrintable(r.error()));
    QCOMPARE(text.lines().value(0), u"KC:12500 000000"_s);
    QCOMPARE(text.lines().size(), 3);
    BankFileText fine;
    fine << u"UK: Příbram";
    fine.endLine();
    QVERIFY(fine.check(u"cfd.txt"_s));
    QCOMPARE(fine.bytes(), QByteArray("UK: P\xf8\xed"
                                      "bram\r\n"));
}

// A bank file that cannot be written is refused with its name; the file there stays whole.
void TstBankFiles::failedWriteKeepsPreviousFile() {
    QTemporaryDir dir;
    const QString path = dir.filePath(u"abo.txt"_s);
    QVERIFY(writeBankFile(path, "old\r\n"));
    // A folder that is a file cannot take a file, whoever runs the test.
    const Result<void> r = writeBankFile(path + u"/abo.txt"_s, "new\r\n");
    QVERIFY(!r);
    QVERIFY2(r.error().contains(u"abo.txt/abo.txt"_s), qPrintable(r.error()));
    QCOMPARE(readAll(path), QByteArray("old\r\n"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{u"abo.txt"_s});
}

QTEST_GUILESS_MAIN(TstBankFiles)
#include "tst_bankfiles.moc"
