#include "printer/ui/ReportDesigner.h"

#include "common/Dialogs.h"
#include "common/ui/Guard.h"
#include "printer/report/Report.h"
#include "printer/ui/ReportPresenters.h"

#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QSplitter>
#include <QTextBrowser>
#include <QVBoxLayout>

ReportDesigner::ReportDesigner(Report& report, Dialogs& dialogs, QWidget* parent)
    : QDialog(parent), report_(report), dialogs_(dialogs), editor_(new QPlainTextEdit),
      preview_(new QTextBrowser), status_(new QLabel) {
    setWindowTitle(QStringLiteral("Návrh sestavy - ") + report.name());
    editor_->setObjectName(QStringLiteral("editor"));
    editor_->setLineWrapMode(QPlainTextEdit::NoWrap);
    editor_->setPlainText(report.templateText());
    // Neither pane has a caption on screen: named for screen readers.
    editor_->setAccessibleName(QStringLiteral("šablona"));
    preview_->setAccessibleName(QStringLiteral("náhled"));
    auto* split = new QSplitter;
    split->addWidget(editor_);
    split->addWidget(preview_);
    auto* saveButton = new QPushButton(QStringLiteral("Uložit"));
    saveButton->setObjectName(QStringLiteral("ulozit"));
    auto* closeButton = new QPushButton(QStringLiteral("Zavřít"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(status_, 1);
    buttons->addWidget(saveButton);
    buttons->addWidget(closeButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(split, 1);
    layout->addLayout(buttons);
    timer_.setSingleShot(true);
    timer_.setInterval(400);
    connect(&timer_, &QTimer::timeout, this, &ReportDesigner::refresh);
    connect(editor_, &QPlainTextEdit::textChanged, &timer_, qOverload<>(&QTimer::start));
    connect(saveButton, &QPushButton::clicked, this, &ReportDesigner::save);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
    resize(1200, 800);
    setWindowState(Qt::WindowMaximized);
    refresh();
}

void ReportDesigner::refresh() {
    QString error;
    const std::optional<PreparedReport> p = report_.prepareText(editor_->toPlainText(), &error);
    if (!p) {
        status_->setText(error);
        return;
    }
    status_->clear();
    preview_->setHtml(p->headerHtml + p->bodyHtml + p->footerHtml);
}

void ReportDesigner::reject() {
    if (mayDiscard(dialogs_, editor_->toPlainText() != report_.templateText(), windowTitle()))
        QDialog::reject();
}

bool ReportDesigner::save() {
    const QString text = editor_->toPlainText();
    QSaveFile f(report_.templatePath());
    if (report_.templatePath().isEmpty() || !f.open(QIODevice::WriteOnly) || f.write(text.toUtf8()) < 0 ||
        !f.commit()) {
        dialogs_.showError(QStringLiteral("Šablonu nelze uložit: ") + report_.templatePath(),
                           reportCaption());
        return false;
    }
    report_.loadFromFile(report_.templatePath());
    return true;
}
