// The program side of the start-up benchmark: app/main.cpp itself, built with
// DORVA_STARTUP_PROBE, which hands the main window here before showing it; the program ends at
// the first paint of its order list with rows. Run from a program folder with a dorva.ini.
#include "core/ui/Unit1.h"
#include "painted.h"

#include <QTableView>

void startupProbe(TForm1& form) {
    new QuitWhenPainted(form.orderGrid());
}
