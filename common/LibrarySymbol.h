#pragma once
#include <QLibrary>

// A function of a library loaded at run time, typed by the header's declaration
// (decltype(&::name)); false when the library lacks it.
template <class F> bool resolveSymbol(QLibrary& lib, F& target, const char* name) {
    target = reinterpret_cast<F>(lib.resolve(name));
    return target != nullptr;
}
