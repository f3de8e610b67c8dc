#pragma once
// The preview and the template editor of the main program's listings (printer/ui/ReportPresenters,
// with Qt PrintSupport) live in a module of their own beside the program, dorva_tisk.so, loaded the
// first time a listing is shown, so that the program's start does not load PrintSupport.
#include <memory>

class Dialogs;
class QWidget;
class ReportPresenter;

// The module's one entry: a new presenter, the template editor when `design`, else the preview.
extern "C" ReportPresenter* dorvaMakeReportPresenter(bool design, Dialogs& dialogs, QWidget* parent);

namespace ReportModule {
// A presenter of the module, which is loaded from the program's folder when a report is first shown
// or exported; a module that cannot be loaded is then a Refusal naming it and the loader's reason.
std::unique_ptr<ReportPresenter> make(bool design, Dialogs& dialogs, QWidget* parent);
} // namespace ReportModule
