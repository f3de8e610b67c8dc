#pragma once
#include <QString>

// Czech forms after a count: "1 platba", "3 platby", "5 plateb" (one for 1, few for 2 to 4, many
// for 0, 5 and more; the sign does not count).
struct CzechForms {
    const char* one;  // "platba"
    const char* few;  // "platby"
    const char* many; // "plateb"
};

// The form that goes with n.
QString czechPlural(qint64 n, const CzechForms& forms);
// n as the Czech locale writes it ("1 234"), a blank and its form: "3 platby".
QString czechCount(qint64 n, const CzechForms& forms);
