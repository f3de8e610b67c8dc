#include "payments/ui/wireOverview.h"

#include "core/OrderListHost.h"
#include "core/Overview.h"
#include "core/Session.h"
#include "core/ui/MenuActions.h"
#include "core/ui/OnFirstUse.h"
#include "core/ui/OverviewModule.h"
#include "core/ui/TFhledat.h"
#include "payments/ui/TFsaldo.h"

#include <QDialog>
#include <QMainWindow>

#include <memory>

namespace {

// The lists the overview opens: the main window's order list, the balances over the overview.
class MainOverviewLinks : public OverviewLinks {
public:
    MainOverviewLinks(Session& session, OrderListHost& list, Picker& picker, QWidget* parent)
        : session_(session), list_(list), picker_(picker), parent_(parent) {}

    void showOrdersOfMonth(int year, int month) override { list_.showMonth(year, month); }
    void showReceivables(const RowCondition& dueDates, const QString& title) override {
        TFsaldo w(session_, picker_, BalancePreset{dueDates, title}, parent_);
        w.exec();
    }
    void showPayables(const RowCondition& condition, const QString& title) override {
        TFsaldoP w(session_, picker_, BalancePreset{condition, title}, parent_);
        w.exec();
    }
    void setParent(QWidget* parent) { parent_ = parent; }

private:
    Session& session_;
    OrderListHost& list_;
    Picker& picker_;
    QWidget* parent_;
};

} // namespace

void wireOverview(QMainWindow& main, Session& session, OrderListHost& list) {
    const auto hledat = onFirstUse<TFhledat>([&] { return new TFhledat(session, &main); });
    wireAction(main, QStringLiteral("Prehled"), session.dialogs, [&main, &session, &list, hledat] {
        MainOverviewLinks links(session, list, *hledat, &main);
        // The window comes from the overview's module, loaded on its first opening.
        const std::unique_ptr<QDialog> w(OverviewModule::make(session, links, &main));
        links.setParent(w.get());
        w->exec();
    });
}
