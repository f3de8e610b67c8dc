// The entry of the listings' module (dorva_tisk.so): the only symbol it exports.
#include "printer/ReportModule.h"
#include "printer/ui/ReportPresenters.h"

extern "C" __attribute__((visibility("default"))) ReportPresenter*
dorvaMakeReportPresenter(bool design, Dialogs& dialogs, QWidget* parent) {
    if (design)
        return new DesignPresenter(dialogs, parent);
    return new PreviewPresenter(dialogs, parent);
}
