#include "invoicing/BankAccount.h"

#include <QProcess>
#include <QTest>

using namespace Qt::StringLiterals;

// The IBAN of a Czech account and the modulo-11 check of its parts, against the examples of the
// firm's carriers and an independent implementation (python3-stdnum); foreign IBANs and BICs as
// typed.
class TstBankAccount : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void ibanOfAccount_data();
    void ibanOfAccount();
    void refused_data();
    void refused();
    void agreesWithStdnum();
    void ibanAsTyped_data();
    void ibanAsTyped();
    void bicAsTyped_data();
    void bicAsTyped();
};

void TstBankAccount::ibanOfAccount_data() {
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("iban");
    QTest::newRow("prefix") << u"19-2000145399/0800"_s << u"CZ6508000000192000145399"_s;
    QTest::newRow("no prefix") << u"2000145399/0800"_s << u"CZ7908000000002000145399"_s;
    QTest::newRow("blanks around") << u" 19-2000145399/0800 "_s << u"CZ6508000000192000145399"_s;
    // The bank code repeated after a second "/" is removed with the first.
    QTest::newRow("code twice") << u"2000145399/0800/0800"_s << u"CZ7908000000002000145399"_s;
}

void TstBankAccount::ibanOfAccount() {
    QFETCH(QString, account);
    QFETCH(QString, iban);
    const Result<QString> r = czechIban(account);
    QVERIFY2(r, qPrintable(r.error()));
    QCOMPARE(*r, iban);
}

void TstBankAccount::refused_data() {
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("message");
    QTest::newRow("no bank code") << u"2000145399"_s << u"nemá kód banky"_s;
    QTest::newRow("short bank code") << u"2000145399/800"_s << u"čtyři číslice"_s;
    QTest::newRow("letters in code") << u"2000145399/08A0"_s << u"čtyři číslice"_s;
    QTest::newRow("number fails mod 11") << u"2000145398/0800"_s << u"Číslo 2000145398 účtu"_s;
    QTest::newRow("prefix fails mod 11") << u"18-2000145399/0800"_s << u"Předčíslí 18 účtu"_s;
    QTest::newRow("prefix too long") << u"1234567-2000145399/0800"_s << u"nejvýše 6 číslic"_s;
    QTest::newRow("number too long") << u"12000145399/0800"_s << u"2 až 10 číslic"_s;
    QTest::newRow("two dashes") << u"1-19-2000145399/0800"_s << u"2 až 10 číslic"_s;
    QTest::newRow("letter in number") << u"20001453O9/0800"_s << u"2 až 10 číslic"_s;
    QTest::newRow("empty") << u""_s << u"nemá kód banky"_s;
}

void TstBankAccount::refused() {
    QFETCH(QString, account);
    QFETCH(QString, message);
    const Result<QString> r = czechIban(account);
    QVERIFY(!r);
    QVERIFY2(r.error().contains(message), qPrintable(r.error()));
}

// Accounts of real banks, valid and not: the IBAN we compute must be the one stdnum computes, and
// we must refuse exactly the accounts stdnum calls invalid.
void TstBankAccount::agreesWithStdnum() {
    const QStringList accounts{
        u"19-2000145399/0800"_s,
        u"2000145399/0800"_s,
        u"34278-0727558021/0100"_s,
        u"1234567899/5500"_s,
        u"000019-0000000123/0300"_s,
        u"867018-161042658/0100"_s,
        u"360161-8941499209/0300"_s,
        u"517675-6277933468/0600"_s,
        u"8092546575/0710"_s,
        u"131588-1002170868/0800"_s,
        u"4526865007/2010"_s,
        u"794971-9283308152/2700"_s,
        u"8202430355/3030"_s,
        u"9217748483/5500"_s,
        u"854639-6813695767/6100"_s,
        u"66448-1067275011/6210"_s,
        u"4043716568/0800"_s,
        // invalid: prefix or number failing the check, a one-digit number
        u"4278-727558021/0100"_s,
        u"2000145398/0800"_s,
        u"18-2000145399/0800"_s,
        u"1234567890/5500"_s,
        u"208-6613095841/0100"_s,
        u"2400111222/2010"_s,
        u"5/0800"_s,
    };
    QStringList input;
    for (const QString& a : accounts) {
        const Result<QString> r = czechIban(a);
        input << a + u'\t' + (r ? *r : u"-"_s);
    }
    const QString script = uR"(
import sys
from stdnum import iban
from stdnum.cz import bankaccount
for line in sys.stdin.read().splitlines():
    acc, ours = line.split('\t')
    valid = bankaccount.is_valid(acc)
    if valid:
        p, rest = bankaccount.compact(acc).split('-')
        n, b = rest.split('/')
        bban = b + p + n
        expected = 'CZ' + iban.calc_check_digits('CZ00' + bban) + bban
        assert iban.is_valid(expected)
    else:
        expected = '-'
    print(acc, 'ok' if expected == ours else 'DIFFERS: stdnum %s, ours %s' % (expected, ours))
)"_s;
    QProcess py;
    py.start(u"/usr/bin/python3"_s, {u"-c"_s, script});
    QVERIFY(py.waitForStarted());
    py.write(input.join(u'\n').toUtf8());
    py.closeWriteChannel();
    QVERIFY(py.waitForFinished());
    QVERIFY2(py.exitCode() == 0, py.readAllStandardError().constData());
    const QStringList out = QString::fromUtf8(py.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(out.size(), accounts.size());
    int valid = 0;
    for (const QString& line : out) {
        QVERIFY2(line.endsWith(u" ok"_s), qPrintable(line));
        valid += czechIban(line.section(u' ', 0, 0)) ? 1 : 0;
    }
    // The table holds both kinds.
    QCOMPARE(valid, 17);
}

void TstBankAccount::ibanAsTyped_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected"); // the IBAN, or the start of the refusal
    QTest::newRow("as printed") << u"de89 3704 0044 0532 0130 00"_s << u"DE89370400440532013000"_s;
    QTest::newRow("longest country") << u"MT84MALT011000012345MTLCAST001S"_s
                                     << u"MT84MALT011000012345MTLCAST001S"_s;
    QTest::newRow("shortest form") << u"NO9386011117947"_s << u"NO9386011117947"_s;
    QTest::newRow("blanks only") << u"   "_s << u"X nemá IBAN."_s;
    QTest::newRow("check digits") << u"DE88370400440532013000"_s
                                  << u"IBAN DE88370400440532013000 (X) není platný"_s;
    QTest::newRow("a digit changed") << u"DE89370400440532013001"_s
                                     << u"IBAN DE89370400440532013001 (X) není platný"_s;
    QTest::newRow("too short") << u"NO938601111794"_s << u"IBAN NO938601111794 (X) nemá tvar"_s;
    QTest::newRow("too long") << u"DE893704004405320130000000000000000"_s
                              << u"IBAN DE893704004405320130000000000000000 (X) nemá tvar"_s;
    QTest::newRow("letters as check digits")
        << u"DEAB370400440532013000"_s << u"IBAN DEAB370400440532013000 (X) nemá tvar"_s;
    QTest::newRow("dash") << u"DE89-3704-0044-0532-0130-00"_s
                          << u"IBAN DE89-3704-0044-0532-0130-00 (X) nemá tvar"_s;
    QTest::newRow("line feed after it")
        << u"DE89370400440532013000\n"_s << u"IBAN DE89370400440532013000 (X) nemá tvar"_s;
    QTest::newRow("letter beyond ASCII")
        << u"DE89370400440532013000Ž"_s << u"IBAN DE89370400440532013000Ž (X) nemá tvar"_s;
}

void TstBankAccount::ibanAsTyped() {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    const Result<QString> r = parseIban(text, u"X"_s);
    QCOMPARE(r ? *r : r.error().left(expected.size()), expected);
}

void TstBankAccount::bicAsTyped_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected"); // the BIC, or empty when refused
    QTest::newRow("eight") << u"KOMBCZPP"_s << u"KOMBCZPP"_s;
    QTest::newRow("eleven, typed loosely") << u"coba de ff xxx"_s << u"COBADEFFXXX"_s;
    QTest::newRow("digits in location and branch") << u"DEUTDE5M551"_s << u"DEUTDE5M551"_s;
    QTest::newRow("nine") << u"KOMBCZPPX"_s << QString();
    QTest::newRow("digit in bank") << u"K0MBCZPP"_s << QString();
    QTest::newRow("test location 1") << u"KOMBCZ1P"_s << QString();
    QTest::newRow("location O") << u"KOMBCZPO"_s << QString();
    QTest::newRow("line feed after it") << u"KOMBCZPP\n"_s << QString();
    QTest::newRow("empty") << QString() << QString();
}

void TstBankAccount::bicAsTyped() {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    const Result<QString> r = parseBic(text, u"X"_s);
    QCOMPARE(r ? *r : QString(), expected);
    if (!r)
        QVERIFY2(r.error().startsWith(u"BIC "_s + text.trimmed() + u" (X) není platný"_s),
                 qPrintable(r.error()));
}

QTEST_GUILESS_MAIN(TstBankAccount)
#include "tst_bankaccount.moc"
