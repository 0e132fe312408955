/*
 * Carries Unix signals into the Qt event loop through a socket pair. The handler writes the signal
 * number as one byte to one end; a notifier on the other end wakes readPending(), which emits
 * received() outside signal context. The sockets and saved handlers are shared by the process, so
 * only the instance that made them has a notifier and takes them down.
 */
#include "TermSignals.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <cstdint>

namespace zanto {

namespace {

// The handler may only write to a descriptor; the event loop reads the other end.
int g_pipe[2] = {-1, -1};
// Indexed by signal number, 1 to 64; slot 0 stays unused.
struct sigaction g_previous[65];

extern "C" void onSignal(int signal) {
    // The interrupted code may be about to look at errno, which write() can change.
    const int saved = errno;
    const auto byte = static_cast<std::uint8_t>(signal);
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[0], &byte, 1);
    errno = saved;
}

}  // namespace

TermSignals::TermSignals(std::initializer_list<int> which, QObject* parent)
    : QObject(parent), m_signals(which) {
    if (g_pipe[0] >= 0) return;  // another instance owns the handlers
    // Non-blocking at both ends: the handler never waits on a full socket, and readPending() stops
    // once it is empty.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_pipe) != 0) {
        g_pipe[0] = g_pipe[1] = -1;
        return;
    }
    m_notifier = new QSocketNotifier(g_pipe[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TermSignals::readPending);
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int s : m_signals) {
        if (s > 0 && s < 65) ::sigaction(s, &action, &g_previous[s]);
    }
}

TermSignals::~TermSignals() {
    if (!m_notifier) return;
    for (int s : m_signals) {
        // The old handlers come back before the sockets close, so onSignal does not write to a
        // closed descriptor.
        if (s > 0 && s < 65) ::sigaction(s, &g_previous[s], nullptr);
    }
    delete m_notifier;
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
}

void TermSignals::readPending() {
    std::uint8_t bytes[16];
    for (;;) {
        const ssize_t n = ::read(g_pipe[1], bytes, sizeof bytes);
        if (n <= 0) break;
        for (ssize_t i = 0; i < n; ++i)
            emit received(bytes[i]);
    }
}

}  // namespace zanto
