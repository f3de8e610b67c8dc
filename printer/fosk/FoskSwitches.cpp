#include "printer/fosk/FoskSwitches.h"

namespace {

const FoskSwitch kSwitches[] = {
    {"/FAPDF", 1}, {"/PDFOBJ", 2}, {"/SEST1", 3}, {"/PDFDL", 4}, {"/SEST2", 5},
    {"/VYPIS", 6}, {"/SEST3", 7},  {"/SEST4", 8}, {"/UPOM", 9},
};

} // namespace

int matchSwitch(const QString& firstArgument) {
    for (int i = 0; i < switchCount(); ++i) {
        if (firstArgument == QLatin1String(kSwitches[i].text))
            return i;
    }
    return -1;
}

const FoskSwitch& switchAt(int index) {
    return kSwitches[index];
}

int switchCount() {
    return int(sizeof(kSwitches) / sizeof(kSwitches[0]));
}

bool isDesignSwitch(const QString& firstArgument) {
    return firstArgument == QLatin1String("/ES");
}
