/*
 * Supplies monotonic time and blocking sleeps for the link's time-outs and pacing.
 */
#include "link/Clock.h"

#include <chrono>
#include <thread>

namespace zanto {

double SteadyClock::now() {
    using namespace std::chrono;
    // The epoch is arbitrary, so only differences between readings mean anything.
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void SteadyClock::sleepMs(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace zanto
