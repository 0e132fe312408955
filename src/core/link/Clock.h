#pragma once

namespace zanto {

// Seconds on a steady clock (never wraps at midnight), and a sleep. Tests use a fake.
class Clock {
public:
    virtual ~Clock() = default;
    virtual double now() = 0;
    virtual void sleepMs(int ms) = 0;
};

class SteadyClock final : public Clock {
public:
    double now() override;
    void sleepMs(int ms) override;
};

}  // namespace zanto
