/*
 * Checks fileModified on exact paths and fileTime on paths whose last part may hold wildcards,
 * using two files stamped with known times. Both answer with an invalid QDateTime when no file
 * fits.
 */
#include "core/services/FileTimes.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TstFileTimes : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void modifiedTimes();
};

static void makeFile(const QString& path, const QDateTime& modified) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("x");
    // The byte must reach the disk before the time is set; a write flushed later would stamp the
    // file anew.
    f.flush();
    QVERIFY(f.setFileTime(modified, QFileDevice::FileModificationTime));
}

void TstFileTimes::modifiedTimes() {
    QTemporaryDir dir;
    const QDateTime t1(QDate(2023, 5, 1), QTime(10, 0, 0));
    const QDateTime t2(QDate(2024, 6, 2), QTime(11, 30, 0));
    makeFile(dir.filePath(u"b.ver"_s), t2);
    makeFile(dir.filePath(u"a.VER"_s), t1);

    QCOMPARE(fileModified(dir.filePath(u"b.ver"_s)), t2);
    QVERIFY(!fileModified(dir.filePath(u"missing.ver"_s)).isValid());
    // A directory counts as no file, although it exists.
    QVERIFY(!fileModified(dir.path()).isValid());

    // First match in name order, case ignored as on the customer's file system.
    QCOMPARE(fileTime(dir.filePath(u"*.ver"_s)), t1);
    QCOMPARE(fileTime(dir.filePath(u"b.v?r"_s)), t2);
    QCOMPARE(fileTime(dir.filePath(u"b.ver"_s)), t2);
    QVERIFY(!fileTime(dir.filePath(u"*.pdf"_s)).isValid());
}

QTEST_GUILESS_MAIN(TstFileTimes)
#include "tst_filetimes.moc"
