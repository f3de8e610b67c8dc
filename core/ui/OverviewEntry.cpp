// The entry of the overview module (dorva_prehled.so): the only symbol it exports.
#include "core/ui/OverviewModule.h"
#include "core/ui/TFprehled.h"

extern "C" __attribute__((visibility("default"))) QDialog*
dorvaMakeOverview(Session& session, OverviewLinks& links, QWidget* parent) {
    return new TFprehled(session, links, parent);
}
