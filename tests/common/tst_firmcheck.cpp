// The firm's IČO and DIČ as the settings take them, and what a tax document needs of the firm.
#include "common/FirmCheck.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TstFirmCheck : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void ico_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("stored"); // empty: refused
        QTest::newRow("valid") << u"27654320"_s << u"27654320"_s;
        QTest::newRow("remainder 0 gives 1") << u"00000001"_s << u"00000001"_s;
        QTest::newRow("remainder 1 gives 0") << u"00000060"_s << u"00000060"_s;
        QTest::newRow("remainder 10 gives 1") << u"00000191"_s << u"00000191"_s;
        QTest::newRow("blanks dropped") << u" 276 54 320 "_s << u"27654320"_s;
        QTest::newRow("wrong check digit") << u"27654321"_s << QString();
        QTest::newRow("seven digits") << u"2765432"_s << QString();
        QTest::newRow("nine digits") << u"276543200"_s << QString();
        QTest::newRow("letter") << u"2765432O"_s << QString();
    }
    void ico() {
        QFETCH(QString, text);
        QFETCH(QString, stored);
        const Result<QString> r = FirmCheck::ico(text);
        QCOMPARE(bool(r), !stored.isEmpty());
        if (r)
            QCOMPARE(r.value(), stored);
        else
            QVERIFY(r.error().startsWith(u"IČO"_s));
    }

    void dic_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("stored");
        QTest::newRow("eight digits") << u"CZ27654320"_s << u"CZ27654320"_s;
        QTest::newRow("ten digits, lower case, blank") << u"cz 7801011234"_s << u"CZ7801011234"_s;
        QTest::newRow("seven digits") << u"CZ1234567"_s << QString();
        QTest::newRow("eleven digits") << u"CZ12345678901"_s << QString();
        QTest::newRow("other country") << u"SK2020123456"_s << QString();
        QTest::newRow("no prefix") << u"27654320"_s << QString();
        QTest::newRow("letter among the digits") << u"CZ2765432O"_s << QString();
    }
    void dic() {
        QFETCH(QString, text);
        QFETCH(QString, stored);
        const Result<QString> r = FirmCheck::dic(text);
        QCOMPARE(bool(r), !stored.isEmpty());
        if (r)
            QCOMPARE(r.value(), stored);
        else
            QCOMPARE(r.error(), u"DIČ musí mít tvar CZ a 8 až 10 číslic (např. CZ12345678)."_s);
    }

    // Empty IČO and DIČ pass (not every firm has a DIČ), given ones are normalised, the first
    // fault refuses the whole.
    void normalised() {
        DorvaIni::FirmDetails f;
        f.name = u"  Spedice Halux s.r.o. "_s;
        auto r = FirmCheck::normalised(f);
        QVERIFY(r);
        QCOMPARE(r->name, u"Spedice Halux s.r.o."_s);
        f.ico = u"276 54 320"_s;
        f.dic = u"cz27654320"_s;
        r = FirmCheck::normalised(f);
        QVERIFY(r);
        QCOMPARE(r->ico, u"27654320"_s);
        QCOMPARE(r->dic, u"CZ27654320"_s);
        f.ico = u"27654321"_s;
        QCOMPARE(FirmCheck::normalised(f).error(), u"IČO 27654321 nemá správnou kontrolní číslici."_s);
        f.ico.clear();
        f.dic = u"CZ1"_s;
        QVERIFY(!FirmCheck::normalised(f));
    }

    void missingForDocument() {
        DorvaIni::FirmDetails f;
        const QString where =
            u". Doplňte je v programu dorva v nabídce Servis → „Nastavení programu“ na kartě „Firma“."_s;
        QCOMPARE(FirmCheck::missingForDocument(f, u"Fakturu"_s),
                 u"Fakturu nelze vytisknout: chybí název a IČO dodavatele"_s + where);
        f.name = u"Halux"_s;
        f.ico = u"  "_s;
        QCOMPARE(FirmCheck::missingForDocument(f, u"Fakturu"_s),
                 u"Fakturu nelze vytisknout: chybí IČO dodavatele"_s + where);
        f.ico = u"27654320"_s;
        QCOMPARE(FirmCheck::missingForDocument(f, u"Fakturu"_s), QString());
    }
};

QTEST_GUILESS_MAIN(TstFirmCheck)
#include "tst_firmcheck.moc"
