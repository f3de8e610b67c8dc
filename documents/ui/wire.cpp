#include "documents/ui/wire.h"

#include "common/ui/CzechFileDialog.h"
#include "common/ui/Guard.h"
#include "core/OrderListHost.h"
#include "core/Session.h"
#include "core/ui/MainWindowControls.h"
#include "documents/StoredDocuments.h"
#include "documents/ui/TFemail.h"

#include <QAbstractItemModel>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QMainWindow>
#include <QPushButton>
#include <QTableView>

namespace {

void waitCursor(bool on) {
    if (on)
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    else if (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
}

QString invoiceNumber(const OrderListHost& list) {
    const QString cislofakt = list.currentValue(QStringLiteral("CISLOFAKT")).toString();
    return cislofakt == QLatin1String("N") ? QString() : cislofakt;
}

} // namespace

void wireDocuments(QMainWindow& main, Session& session, OrderListHost& list, const DocumentButtons& buttons,
                   std::function<QString(QWidget*)> chooseFile) {
    if (!chooseFile)
        chooseFile = [](QWidget* parent) {
            return CzechFileDialog::openFileName(parent, QString(), QString(), QStringLiteral("pdf (*.pdf)"));
        };
    QPushButton* obj = &buttons.obj;
    QPushButton* dl = &buttons.dl;
    QPushButton* fav = &buttons.fav;
    QPushButton* email = &buttons.email;
    QTableView* grid = &buttons.orderList;
    auto commands = std::make_shared<DocumentCommands>(session, &waitCursor);
    QObject::connect(obj, &QPushButton::clicked, &main, [&session, &list, commands] {
        guarded(session.dialogs, [&] {
            if (!list.currentCisloc().isEmpty())
                commands->openOrderPdf(list.currentCisloc());
        });
    });
    QObject::connect(fav, &QPushButton::clicked, &main, [&session, &list, commands] {
        guarded(session.dialogs, [&] { commands->openInvoicePdf(invoiceNumber(list)); });
    });
    QObject::connect(dl, &QPushButton::clicked, &main, [&main, &session, &list, commands, chooseFile] {
        guarded(session.dialogs, [&] {
            const QString cisloc = list.currentCisloc();
            if (!cisloc.isEmpty())
                commands->storeDeliveryNote(cisloc, [&] { return chooseFile(&main); });
        });
    });
    // "email FaV+DL": the window for the order's invoice, then the order's row read again.
    QObject::connect(email, &QPushButton::clicked, &main, [&main, &session, &list, chooseFile] {
        guarded(session.dialogs, [&] {
            const QString cisloc = list.currentCisloc();
            const QString cfakt = invoiceNumber(list);
            if (cisloc.isEmpty() || cfakt.isEmpty())
                return;
            {
                TFemail w(session, cfakt.toInt(), chooseFile, &main);
                w.exec();
            }
            list.reloadAndMoveTo(cisloc);
        });
    });

    // The buttons follow the current order: an order for "OBJ" and "CMR, DL", an invoice for "FaV"
    // and "email FaV+DL".
    const auto follow = [&list, obj, dl, fav, email] {
        const bool order = !list.currentCisloc().isEmpty();
        obj->setEnabled(order);
        dl->setEnabled(order);
        fav->setEnabled(order && !invoiceNumber(list).isEmpty());
        email->setEnabled(fav->isEnabled());
    };
    if (auto* m = grid->model()) {
        QObject::connect(m, &QAbstractItemModel::modelReset, &main, follow, Qt::QueuedConnection);
        QObject::connect(m, &QAbstractItemModel::rowsRemoved, &main, follow, Qt::QueuedConnection);
    }
    if (auto* s = grid->selectionModel())
        QObject::connect(s, &QItemSelectionModel::currentChanged, &main, follow);
    follow();
}
