#pragma once
#include "core/PickList.h"

#include <QDialog>
#include <QPointer>

class Dialogs;
class QLabel;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QTableView;
class QTimer;
struct Session;

// The pick-list dialog: the user narrows the list by a phrase, takes a row ("převzít", a double
// click or Enter), goes back ("zpět", Esc or the close box) or deletes a code-list row ("smazat").
//
//   TFhledat hledat(session, this);
//   const QString id = hledat.pick({1, QStringLiteral("    vyhledat místo")});
//   if (!id.isEmpty()) ...
class TFhledat : public QDialog, public Picker {
    Q_OBJECT
public:
    explicit TFhledat(Session& session, QWidget* parent = nullptr);

    // Modal; see Picker. A request the list refuses (unknown mode or column) is shown in the
    // error box and gives an empty result.
    QString pick(const PickRequest& request) override;
    // Prepares the dialog for one showing without waiting (pick() shows it modally after this).
    // False when the request was refused.
    bool prepare(const PickRequest& request);

    // The result of the last showing (see Picker::pick).
    QString vyhl;
    const PickList& list() const { return list_; }

    // Event handlers, named after control and event.
    void Button1Click(); // "převzít"
    void Button2Click(); // "zpět"
    void Button3Click(); // "smazat"
    void Timer1Timer();  // the typing pause is over

    // Controls with their designer names.
    QLabel* Label1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* Button3 = nullptr;
    QTableView* DBGrid1 = nullptr;
    QTimer* Timer1 = nullptr;

    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fill();
    void showRows(int current);

    Dialogs& dialogs_;
    PickList list_;
    QStandardItemModel* model_ = nullptr;
};

// The pick-list for a window or command that may never use it: the dialog is made on the first
// pick (a child of parent) and reused from then on.
class PickerOnFirstUse : public QObject, public Picker {
public:
    PickerOnFirstUse(Session& session, QWidget* parent)
        : QObject(parent), session_(session), parent_(parent) {}
    QString pick(const PickRequest& request) override { return window().pick(request); }
    TFhledat& window();

private:
    Session& session_;
    QWidget* parent_;
    QPointer<TFhledat> window_;
};
