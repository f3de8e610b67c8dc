#include "common/Dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace {

constexpr MsgButton kCreationOrder[] = {mbYes,    mbNo,  mbOK,      mbCancel,   mbAbort, mbRetry,
                                        mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp,  mbClose};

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

QList<MsgButton> buttonsInCreationOrder(MsgButtons buttons) {
    QList<MsgButton> out;
    for (MsgButton b : kCreationOrder)
        if (buttons & b)
            out.append(b);
    return out;
}

int modalResultOf(MsgButton button) {
    switch (button) {
    case mbYes:
        return mrYes;
    case mbNo:
        return mrNo;
    case mbOK:
        return mrOk;
    case mbCancel:
        return mrCancel;
    case mbAbort:
        return mrAbort;
    case mbRetry:
        return mrRetry;
    case mbIgnore:
        return mrIgnore;
    case mbAll:
        return mrAll;
    case mbNoToAll:
        return mrNoToAll;
    case mbYesToAll:
        return mrYesToAll;
    case mbHelp:
        return mrHelp;
    case mbClose:
        return mrClose;
    }
    return mrNone;
}

QString standardButtonText(MsgButton button) {
    switch (button) {
    case mbYes:
        return QStringLiteral("Ano");
    case mbNo:
        return QStringLiteral("Ne");
    case mbOK:
        return QStringLiteral("OK");
    case mbCancel:
        return QStringLiteral("Storno");
    case mbAbort:
        return QStringLiteral("Přerušit");
    case mbRetry:
        return QStringLiteral("Opakovat");
    case mbIgnore:
        return QStringLiteral("Ignorovat");
    case mbAll:
        return QStringLiteral("Vše");
    case mbNoToAll:
        return QStringLiteral("Ne všem");
    case mbYesToAll:
        return QStringLiteral("Ano všem");
    case mbHelp:
        return QStringLiteral("Nápověda");
    case mbClose:
        return QStringLiteral("Zavřít");
    }
    return {};
}

QStringList buttonTexts(MsgButtons buttons, const QStringList& texts) {
    QStringList out;
    const QList<MsgButton> order = buttonsInCreationOrder(buttons);
    for (qsizetype i = 0; i < order.size(); ++i)
        out.append(i < texts.size() ? texts.at(i) : standardButtonText(order.at(i)));
    return out;
}

QString boxText(const QString& text) {
    QString out = text;
    out.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    out.replace(u'\r', u'\n');
    return out;
}

int escapeResult(MsgButtons buttons) {
    if (buttons & mbCancel)
        return mrCancel;
    if (buttons & mbNo)
        return mrNo;
    const QList<MsgButton> order = buttonsInCreationOrder(buttons);
    return order.isEmpty() ? mrCancel : modalResultOf(order.last());
}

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
