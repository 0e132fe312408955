// How exactly zanto-board-sim --pace keeps line time over its pseudo terminal: a stream of
// port reads sent at once, and one exchange at a time (with and without an adapter latency),
// each against the line time it should take at ten bits per byte and 9600 bit/s, both
// directions at once. Prints measured / expected; 1.00 is exact.
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "support/BoardSimProcess.h"

namespace {

constexpr double kByteTime = 10.0 / 9600.0;

double now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

class Terminal {
public:
    explicit Terminal(const std::string& path) : m_fd(::open(path.c_str(), O_RDWR | O_NOCTTY)) {
        termios t{};
        if (m_fd >= 0 && ::tcgetattr(m_fd, &t) == 0) {
            ::cfmakeraw(&t);
            ::tcsetattr(m_fd, TCSANOW, &t);
        }
    }
    ~Terminal() {
        if (m_fd >= 0) ::close(m_fd);
    }
    bool ok() const { return m_fd >= 0; }
    void send(const std::string& s) {
        std::size_t done = 0;
        while (done < s.size()) {
            const ssize_t n = ::write(m_fd, s.data() + done, s.size() - done);
            if (n > 0) done += static_cast<std::size_t>(n);
        }
    }
    // Reads until `count` bytes came (or 10 s passed); how many came.
    std::size_t receive(std::size_t count) {
        std::size_t got = 0;
        char buf[4096];
        const double end = now() + 10;
        while (got < count && now() < end) {
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, 100) > 0) {
                const ssize_t n = ::read(m_fd, buf, sizeof buf);
                if (n > 0) got += static_cast<std::size_t>(n);
            }
        }
        return got;
    }

private:
    int m_fd;
};

void report(const char* what, double measured, double expected) {
    std::printf("%-44s measured %8.4f s  line %8.4f s  ratio %.4f\n", what, measured, expected,
                measured / expected);
}

bool stream(int reads) {
    zanto::test::BoardSimProcess sim({"--pace"});
    Terminal t(sim.path());
    if (!sim.ok() || !t.ok()) return false;
    std::string many;
    for (int i = 0; i < reads; ++i)
        many += "mra";
    const double t0 = now();
    t.send(many);
    if (t.receive(static_cast<std::size_t>(reads)) != static_cast<std::size_t>(reads)) return false;
    // The commands' bytes back to back, and the last reply one byte after the last command.
    const std::string what = std::to_string(reads) + " port reads sent at once";
    report(what.c_str(), now() - t0, (3.0 * reads + 1) * kByteTime);
    return true;
}

bool exchanges(int rounds, int latencyMs) {
    zanto::test::BoardSimProcess sim({"--pace", "--latency", std::to_string(latencyMs)});
    Terminal t(sim.path());
    if (!sim.ok() || !t.ok()) return false;
    const double t0 = now();
    for (int i = 0; i < rounds; ++i) {
        t.send("mra");
        if (t.receive(1) != 1) return false;
    }
    const std::string what = std::to_string(rounds) + " exchanges one at a time, latency " +
                             std::to_string(latencyMs) + " ms";
    report(what.c_str(), now() - t0, rounds * (4 * kByteTime + latencyMs / 1000.0));
    return true;
}

}  // namespace

int main() {
    bool ok = stream(1000);
    ok = exchanges(300, 0) && ok;
    ok = exchanges(100, 1) && ok;
    ok = exchanges(50, 16) && ok;
    if (!ok) std::printf("zanto-board-sim did not answer as expected\n");
    return ok ? 0 : 1;
}
