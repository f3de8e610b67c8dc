#include "core/ui/TFmozno.h"

#include "common/Dialogs.h"
#include "common/FirmCheck.h"
#include "common/ui/CzechFileDialog.h"
#include "common/ui/Guard.h"

#include <QDir>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
const QString caption = QStringLiteral("Nastavení programu");

QString systemFolderChooser(QWidget* parent, const QString& start) {
    const QString chosen =
        CzechFileDialog::existingDirectory(parent, QStringLiteral("Vyberte složku"), start);
    return chosen.isEmpty() ? QString() : QDir::toNativeSeparators(chosen);
}
} // namespace

TFmozno::TFmozno(Dialogs& dialogs, ProcessRunner& processes, const QString& programFolder, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      dialogs_(dialogs), processes_(processes), settings_(programFolder), chooser_(systemFolderChooser) {
    setObjectName(QStringLiteral("Fmozno"));
    setWindowTitle(caption);
    setModal(true);

    auto* outer = new QVBoxLayout(this);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    auto* foldersPage = new QWidget;
    foldersPage->setObjectName(QStringLiteral("TabSlozky"));
    auto* grid = new QGridLayout(foldersPage);
    QLineEdit** fields[4] = {&DirectoryEdit1, &DirectoryEdit2, &DirectoryEdit3, &DirectoryEdit4};
    for (int i = 0; i < 4; ++i) {
        const QString text = ProgramSettings::label(i);
        labels[i] = new QLabel(text, this);
        labels[i]->setObjectName(QStringLiteral("Label%1").arg(i + 1));
        auto* field = new QLineEdit(this);
        field->setObjectName(QStringLiteral("DirectoryEdit%1").arg(i + 1));
        field->setMinimumWidth(320);
        labels[i]->setBuddy(field);
        *fields[i] = field;
        choosers[i] = new QToolButton(this);
        choosers[i]->setObjectName(QStringLiteral("DirectoryEdit%1Button").arg(i + 1));
        choosers[i]->setText(QStringLiteral("..."));
        choosers[i]->setAccessibleName(QStringLiteral("vybrat složku ") + text);
        choosers[i]->setToolTip(QStringLiteral("Vybrat složku"));
        grid->addWidget(labels[i], i * 2, 0, 1, 2);
        grid->addWidget(field, i * 2 + 1, 0);
        grid->addWidget(choosers[i], i * 2 + 1, 1);
        connect(choosers[i], &QToolButton::clicked, this, [this, i] { chooseFolder(i); });
    }

    auto* buttons = new QHBoxLayout;
    BitBtn1 = new QPushButton(QStringLiteral("OK"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setDefault(true);
    Button1 = new QPushButton(QStringLiteral("nastavení e-mailu"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("text e-mailu"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    buttons->addStretch(1);
    buttons->addWidget(BitBtn1);
    grid->setRowStretch(8, 1);
    PageControl1->addTab(foldersPage, QStringLiteral("Složky"));
    PageControl1->addTab(buildFirmTab(), QString::fromUtf8(FirmCheck::kTabName));
    outer->addWidget(PageControl1);
    outer->addLayout(buttons);

    connect(BitBtn1, &QPushButton::clicked, this, [this] { guarded(dialogs_, [this] { BitBtn1Click(); }); });
    connect(Button1, &QPushButton::clicked, this, [this] { guarded(dialogs_, [this] { Button1Click(); }); });
    connect(Button2, &QPushButton::clicked, this, [this] { guarded(dialogs_, [this] { Button2Click(); }); });

    outer->setSizeConstraint(QLayout::SetFixedSize);
}

QWidget* TFmozno::buildFirmTab() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("TabFirma"));
    auto* form = new QFormLayout(page);
    const struct {
        QLineEdit** edit;
        const char* name;
        const char* label;
    } fields[] = {
        {&FirmaNazev, "FirmaNazev", "název firmy"},
        {&FirmaUlice, "FirmaUlice", "ulice a číslo"},
        {&FirmaMesto, "FirmaMesto", "PSČ a obec"},
        {&FirmaICO, "FirmaICO", "IČO"},
        {&FirmaDIC, "FirmaDIC", "DIČ"},
        {&FirmaRejstrik, "FirmaRejstrik", "zápis v rejstříku"},
        {&FirmaTelefon, "FirmaTelefon", "telefon"},
        {&FirmaEmail, "FirmaEmail", "e-mail"},
        {&FirmaOsvobozeni, "FirmaOsvobozeni", "důvod osvobození od DPH"},
    };
    for (const auto& f : fields) {
        auto* edit = new QLineEdit(page);
        edit->setObjectName(QLatin1String(f.name));
        auto* label = new QLabel(QString::fromUtf8(f.label), page);
        label->setBuddy(edit);
        form->addRow(label, edit);
        *f.edit = edit;
    }
    FirmaICO->setPlaceholderText(QStringLiteral("8 číslic"));
    FirmaDIC->setPlaceholderText(QStringLiteral("CZ12345678"));
    return page;
}

DorvaIni::FirmDetails TFmozno::firmFromFields() const {
    DorvaIni::FirmDetails f;
    f.name = FirmaNazev->text();
    f.street = FirmaUlice->text();
    f.town = FirmaMesto->text();
    f.ico = FirmaICO->text();
    f.dic = FirmaDIC->text();
    f.registerEntry = FirmaRejstrik->text();
    f.phone = FirmaTelefon->text();
    f.email = FirmaEmail->text();
    f.vatExemption = FirmaOsvobozeni->text();
    return f;
}

void TFmozno::showEvent(QShowEvent* e) {
    FormShow();
    QDialog::showEvent(e);
    if (const QScreen* s = screen()) {
        QRect r = frameGeometry();
        r.moveCenter(s->availableGeometry().center());
        move(r.topLeft());
    }
}

void TFmozno::FormShow() {
    const ProgramSettings::Folders folders = settings_.load();
    const auto fields = edits();
    for (std::size_t i = 0; i < fields.size(); ++i)
        fields[i]->setText(folders[i]);
    const DorvaIni::FirmDetails firm = settings_.loadFirm();
    FirmaNazev->setText(firm.name);
    FirmaUlice->setText(firm.street);
    FirmaMesto->setText(firm.town);
    FirmaICO->setText(firm.ico);
    FirmaDIC->setText(firm.dic);
    FirmaRejstrik->setText(firm.registerEntry);
    FirmaTelefon->setText(firm.phone);
    FirmaEmail->setText(firm.email);
    FirmaOsvobozeni->setText(firm.vatExemption);
}

ProgramSettings::Folders TFmozno::foldersFromFields() const {
    ProgramSettings::Folders folders;
    const auto fields = edits();
    for (std::size_t i = 0; i < fields.size(); ++i)
        folders[i] = fields[i]->text();
    return folders;
}

void TFmozno::BitBtn1Click() {
    const ProgramSettings::Folders folders = foldersFromFields();
    const Result<DorvaIni::FirmDetails> firm = FirmCheck::normalised(firmFromFields());
    if (!firm) {
        // The window stays open on the field to mend.
        PageControl1->setCurrentIndex(1);
        QLineEdit* wrong =
            FirmaICO->text().trimmed().isEmpty() || FirmCheck::ico(FirmaICO->text()) ? FirmaDIC : FirmaICO;
        wrong->setFocus();
        wrong->selectAll();
        dialogs_.showError(firm.error(), caption);
        return;
    }
    if (const Result<void> saved = settings_.save(folders, firm.value()); !saved) {
        dialogs_.showError(saved.error(), caption);
        return;
    }
    accept();
}

void TFmozno::edit(const QString& file) {
    if (!settings_.edit(processes_, file))
        dialogs_.showError(QStringLiteral("Soubor ") + file + QStringLiteral(" nelze otevřít."), caption);
}

void TFmozno::Button1Click() {
    edit(settings_.emailSettingsFile());
}

void TFmozno::Button2Click() {
    edit(settings_.emailTextFile());
}

void TFmozno::chooseFolder(int index) {
    QLineEdit* field = edits()[std::size_t(index)];
    const QString chosen = chooser_(this, field->text());
    if (!chosen.isEmpty())
        field->setText(chosen);
}

void TFmozno::reject() {
    if (mayDiscard(dialogs_, settings_.differsFromStored(foldersFromFields(), firmFromFields()), caption))
        QDialog::reject();
}

void TFmozno::done(int result) {
    settings_.restoreCurrentFolder();
    QDialog::done(result);
}
