#include "common/ui/MessageBoxDialogs.h"

#include "common/UnattendedDialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace {

QMessageBox::ButtonRole roleOf(MsgButton button) {
    switch (button) {
    case mbYes:
    case mbYesToAll:
    case mbAll:
        return QMessageBox::YesRole;
    case mbNo:
    case mbNoToAll:
        return QMessageBox::NoRole;
    case mbOK:
    case mbRetry:
        return QMessageBox::AcceptRole;
    case mbCancel:
    case mbAbort:
    case mbClose:
        return QMessageBox::RejectRole;
    case mbIgnore:
        return QMessageBox::ActionRole;
    case mbHelp:
        return QMessageBox::HelpRole;
    }
    return QMessageBox::ActionRole;
}

QMessageBox::Icon iconOf(MsgType type) {
    switch (type) {
    case MsgType::Warning:
        return QMessageBox::Warning;
    case MsgType::Error:
        return QMessageBox::Critical;
    case MsgType::Information:
        return QMessageBox::Information;
    case MsgType::Confirmation:
        return QMessageBox::Question;
    case MsgType::Custom:
        break;
    }
    return QMessageBox::NoIcon;
}

} // namespace

QWidget* MessageBoxDialogs::owner() const {
    return owner_ ? owner_ : QApplication::activeWindow();
}

int MessageBoxDialogs::askYesNo(const QString& text, const QString& caption) {
    return askWithButtons(caption, text, MsgType::Confirmation, mbYesNo, {});
}

void MessageBoxDialogs::showInfo(const QString& text, const QString& caption) {
    askWithButtons(caption, text, MsgType::Information, mbOK, {});
}

void MessageBoxDialogs::showError(const QString& text, const QString& caption) {
    askWithButtons(caption, text, MsgType::Error, mbOK, {});
}

int MessageBoxDialogs::askWithButtons(const QString& caption, const QString& text, MsgType type,
                                      MsgButtons buttons, const QStringList& texts) {
    if (buttons == 0)
        buttons = mbOK;
    QMessageBox box(owner());
    box.setIcon(iconOf(type));
    box.setWindowTitle(caption);
    // Texts often carry data (names, numbers from the database): never read them as markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(boxText(text));

    const QList<MsgButton> order = buttonsInCreationOrder(buttons);
    const QStringList labels = buttonTexts(buttons, texts);
    QList<QPushButton*> created;
    for (qsizetype i = 0; i < order.size(); ++i)
        created.append(box.addButton(labels.at(i), roleOf(order.at(i))));
    box.setDefaultButton(created.first());

    const int escape = escapeResult(buttons);
    for (qsizetype i = 0; i < order.size(); ++i)
        if (modalResultOf(order.at(i)) == escape)
            box.setEscapeButton(created.at(i));

    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    for (qsizetype i = 0; i < created.size(); ++i)
        if (created.at(i) == clicked)
            return modalResultOf(order.at(i));
    return escape;
}

std::unique_ptr<Dialogs> makeProgramDialogs(const QString& fallbackLog) {
    QString log = qEnvironmentVariable("DORVA_DIALOGS_TO");
    if (log.isEmpty())
        log = fallbackLog;
    if (!log.isEmpty())
        return std::make_unique<UnattendedDialogs>(log);
    return std::make_unique<MessageBoxDialogs>();
}
