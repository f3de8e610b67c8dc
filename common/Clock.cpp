#include "common/Clock.h"

Clock& systemClock() {
    static SystemClock clock;
    return clock;
}
