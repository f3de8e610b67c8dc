#include "payments/ui/TFzbanky.h"

#include "common/IniFile.h"
#include "common/ui/CzechFileDialog.h"
#include "common/ui/FormStorage.h"
#include "common/ui/Guard.h"
#include "core/Session.h"
#include "core/ui/GridExportMenu.h"
#include "payments/StatementImport.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

TFzbanky::TFzbanky(Session& session, QWidget* parent) : QDialog(parent), session_(session) {
    setObjectName(QStringLiteral("Fzbanky"));
    setWindowTitle(QStringLiteral("Zpracování výpisu z banky"));
    setModal(true);
    resize(520, 420);
    auto* layout = new QVBoxLayout(this);
    auto* folder = new QHBoxLayout;
    DirectoryEdit1 = new QLineEdit(QStringLiteral("Vyberte zdroj"), this);
    DirectoryEdit1->setObjectName(QStringLiteral("DirectoryEdit1"));
    DirectoryEdit1->setAccessibleName(QStringLiteral("složka výpisů"));
    DirectoryButton = new QToolButton(this);
    DirectoryButton->setObjectName(QStringLiteral("DirectoryButton"));
    DirectoryButton->setText(QStringLiteral("…"));
    DirectoryButton->setAccessibleName(QStringLiteral("vybrat složku"));
    folder->addWidget(DirectoryEdit1, 1);
    folder->addWidget(DirectoryButton);
    layout->addLayout(folder);
    Button1 = new QPushButton(QStringLiteral("Načíst"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    layout->addWidget(Button1, 0, Qt::AlignLeft);
    FileListBox1 = new QListWidget(this);
    FileListBox1->setObjectName(QStringLiteral("FileListBox1"));
    FileListBox1->setAccessibleName(QStringLiteral("soubory výpisů"));
    layout->addWidget(FileListBox1, 1);
    // The statement files listed, like every grid of the program, to a spreadsheet file.
    GridExportMenu::install(*FileListBox1, session_);
    auto* buttons = new QHBoxLayout;
    Button2 = new QPushButton(QStringLiteral("Zpracovat"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button3 = new QPushButton(QStringLiteral("Zpět"), this);
    Button3->setObjectName(QStringLiteral("Button3"));
    buttons->addWidget(Button2);
    buttons->addStretch(1);
    buttons->addWidget(Button3);
    layout->addLayout(buttons);
    for (QPushButton* b : {Button1, Button2, Button3})
        b->setAutoDefault(false);

    storage_ = new FormStorage(QStringLiteral("TFzbanky"), this);
    storage_->add(QStringLiteral("DirectoryEdit1"), QStringLiteral("Text"));

    connect(Button1, &QPushButton::clicked, this,
            [this] { guarded(session_.dialogs, [this] { Button1Click(); }); });
    connect(Button2, &QPushButton::clicked, this,
            [this] { guarded(session_.dialogs, [this] { Button2Click(); }); });
    connect(Button3, &QPushButton::clicked, this, &QDialog::reject);
    connect(DirectoryButton, &QToolButton::clicked, this, [this] {
        const QString d =
            CzechFileDialog::existingDirectory(this, QStringLiteral("Vyberte zdroj"), DirectoryEdit1->text());
        if (!d.isEmpty())
            DirectoryEdit1->setText(QDir::toNativeSeparators(d));
    });
}

QString TFzbanky::archiveFolder() const {
    return session_.programFolder + QStringLiteral("GPC_ZAL");
}

void TFzbanky::showEvent(QShowEvent* e) {
    guarded(session_.dialogs, [this] {
        FileListBox1->clear();
        QDir().mkpath(archiveFolder());
        storage_->restore(IniFile(session_.programFolder + QStringLiteral("dorva.ini")));
    });
    QDialog::showEvent(e);
}

void TFzbanky::done(int r) {
    guarded(session_.dialogs, [this] {
        IniFile ini(session_.programFolder + QStringLiteral("dorva.ini"));
        const Result<void> stored = storage_->store(ini);
        ini.save();
        if (!stored)
            session_.dialogs.showError(stored.error(), QStringLiteral("Chyba"));
    });
    QDialog::done(r);
}

void TFzbanky::Button1Click() {
    FileListBox1->clear();
    QDir dir(QDir::fromNativeSeparators(DirectoryEdit1->text()));
    // "*.GPC" in any case, as Windows matches it.
    QStringList all =
        dir.exists() ? dir.entryList(QDir::Files, QDir::Name | QDir::IgnoreCase) : QStringList();
    all.erase(std::remove_if(
                  all.begin(), all.end(),
                  [](const QString& f) { return !f.endsWith(QStringLiteral(".gpc"), Qt::CaseInsensitive); }),
              all.end());
    if (all.isEmpty()) {
        session_.dialogs.showError(QStringLiteral("soubor z banky nenalezen"), QStringLiteral("Chyba"));
        return;
    }
    FileListBox1->addItems(all);
}

void TFzbanky::Button2Click() {
    QListWidgetItem* item = FileListBox1->currentItem();
    if (!item || !item->isSelected()) {
        session_.dialogs.showError(QStringLiteral("nebyl označen soubor úhrad z banky"),
                                   QStringLiteral("Chyba"));
        return;
    }
    const QString path = QDir(QDir::fromNativeSeparators(DirectoryEdit1->text())).filePath(item->text());
    if (processStatementFile(session_, path))
        FileListBox1->clear();
}
