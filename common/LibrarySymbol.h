#pragma once
#include <QLibrary>

// A function of a library loaded at run time, typed by the header's declaration
// (decltype(&::name)); false when the library lacks it.
template <class F> bool resolveSymbol(QLibrary& lib, F& target, const char* name) {
    target = reinterpret_cast<F>(lib.resolve(name));
    return target != nullptr;
}

// Loads a library for the rest of the run. The QLibrary is meant to live in static storage (a
// function's static), so that nothing of it stays on the heap at exit; the hint keeps the library
// mapped even then, as its handles and global state may still be in use.
inline bool loadForTheRun(QLibrary& lib) {
    lib.setLoadHints(QLibrary::PreventUnloadHint);
    return lib.load();
}
