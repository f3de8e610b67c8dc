#pragma once
#include "common/Refusal.h"

#include <QString>

#include <functional>

// The text of the Refusal the action ends with; empty when it runs to its end.
inline QString refusalOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const Refusal& r) {
        return r.text();
    }
    return {};
}
