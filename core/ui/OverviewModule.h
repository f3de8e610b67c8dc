#pragma once
// "Přehled" lives in a module of its own (dorva_prehled.so beside the program, with Qt Charts and
// PrintSupport), loaded the first time the overview is opened, so that the program's start does
// not load those libraries.
class OverviewLinks;
class QDialog;
class QWidget;
struct Session;

// The module's one entry: a new overview window (TFprehled) for one showing.
extern "C" QDialog* dorvaMakeOverview(Session& session, OverviewLinks& links, QWidget* parent);

namespace OverviewModule {
// A new overview window made by the module, loaded from the program's folder on the first call;
// a module that cannot be loaded is a Refusal naming it and the loader's reason.
QDialog* make(Session& session, OverviewLinks& links, QWidget* parent);
} // namespace OverviewModule
