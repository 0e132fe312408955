#pragma once

#include "link/Clock.h"

namespace zanto::test {

// Time that moves only when the code under test sleeps or a test moves it.
class FakeClock final : public Clock {
public:
    FakeClock() = default;
    explicit FakeClock(double start) : t(start) {}
    double now() override { return t; }
    void sleepMs(int ms) override {
        t += ms / 1000.0;
        sleptMs += ms;
    }
    double t = 86399.5;  // half a second before midnight: nothing may depend on the time of day
    long sleptMs = 0;
};

}  // namespace zanto::test
