#include "common/ui/CzechFileDialog.h"
#include "common/ui/CzechQt.h"

#include <QAbstractProxyModel>
#include <QApplication>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// What both programs set at start, tested under a locale without Czech (the tests run under
// C.UTF-8): Czech locale, Qt's own texts Czech, file dialogs of Qt's own with Czech dates.
class TstCzechQt : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void localeAndCalendar();
    void qtOwnTexts();
    void fileDialogDates();
};

void TstCzechQt::initTestCase() {
    QVERIFY(QLocale::system().language() != QLocale::Czech);
    QVERIFY(installCzechQtTexts(*qApp)); // Debian's qt6-translations-l10n
    useCzech(*qApp);
}

void TstCzechQt::localeAndCalendar() {
    QCOMPARE(QLocale().standaloneMonthName(1), u"leden"_s);
    QCOMPARE(QLocale().toString(1234.5, 'f', 2), u"1\u00a0234,50"_s);
    QDateEdit edit;
    edit.setCalendarPopup(true);
    QCOMPARE(edit.calendarWidget()->locale().language(), QLocale::Czech);
    QCOMPARE(edit.calendarWidget()->locale().standaloneMonthName(1), u"leden"_s);
}

void TstCzechQt::qtOwnTexts() {
    QCOMPARE(QCoreApplication::translate("QFileDialog", "Look in:"), u"Hledat v:"_s);
    QVERIFY(QCoreApplication::testAttribute(Qt::AA_DontUseNativeDialogs));
}

void TstCzechQt::fileDialogDates() {
    QTemporaryDir dir;
    QFile f(dir.filePath(u"vypis.gpc"_s));
    QVERIFY(f.open(QIODevice::WriteOnly));
    QVERIFY(f.setFileTime(QDateTime(QDate(2027, 1, 4), QTime(10, 30)), QFileDevice::FileModificationTime));
    f.close();
    std::unique_ptr<QFileDialog> d(CzechFileDialog::make(nullptr, u"Vyberte soubor"_s, dir.path()));
    QVERIFY(d->testOption(QFileDialog::DontUseNativeDialog));
    auto* proxy = d->proxyModel();
    QVERIFY(proxy);
    auto* files = qobject_cast<QFileSystemModel*>(proxy->sourceModel());
    QVERIFY(files);
    const QModelIndex source = files->index(f.fileName(), 3);
    QTRY_VERIFY(files->lastModified(source).isValid());
    QCOMPARE(proxy->mapFromSource(source).data().toString(), u"4.1.2027 10:30"_s);
    QDir(dir.path()).mkdir(u"archiv"_s);
    const QModelIndex folder = files->index(dir.filePath(u"archiv"_s), 2);
    QTRY_VERIFY(folder.isValid());
    QCOMPARE(proxy->mapFromSource(folder).data().toString(), u"Složka"_s);
    // The dialog's own labels are Czech.
    const auto* label = d->findChild<QLabel*>(u"lookInLabel"_s);
    QVERIFY(label);
    QCOMPARE(label->text(), u"Hledat v:"_s);
}

QTEST_MAIN(TstCzechQt)
#include "tst_czechqt.moc"
