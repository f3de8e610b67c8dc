#include "core/ui/TFmozno.h"

#include "common/Dialogs.h"
#include "common/ui/Guard.h"

#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>

namespace {
const QString caption = QStringLiteral("Nastavení programu");
const char* const labelTexts[4] = {"cesta OBJ PDF", "cesta FaV PDF", "cesta DL PDF", "cesta KB"};

QString systemFolderChooser(QWidget* parent, const QString& start) {
    const QString chosen = QFileDialog::getExistingDirectory(parent, QStringLiteral("Vyberte složku"), start);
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

    auto* grid = new QGridLayout(this);
    QLineEdit** fields[4] = {&DirectoryEdit1, &DirectoryEdit2, &DirectoryEdit3, &DirectoryEdit4};
    for (int i = 0; i < 4; ++i) {
        const QString text = QString::fromUtf8(labelTexts[i]);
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
    grid->addLayout(buttons, 8, 0, 1, 2);

    connect(BitBtn1, &QPushButton::clicked, this, [this] { guarded(dialogs_, [this] { BitBtn1Click(); }); });
    connect(Button1, &QPushButton::clicked, this, [this] { guarded(dialogs_, [this] { Button1Click(); }); });
    connect(Button2, &QPushButton::clicked, this, [this] { guarded(dialogs_, [this] { Button2Click(); }); });

    grid->setSizeConstraint(QLayout::SetFixedSize);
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
}

void TFmozno::BitBtn1Click() {
    ProgramSettings::Folders folders;
    const auto fields = edits();
    for (std::size_t i = 0; i < fields.size(); ++i)
        folders[i] = fields[i]->text();
    if (!settings_.save(folders)) {
        dialogs_.showError(QStringLiteral("Nastavení nelze uložit do souboru ") + settings_.iniPath() + u'.',
                           caption);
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

void TFmozno::done(int result) {
    settings_.restoreCurrentFolder();
    QDialog::done(result);
}
