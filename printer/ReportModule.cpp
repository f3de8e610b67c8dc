#include "printer/ReportModule.h"

#include "common/Refusal.h"
#include "printer/report/ReportPresenter.h"

#include <QCoreApplication>
#include <QLibrary>

// Linked into a program that holds the presenters itself (the tests); the main program has it
// from the module.
extern "C" __attribute__((weak)) ReportPresenter* dorvaMakeReportPresenter(bool design, Dialogs& dialogs,
                                                                           QWidget* parent);

namespace {

using Make = decltype(&dorvaMakeReportPresenter);

Make maker() {
    // Loaded once and kept: the presenters it makes run its code.
    static Make make = dorvaMakeReportPresenter;
    if (!make) {
        QLibrary module(QCoreApplication::applicationDirPath() + QStringLiteral("/dorva_tisk"));
        make = reinterpret_cast<Make>(module.resolve("dorvaMakeReportPresenter"));
        if (!make)
            throw Refusal(QStringLiteral("Sestavu nelze zobrazit: modul %1 se nepodařilo načíst (%2).")
                              .arg(module.fileName(), module.errorString()));
    }
    return make;
}

// Stands for the module's presenter until the job first shows or exports its report: the job's own
// checks come first, and a job refused by them loads nothing.
class OnFirstShow : public ReportPresenter {
public:
    OnFirstShow(bool design, Dialogs& dialogs, QWidget* parent)
        : design_(design), dialogs_(dialogs), parent_(parent) {}

    bool show(Report& report) override { return real().show(report); }
    bool exportPdf(Report& report, const QString& path) override { return real().exportPdf(report, path); }

private:
    ReportPresenter& real() {
        if (!real_)
            real_.reset(maker()(design_, dialogs_, parent_));
        return *real_;
    }

    bool design_;
    Dialogs& dialogs_;
    QWidget* parent_;
    std::unique_ptr<ReportPresenter> real_;
};

} // namespace

std::unique_ptr<ReportPresenter> ReportModule::make(bool design, Dialogs& dialogs, QWidget* parent) {
    return std::make_unique<OnFirstShow>(design, dialogs, parent);
}
