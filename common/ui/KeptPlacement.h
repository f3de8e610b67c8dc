#pragma once
#include <QObject>
#include <QSize>
#include <QString>

class FormStorage;
class QWidget;

// The designed size of a window as far as its screen allows, leaving room for the frame the
// window manager adds (not known before the window is first shown).
QSize fittedToScreen(const QWidget& window, QSize designed);

// A window that opens at the size and place the user left it in (dorva.ini, the section of its
// class, keys of its object name as FormStorage keeps them), else at its designed size as far as
// the screen allows; each time it hides, its place is stored again.
class KeptPlacement : public QObject {
public:
    KeptPlacement(QWidget* window, const QString& section, const QString& iniPath, QSize designed);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* window_;
    QString iniPath_;
    FormStorage* storage_;
};
