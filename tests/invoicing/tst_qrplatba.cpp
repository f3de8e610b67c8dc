#include "TestDb.h"
#include "common/QrPayment.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// The payment descriptor of an invoice, and the QR code the print program draws on the invoice
// PDF, read back from the page by an independent decoder (zbarimg).
class TstQrPlatba : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void descriptor_data();
    void descriptor();
    void decodedFromInvoicePdf_data();
    void decodedFromInvoicePdf();

private:
    // fosk /FAPDF in a program folder of its own; the decoded codes of its fa.pdf, one a line.
    QString printAndDecode(const QStringList& args);

    std::unique_ptr<TestDb> db_;
};

void TstQrPlatba::initTestCase() {
    db_ = std::make_unique<TestDb>(u"qrplatba"_s);
    db_->execFile(fixturePath(u"invoicing/qrplatba.sql"_s));
}

void TstQrPlatba::descriptor_data() {
    QTest::addColumn<QString>("iban");
    QTest::addColumn<QString>("bic");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("currency");
    QTest::addColumn<QString>("vs");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("expected");
    const QString acc = u"CZ6508000000192000145399"_s;
    QTest::newRow("all fields")
        << acc << u"GIBACZPX"_s << u"1210"_s << u"CZK"_s << u"240100001"_s << u"Faktura 240100001"_s
        << u"SPD*1.0*ACC:CZ6508000000192000145399+GIBACZPX*AM:1210.00*CC:CZK*X-VS:240100001*DT:20240714*"
           "MSG:Faktura 240100001"_s;
    QTest::newRow("IBAN with blanks, lower case, no BIC")
        << u"cz65 0800 0000 1920 0014 5399"_s << QString() << u"0.5"_s << u"eur"_s << u"7"_s << u"Faktura 7"_s
        << u"SPD*1.0*ACC:CZ6508000000192000145399*AM:0.50*CC:EUR*X-VS:7*DT:20240714*MSG:Faktura 7"_s;
    QTest::newRow("stars and odd characters removed")
        << acc << u"GIBA*CZPX"_s << u"10"_s << u"CZK"_s << u"12*3"_s << u"Faktura *1 <2> \"3\""_s
        << u"SPD*1.0*ACC:CZ6508000000192000145399*AM:10.00*CC:CZK*DT:20240714*MSG:Faktura 1 2 3"_s;
    QTest::newRow("no amount, no currency")
        << acc << QString() << u"0"_s << u"C*K"_s << QString() << QString()
        << u"SPD*1.0*ACC:CZ6508000000192000145399*DT:20240714"_s;
    QTest::newRow("no IBAN") << QString() << u"GIBACZPX"_s << u"1210"_s << u"CZK"_s << u"1"_s << u"x"_s
                             << QString();
    QTest::newRow("IBAN check digits wrong") << u"CZ6501000000000123456789"_s << QString() << u"1210"_s
                                             << u"CZK"_s << u"1"_s << u"x"_s << QString();
}

void TstQrPlatba::descriptor() {
    QFETCH(QString, iban);
    QFETCH(QString, bic);
    QFETCH(QString, amount);
    QFETCH(QString, currency);
    QFETCH(QString, vs);
    QFETCH(QString, message);
    QFETCH(QString, expected);
    const QrPaymentData d{iban, bic, *Money::parse(amount), currency, vs, QDate(2024, 7, 14), message};
    QCOMPARE(spdDescriptor(d), expected);
}

QString TstQrPlatba::printAndDecode(const QStringList& args) {
    QTemporaryDir root;
    const QString dir = root.path() + u"/prog/"_s;
    QDir().mkpath(dir + u"fr3"_s);
    if (!QFile::copy(QStringLiteral(DORVA_BIN_DIR "/fosk"), dir + u"fosk"_s))
        return u"(no fosk)"_s;
    const QDir fr3(QStringLiteral(DORVA_SOURCE_DIR "/fr3"));
    for (const QString& f : fr3.entryList(QDir::Files))
        QFile::copy(fr3.filePath(f), dir + u"fr3/"_s + f);
    db_->writeIni(dir + u"dorva.ini"_s);
    TestDb::writeFirm(dir + u"dorva.ini"_s);
    QProcess fosk;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"FOSK_PREVIEW_TO"_s, root.path() + u"/preview/"_s);
    env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    fosk.setProcessEnvironment(env);
    fosk.start(dir + u"fosk"_s, args);
    if (!fosk.waitForFinished(60000) || !QFile::exists(dir + u"fa.pdf"_s))
        return u"(no fa.pdf)"_s;
    QProcess raster;
    raster.start(u"pdftoppm"_s, {u"-r"_s, u"300"_s, u"-f"_s, u"1"_s, u"-l"_s, u"1"_s, u"-png"_s,
                                 u"-singlefile"_s, dir + u"fa.pdf"_s, dir + u"page"_s});
    if (!raster.waitForFinished(60000) || raster.exitCode() != 0)
        return u"(no page image)"_s;
    QProcess zbar;
    zbar.start(u"zbarimg"_s,
               {u"--raw"_s, u"-q"_s, u"-Sdisable"_s, u"-Sqrcode.enable"_s, dir + u"page.png"_s});
    zbar.waitForFinished(60000);
    return QString::fromUtf8(zbar.readAllStandardOutput()).trimmed();
}

void TstQrPlatba::decodedFromInvoicePdf_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("decoded");
    QTest::newRow("CZK with BIC") << QStringList{u"/FAPDF"_s, u"240100001"_s}
                                  << u"SPD*1.0*ACC:CZ6508000000192000145399+GIBACZPX*AM:1210.00*CC:CZK*"
                                     "X-VS:240100001*DT:20240714*MSG:Faktura 240100001"_s;
    QTest::newRow("EUR without BIC") << QStringList{u"/FAPDF"_s, u"240100002"_s}
                                     << u"SPD*1.0*ACC:CZ9701000000431234567890*AM:1210.00*CC:EUR*"
                                        "X-VS:240100002*DT:20240715*MSG:Faktura 240100002"_s;
    QTest::newRow("no IBAN, no code") << QStringList{u"/FAPDF"_s, u"240100003"_s} << QString();
    QTest::newRow("corrective document, no code")
        << QStringList{u"/FAPDF"_s, u"240100001"_s, u"PŘ-2024/7"_s} << QString();
}

void TstQrPlatba::decodedFromInvoicePdf() {
    QFETCH(QStringList, args);
    QFETCH(QString, decoded);
    QCOMPARE(printAndDecode(args), decoded);
}

QTEST_GUILESS_MAIN(TstQrPlatba)
#include "tst_qrplatba.moc"
