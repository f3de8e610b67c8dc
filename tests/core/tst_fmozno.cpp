#include "DiscardQuestion.h"
#include "RecordingProcessRunner.h"
#include "ScriptedDialogs.h"
#include "common/Clock.h"
#include "common/Cp1250.h"
#include "common/Db.h"
#include "common/IniFile.h"
#include "core/Session.h"
#include "core/ui/TFmozno.h"
#include "core/ui/wireSettings.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {
QStringList iniLines(const QString& folder) {
    QStringList lines;
    readCp1250Lines(folder + u"/dorva.ini"_s, &lines);
    return lines;
}
} // namespace

class TstFmozno : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void okStoresExactlyAsTyped();
    void okRefusesWhatTheFileCannotHold();
    void otherClosesStoreNothing_data();
    void otherClosesStoreNothing();
    void escapeAsksBeforeDroppingTyping();
    void chooserLeavesTheProgramFolderCurrent();
    void emailFilesOpenWithoutWaiting();
    void firmTabCheckedAndStored();
    void everyControlHasAName();
    void menuShowsTheOneDialog();

private:
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<TFmozno> form_;
    ScriptedDialogs dialogs_;
    RecordingProcessRunner runner_;
};

void TstFmozno::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    dialogs_.clear();
    runner_.opened.clear();
    QVERIFY(
        writeCp1250Lines(dir_->filePath(u"dorva.ini"_s), {u"[Fmozno]"_s, u"DirectoryEdit1_Text=c:\\obj\\"_s,
                                                          u"DirectoryEdit4_Text=c:\\kb"_s}));
    form_ = std::make_unique<TFmozno>(dialogs_, runner_, dir_->path() + u'/');
    form_->setFolderChooser([](QWidget*, const QString&) { return QString(); });
    QDir::setCurrent(dir_->path());
    form_->open();
    QVERIFY(form_->isVisible());
}

void TstFmozno::okStoresExactlyAsTyped() {
    QCOMPARE(form_->DirectoryEdit1->text(), u"c:\\obj\\"_s);
    QCOMPARE(form_->DirectoryEdit4->text(), u"c:\\kb"_s);
    form_->DirectoryEdit2->clear();
    QTest::keyClicks(form_->DirectoryEdit2, u"\\\\server\\Fa V\\"_s);
    form_->DirectoryEdit4->setText(QString());
    QTest::mouseClick(form_->BitBtn1, Qt::LeftButton);
    QVERIFY(!form_->isVisible());
    QCOMPARE(form_->result(), int(QDialog::Accepted));
    const QStringList lines = iniLines(dir_->path());
    QVERIFY(lines.contains(u"DirectoryEdit1_Text=c:\\obj\\"_s));
    QVERIFY(lines.contains(u"DirectoryEdit2_Text=\\\\server\\Fa V\\"_s));
    QVERIFY(lines.contains(u"DirectoryEdit4_Text="_s));
    QVERIFY(dialogs_.calls().isEmpty());

    // Shown again: the stored values, not what the fields held.
    form_->DirectoryEdit2->setText(u"x"_s);
    form_->open();
    QCOMPARE(form_->DirectoryEdit2->text(), u"\\\\server\\Fa V\\"_s);
    QCOMPARE(form_->DirectoryEdit4->text(), QString());
}

// "OK" with a folder the file cannot hold: the error box names the field and the character, the
// dialog stays open with what was typed, nothing is saved.
void TstFmozno::okRefusesWhatTheFileCannotHold() {
    const QStringList before = iniLines(dir_->path());
    form_->DirectoryEdit2->setText(u"c:\\Søren"_s);
    QTest::mouseClick(form_->BitBtn1, Qt::LeftButton);
    QVERIFY(form_->isVisible());
    QCOMPARE(dialogs_.calls().size(), 1);
    QCOMPARE(dialogs_.last().text,
             u"Pole „cesta FaV PDF“: Text „c:\\Søren“ nelze uložit: obsahuje znak „ø“ (U+00F8), "
             "který kódování Windows-1250 nemá.\rNastavení nebylo uloženo."_s);
    QCOMPARE(form_->DirectoryEdit2->text(), u"c:\\Søren"_s);
    QCOMPARE(iniLines(dir_->path()), before);
}

void TstFmozno::otherClosesStoreNothing_data() {
    QTest::addColumn<bool>("escape");
    QTest::newRow("close box") << false;
    QTest::newRow("escape") << true;
}

// A change is dropped only after "Zahodit rozepsané změny?" is answered Yes, and then nothing is
// stored.
void TstFmozno::otherClosesStoreNothing() {
    QFETCH(bool, escape);
    const QStringList before = iniLines(dir_->path());
    form_->DirectoryEdit1->setText(u"d:\\nove\\"_s);
    dialogs_.answerYes();
    if (escape)
        QTest::keyClick(form_.get(), Qt::Key_Escape);
    else
        form_->close();
    QVERIFY(!form_->isVisible());
    QCOMPARE(dialogs_.last().text, u"Zahodit rozepsané změny?"_s);
    QVERIFY(dialogs_.allAnswered());
    QCOMPARE(iniLines(dir_->path()), before);
}

// Esc on the settings as stored closes at once; a folder or a firm's detail typed is kept by No.
void TstFmozno::escapeAsksBeforeDroppingTyping() {
    verifyEscapeClosesUntouched(*form_, form_->DirectoryEdit2, dialogs_);
    if (QTest::currentTestFailed())
        return;
    form_->open();
    form_->PageControl1->setCurrentIndex(1);
    QTest::keyClicks(form_->FirmaTelefon, u"+420 111"_s);
    verifyDiscardAsked(*form_, form_->FirmaTelefon, dialogs_,
                       [&] { return form_->FirmaTelefon->text() == u"+420 111"_s; });
}

void TstFmozno::chooserLeavesTheProgramFolderCurrent() {
    QTemporaryDir chosen;
    // Like a system folder dialog, the chooser moves the current folder.
    form_->setFolderChooser([&](QWidget*, const QString& start) {
        [&] { QCOMPARE(start, u"c:\\kb"_s); }();
        QDir::setCurrent(chosen.path());
        return QDir::toNativeSeparators(chosen.path());
    });
    QTest::mouseClick(form_->choosers[3], Qt::LeftButton);
    QCOMPARE(form_->DirectoryEdit4->text(), QDir::toNativeSeparators(chosen.path()));
    QCOMPARE(form_->DirectoryEdit1->text(), u"c:\\obj\\"_s);
    QTest::mouseClick(form_->BitBtn1, Qt::LeftButton);
    QCOMPARE(QDir::currentPath(), QDir(dir_->path()).canonicalPath());
    QVERIFY(
        iniLines(dir_->path()).contains(u"DirectoryEdit4_Text="_s + QDir::toNativeSeparators(chosen.path())));
    // A layout saved by a relative name lands beside the program.
    QFile layout(u"dorva.slo"_s);
    QVERIFY(layout.open(QIODevice::WriteOnly));
    QCOMPARE(QFileInfo(layout).absolutePath(), QDir(dir_->path()).canonicalPath());
}

void TstFmozno::emailFilesOpenWithoutWaiting() {
    QTest::mouseClick(form_->Button1, Qt::LeftButton);
    QTest::mouseClick(form_->Button2, Qt::LeftButton);
    QCOMPARE(runner_.opened,
             (QStringList{dir_->path() + u"/email.ini"_s, dir_->path() + u"/email_txt.ini"_s}));
    QVERIFY(form_->isVisible());
}

// Tab "Firma" shows section Firma; "OK" with a wrong IČO or DIČ says why, stays open on the
// field and writes nothing; with good values it stores them normalised.
void TstFmozno::firmTabCheckedAndStored() {
    form_->close();
    IniFile ini(dir_->filePath(u"dorva.ini"_s));
    ini.writeString(u"Firma"_s, u"Nazev"_s, u"Spedice Halux s.r.o."_s);
    ini.writeString(u"Firma"_s, u"Mesto"_s, u"702 00 Ostrava"_s);
    QVERIFY(ini.save());
    form_->open();
    QCOMPARE(form_->PageControl1->tabText(1), u"Firma"_s);
    QCOMPARE(form_->FirmaNazev->text(), u"Spedice Halux s.r.o."_s);
    QCOMPARE(form_->FirmaMesto->text(), u"702 00 Ostrava"_s);
    QCOMPARE(form_->FirmaICO->text(), QString());

    const QStringList before = iniLines(dir_->path());
    struct Wrong {
        const char* ico;
        const char* dic;
        QLineEdit* field;
        const char* message;
    };
    const Wrong wrong[] = {
        {"27654321", "", form_->FirmaICO, "IČO 27654321 nemá správnou kontrolní číslici."},
        {"1234", "", form_->FirmaICO, "IČO musí mít osm číslic."},
        {"27654320", "CZ123", form_->FirmaDIC, "DIČ musí mít tvar CZ a 8 až 10 číslic (např. CZ12345678)."},
    };
    for (const Wrong& w : wrong) {
        dialogs_.clear();
        form_->PageControl1->setCurrentIndex(0);
        form_->FirmaICO->setText(QString::fromUtf8(w.ico));
        form_->FirmaDIC->setText(QString::fromUtf8(w.dic));
        form_->DirectoryEdit1->setText(u"d:\\nove\\"_s);
        QTest::mouseClick(form_->BitBtn1, Qt::LeftButton);
        QVERIFY(form_->isVisible());
        QCOMPARE(dialogs_.calls().size(), 1);
        QCOMPARE(dialogs_.last().text, QString::fromUtf8(w.message));
        QCOMPARE(form_->PageControl1->currentIndex(), 1);
        QCOMPARE(QApplication::focusWidget() == w.field || form_->focusWidget() == w.field, true);
        QCOMPARE(iniLines(dir_->path()), before);
    }

    dialogs_.clear();
    form_->FirmaICO->setText(u"276 54 320"_s);
    form_->FirmaDIC->setText(u"cz27654320"_s);
    form_->FirmaTelefon->setText(u"+420 596 000 111"_s);
    QTest::mouseClick(form_->BitBtn1, Qt::LeftButton);
    QVERIFY(!form_->isVisible());
    QVERIFY(dialogs_.calls().isEmpty());
    const QStringList after = iniLines(dir_->path());
    for (const QString& line : {u"Nazev=Spedice Halux s.r.o."_s, u"ICO=27654320"_s, u"DIC=CZ27654320"_s,
                                u"Telefon=+420 596 000 111"_s, u"DirectoryEdit1_Text=d:\\nove\\"_s})
        QVERIFY2(after.contains(line), qPrintable(line));
}

void TstFmozno::everyControlHasAName() {
    QCOMPARE(form_->windowTitle(), u"Nastavení programu"_s);
    const QList<QWidget*> controls = form_->findChildren<QWidget*>();
    int named = 0;
    for (QWidget* w : controls) {
        if (!qobject_cast<QLineEdit*>(w) && !qobject_cast<QAbstractButton*>(w))
            continue;
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
        QVERIFY(a);
        QVERIFY2(!a->text(QAccessible::Name).isEmpty(), qPrintable(w->objectName()));
        ++named;
    }
    QCOMPARE(named, 22); // with the tab bar's two scroll buttons
    QAccessibleInterface* edit = QAccessible::queryAccessibleInterface(form_->DirectoryEdit3);
    QCOMPARE(edit->text(QAccessible::Name), u"cesta DL PDF"_s);
    QCOMPARE(QAccessible::queryAccessibleInterface(form_->FirmaICO)->text(QAccessible::Name), u"IČO"_s);
}

void TstFmozno::menuShowsTheOneDialog() {
    form_.reset();
    QMainWindow main;
    auto* action = new QAction(u"Nastavení programu"_s, &main);
    action->setObjectName(u"NastaveniProgramu"_s);
    action->setEnabled(false);
    Db db{QSqlDatabase()};
    FixedClock clock(QDate(2025, 1, 2));
    Session session{db, u"DU"_s, dialogs_, runner_, clock, dir_->path() + u'/'};
    wireSettings(main, session);
    QVERIFY(action->isEnabled());
    // Created on the first use of the command, then shown modally from the menu each time.
    QVERIFY(main.findChildren<TFmozno*>().isEmpty());
    TFmozno* first = nullptr;
    for (int round = 0; round < 2; ++round) {
        bool shown = false;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<TFmozno*>(QApplication::activeModalWidget());
            if (!first)
                first = dialog;
            shown = dialog && dialog == first && dialog->DirectoryEdit1->text() == u"c:\\obj\\"_s;
            if (dialog)
                dialog->close();
        });
        action->trigger();
        QVERIFY(shown);
    }
    QCOMPARE(main.findChildren<TFmozno*>().size(), 1);
    QVERIFY(dialogs_.calls().isEmpty());
}

QTEST_MAIN(TstFmozno)
#include "tst_fmozno.moc"
