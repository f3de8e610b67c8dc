/*
 * Checks the free string helpers of TextUtil.h against fixed expected results. Qt Test runs a
 * table-driven slot once for each row its matching _data function adds; the remaining slots hold
 * their cases inline. The rows pin conventions that callers depend on: tokens are numbered from 0,
 * while findFrom counts positions from 1 and answers 0 for nothing found. The slots share no
 * state, so each can run alone.
 */
#include "core/services/TextUtil.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TstTextUtil : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void tokens_data();
    void tokens();
    void nextTokenConsumesText();
    void replaceIgnoreCase_data();
    void replaceIgnoreCase();
    void findFrom_data();
    void findFrom();
    void partsAndPads();
    void addBackslash_data();
    void addBackslash();
};

void TstTextUtil::tokens_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("count");
    QTest::addColumn<QStringList>("tokens");
    // A separator closes a token rather than opening a new one, so a trailing one adds nothing:
    // "a;b;" and "a;b" would both give 2, while "a;;" also gives 2, its second token being empty.
    QTest::newRow("two, trailing separator") << u"a;b;"_s << 2 << QStringList{u"a"_s, u"b"_s};
    QTest::newRow("leading separator") << u";a"_s << 2 << QStringList{u""_s, u"a"_s};
    QTest::newRow("empty") << QString() << 0 << QStringList{};
    QTest::newRow("no separator") << u"abc"_s << 1 << QStringList{u"abc"_s};
    QTest::newRow("separator only") << u";"_s << 1 << QStringList{u""_s};
    QTest::newRow("empty middle") << u"a;;b"_s << 3 << QStringList{u"a"_s, u""_s, u"b"_s};
    QTest::newRow("two trailing") << u"a;;"_s << 2 << QStringList{u"a"_s, u""_s};
}

void TstTextUtil::tokens() {
    QFETCH(QString, text);
    QFETCH(int, count);
    QFETCH(QStringList, tokens);
    QCOMPARE(tokenCount(text, u";"_s), count);
    for (int i = 0; i < tokens.size(); ++i)
        QCOMPARE(tokenAt(text, u";"_s, i), tokens.at(i));
    // With tokens numbered from 0, count is the first index past the end. Both it and -1 must give
    // an empty text; QCOMPARE treats null and empty QStrings as equal.
    QCOMPARE(tokenAt(text, u";"_s, count), QString());
    QCOMPARE(tokenAt(text, u";"_s, -1), QString());
}

// nextToken changes its argument: it returns the text before the separator and cuts both off the
// front, so repeated calls walk through "12|ab|".
void TstTextUtil::nextTokenConsumesText() {
    QString text = u"12|ab|"_s;
    QCOMPARE(nextToken(text, u"|"_s), u"12"_s);
    QCOMPARE(text, u"ab|"_s);
    QCOMPARE(nextToken(text, u"|"_s), u"ab"_s);
    QCOMPARE(text, QString());
    // Without a separator the whole rest is the token and the text ends up empty, which lets a
    // loop stop on isEmpty().
    text = u"last"_s;
    QCOMPARE(nextToken(text, u"|"_s), u"last"_s);
    QVERIFY(text.isEmpty());
    // A separator of several characters is removed whole.
    text = u"x, y"_s;
    QCOMPARE(nextToken(text, u", "_s), u"x"_s);
    QCOMPARE(text, u"y"_s);
}

void TstTextUtil::replaceIgnoreCase_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("oldText");
    QTest::addColumn<QString>("newText");
    QTest::addColumn<QString>("result");
    QTest::newRow("every case") << u"Abc aBC abc"_s << u"abc"_s << u"x"_s << u"x x x"_s;
    // Inserted text is not searched again: each "a" of "aXa" becomes "aa" once. Searching on from
    // inside the replacement would keep finding "a".
    QTest::newRow("new holds old") << u"aXa"_s << u"a"_s << u"aa"_s << u"aaXaa"_s;
    QTest::newRow("new holds old, other case") << u"ab"_s << u"A"_s << u"_a_"_s << u"_a_b"_s;
    // Case folding has to cover letters outside ASCII, here Ž against ž and Ť against ť.
    QTest::newRow("czech letters") << u"ŽLUŤOUČKÝ kůň"_s << u"žluťoučký"_s << u"hnědý"_s << u"hnědý kůň"_s;
    QTest::newRow("not found") << u"abc"_s << u"d"_s << u"x"_s << u"abc"_s;
    QTest::newRow("empty old") << u"abc"_s << QString() << u"x"_s << u"abc"_s;
    QTest::newRow("to empty") << u"a,b,c"_s << u","_s << QString() << u"abc"_s;
}

void TstTextUtil::replaceIgnoreCase() {
    QFETCH(QString, text);
    QFETCH(QString, oldText);
    QFETCH(QString, newText);
    QFETCH(QString, result);
    // The slot has the same name as the function under test and hides it inside the class, hence
    // the leading ::.
    QCOMPARE(::replaceIgnoreCase(text, oldText, newText), result);
}

void TstTextUtil::findFrom_data() {
    QTest::addColumn<QString>("part");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("position");
    // In "abab" the letter b stands at 2 and 4, counted from 1. A start of 1 or 2 finds 2, a start
    // of 3 finds 4, and 5 or more finds nothing.
    QTest::newRow("from the start") << u"b"_s << u"abab"_s << 1 << 2;
    QTest::newRow("at start") << u"b"_s << u"abab"_s << 2 << 2;
    QTest::newRow("after first") << u"b"_s << u"abab"_s << 3 << 4;
    QTest::newRow("none after") << u"b"_s << u"abab"_s << 5 << 0;
    QTest::newRow("past end") << u"b"_s << u"abab"_s << 9 << 0;
    QTest::newRow("none") << u"c"_s << u"abab"_s << 1 << 0;
    QTest::newRow("case-sensitive") << u"B"_s << u"abab"_s << 1 << 0;
    // A start below 1 is taken as 1 instead of being refused.
    QTest::newRow("start below one") << u"a"_s << u"abab"_s << 0 << 1;
    QTest::newRow("empty part") << QString() << u"abab"_s << 1 << 0;
}

void TstTextUtil::findFrom() {
    QFETCH(QString, part);
    QFETCH(QString, text);
    QFETCH(int, start);
    QFETCH(int, position);
    QCOMPARE(::findFrom(part, text, start), qsizetype(position));
}

void TstTextUtil::partsAndPads() {
    // Only blanks are trimmed, not tabs. The last blank goes, then the tab stops the trimming and
    // keeps the blank before it.
    QCOMPARE(trimSpaces(u"  a b \t "_s), u"a b \t"_s);
    QCOMPARE(trimSpaces(u"\ta "_s), u"\ta"_s);
    QCOMPARE(trimSpaces(u"   "_s), QString());

    QCOMPARE(leftPart(u"abc"_s, 2), u"ab"_s);
    QCOMPARE(leftPart(u"abc"_s, 5), u"abc"_s);
    QCOMPARE(leftPart(u"abc"_s, -1), QString());
    QCOMPARE(rightPart(u"abc"_s, 2), u"bc"_s);
    QCOMPARE(rightPart(u"abc"_s, 5), u"abc"_s);
    QCOMPARE(rightPart(u"abc"_s, 0), QString());

    QCOMPARE(padLeft(u"223"_s, u'0', 6), u"000223"_s);
    // Padding never shortens: seven digits padded to six stay seven.
    QCOMPARE(padLeft(u"1234567"_s, u'0', 6), u"1234567"_s);
    QCOMPARE(padRight(u"ab"_s, u'.', 4), u"ab.."_s);
    QCOMPARE(padRightSpaces(u"ab"_s, 3), u"ab "_s);
    QCOMPARE(padRightSpaces(u"abcd"_s, 3), u"abcd"_s);

    QVERIFY(containsText(u"ob"_s, u"Dobrá"_s));
    QVERIFY(!containsText(u"OB"_s, u"Dobrá"_s));
    // An empty part counts as not contained, unlike in QString::contains.
    QVERIFY(!containsText(QString(), u"Dobrá"_s));

    QCOMPARE(replaceChar(u"1,5,2"_s, u',', u"."_s), u"1.5.2"_s);
    // The inserted text holds the replaced character itself, so a second pass over the result
    // would double it.
    QCOMPARE(replaceChar(u"a\rb"_s, u'\r', u"\r\n"_s), u"a\r\nb"_s);
    QCOMPARE(upperCase(u"příliš žluťoučký"_s), u"PŘÍLIŠ ŽLUŤOUČKÝ"_s);
}

void TstTextUtil::addBackslash_data() {
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("result");
    QTest::newRow("plain") << u"/tmp/pdf"_s << u"/tmp/pdf/"_s;
    QTest::newRow("has slash") << u"/tmp/pdf/"_s << u"/tmp/pdf/"_s;
    // Either kind of slash at the end is enough; a missing one is added as a forward slash, even
    // to an empty folder.
    QTest::newRow("has backslash") << u"c:\\pdf\\"_s << u"c:\\pdf\\"_s;
    QTest::newRow("empty") << QString() << u"/"_s;
}

void TstTextUtil::addBackslash() {
    QFETCH(QString, folder);
    QFETCH(QString, result);
    QCOMPARE(::addBackslash(folder), result);
}

QTEST_GUILESS_MAIN(TstTextUtil)
#include "tst_textutil.moc"
