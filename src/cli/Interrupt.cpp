#include "cli/Interrupt.h"

#include <signal.h>

#include <atomic>

namespace zanto::cli {

namespace {

// A signal handler may only touch lock-free atomics; the transfers poll it.
std::atomic<bool> g_interrupted{false};
static_assert(std::atomic<bool>::is_always_lock_free);

void onSignal(int) {
    g_interrupted.store(true);
}

}  // namespace

void installInterruptHandlers() {
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    // SA_RESETHAND: the next signal of the kind takes its default action and ends the program.
    sa.sa_flags = SA_RESETHAND | SA_RESTART;
    ::sigaction(SIGINT, &sa, nullptr);
    ::sigaction(SIGTERM, &sa, nullptr);
}

bool interruptRequested() {
    return g_interrupted.load();
}

}  // namespace zanto::cli
