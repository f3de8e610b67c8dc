#pragma once
#include <QtGlobal>

// Rounding of plain numbers (counts, measures, values that arrive as double). For amounts use
// the Money overloads in common/Money.h.
//
// Both work on the shortest decimal form of the double, the one it prints as, so that a
// value written 2.675 rounds to 2.68 although its binary value lies just below 2.675.

// The whole number nearest to x, halves away from zero: 2.5 -> 3, -2.5 -> -3, 0.49 -> 0.
// Saturates at the limits of qint64.
qint64 roundHalfAway(double x);
// x times 10 to the power d, rounded half away from zero, divided again by 10 to the power d:
// d = 2 gives two decimals, d = -1 whole tens, d = -2 whole hundreds.
double roundToPower(int d, double x);
