#pragma once

#include "util/delay_timer.h"

#include <QtGlobal>

// Holds the program's steady clock still while it lives: a debounce, a long
// press or a drag threshold runs out only when the test moves the clock on,
// however fast or slow the machine. It starts at the real clock's time, so
// delays started before it keep their place.
class HeldClock {
public:
    HeldClock() : now_(SteadyClock::nowMs()) {
        SteadyClock::setSource([this] { return now_; });
    }
    ~HeldClock() { SteadyClock::setSource({}); }
    HeldClock(const HeldClock &) = delete;
    HeldClock &operator=(const HeldClock &) = delete;

    void advance(qint64 ms) { now_ += ms; }

private:
    qint64 now_;
};
