/*
 * Serves a simulated programmer board on a pseudo terminal until a stop signal arrives, then saves
 * what the options ask for. Parsed options feed one Server object, which sets up the board, opens
 * the pty, makes the links, loops and finishes, in that order. In the loop, bytes read from the
 * pty master go into the Line, running the Line forward in time drives the board, and delivered
 * replies pass through a pending buffer back to the master. Times given to the Line come from one
 * monotonic clock, so its deadlines can be compared with the loop's own. Stop signals are blocked
 * before the pty and links exist, so a signal cannot skip the clean-up.
 */
#include "sim/BoardServer.h"

#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>

#include "sim/Board.h"
#include "sim/Chip.h"
#include "sim/Line.h"
#include "sim/Trace.h"

namespace zanto::sim {

namespace {

// Reads errno, so call it before anything that may change it; the write path below builds its
// message first and unlinks the temporary file after.
std::string osError(const std::string& what) {
    return what + ": " + std::strerror(errno);
}

// The monotonic clock does not jump when the wall clock is set, which would otherwise make line
// deadlines fire early or stall.
double monotonicSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Succeeds only if the whole string is a number within lo..hi. strtol skips leading blanks and
// takes a sign, so " 5" and "+5" pass here. v is written even when the range check fails, so use
// it only after true.
bool parseInt(const std::string& s, long lo, long hi, long& v) {
    if (s.empty()) return false;
    char* end = nullptr;
    // strtol reports overflow through errno but does not clear it on success, so an old ERANGE
    // would reject a good number.
    errno = 0;
    v = std::strtol(s.c_str(), &end, 10);
    return errno == 0 && *end == '\0' && v >= lo && v <= hi;
}

// An address as zanto-cli takes one: decimal, or hexadecimal after "0x". A leading 0 is no
// octal mark here, so "010" is ten.
bool parseAddress(const std::string& s, long hi, long& v) {
    // "0x1F" is hex and leaves "1F", which is 31. A bare "0x" is too short to count as hex and
    // then fails the decimal digit check on its x.
    const bool hex = s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X');
    const std::string digits = hex ? s.substr(2) : s;
    // strtol alone would take blanks, a sign or, in base 16, a second "0x"; checking the
    // characters first refuses them.
    if (digits.empty() || digits.find_first_not_of(hex ? "0123456789abcdefABCDEF" : "0123456789") !=
                              std::string::npos)
        return false;
    char* end = nullptr;
    errno = 0;
    v = std::strtol(digits.c_str(), &end, hex ? 16 : 10);
    return errno == 0 && *end == '\0' && v >= 0 && v <= hi;
}

// Sole owner of one descriptor, with a negative value meaning none. Copying is deleted because two
// owners would close the same number twice, the second time perhaps hitting a file opened since.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : m_fd(fd) {}
    ~FileDescriptor() {
        if (m_fd >= 0) ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return m_fd; }
    // Closes the old descriptor before taking the new one, so the one already held must not be
    // passed in again. reset(-1) just closes.
    void reset(int fd) {
        if (m_fd >= 0) ::close(m_fd);
        m_fd = fd;
    }

private:
    int m_fd;
};

// Reads a whole file. `missing` is set when it does not exist (not an error).
bool readBinary(const std::string& path, std::vector<std::uint8_t>& data, bool& missing,
                std::string& error) {
    missing = false;
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) {
        // A missing file returns true with data untouched, so the caller must look at missing
        // before it uses data.
        if (errno == ENOENT) {
            missing = true;
            return true;
        }
        error = osError(path);
        return false;
    }
    std::uint8_t buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buf, sizeof buf);
        if (n == 0) break;
        // A signal can interrupt the read before anything arrives; that is no failure, and the
        // read is simply repeated.
        if (n < 0) {
            if (errno == EINTR) continue;
            error = osError(path);
            return false;
        }
        // Chunks are appended, so the caller has to pass an empty vector to get just the file's
        // contents.
        data.insert(data.end(), buf, buf + n);
    }
    return true;
}

// Writes through a temporary file and a rename, so an old file is never left half-written.
bool writeAtomically(const std::string& path, const std::string& bytes, std::string& error) {
    // The temporary file sits beside the target because rename works only within one file system.
    // The process id keeps two boards that save to the same path from sharing a temporary file.
    const std::string tmp = path + ".tmp" + std::to_string(::getpid());
    FileDescriptor fd(::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (fd.get() < 0) {
        error = osError(tmp);
        return false;
    }
    // write may take fewer bytes than offered; done counts what went out and the next call starts
    // there. If 4096 of 10000 bytes were taken, the next call offers 5904.
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd.get(), bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            // The message is built before unlink, which could overwrite errno.
            error = osError(tmp);
            ::unlink(tmp.c_str());
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    // The data must reach the disk before the rename; otherwise a crash could leave the final name
    // on a file whose contents were not yet stored.
    if (::fsync(fd.get()) != 0) {
        error = osError(tmp);
        ::unlink(tmp.c_str());
        return false;
    }
    fd.reset(-1);
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        error = osError(path);
        ::unlink(tmp.c_str());
        return false;
    }
    return true;
}

// A symbolic link to the pty slave, removed again at exit if it still points there.
class PtyLink {
public:
    PtyLink(std::string path, std::string target)
        : m_path(std::move(path)), m_target(std::move(target)) {}
    ~PtyLink() {
        char buf[4096];
        // readlink adds no terminating zero, so the text is built from the returned length.
        // Comparing it with the target leaves alone a link that something else has since pointed
        // elsewhere.
        const ssize_t n = ::readlink(m_path.c_str(), buf, sizeof buf - 1);
        if (n > 0 && std::string(buf, static_cast<std::size_t>(n)) == m_target) {
            ::unlink(m_path.c_str());
        }
    }
    PtyLink(const PtyLink&) = delete;
    PtyLink& operator=(const PtyLink&) = delete;

    bool create(std::string& error) {
        struct stat st {};
        // lstat looks at the link itself, so a link whose target has gone still counts as existing
        // here and reaches the checks below; symlink would fail on it with EEXIST.
        if (::lstat(m_path.c_str(), &st) == 0) {
            if (!S_ISLNK(st.st_mode)) {
                error = m_path + ": exists and is not a link; not replaced";
                return false;
            }
            // Only a link left by an earlier board is replaced: one to a pty, or to nothing.
            // A link to a real serial device belongs to the user.
            char buf[4096];
            const ssize_t n = ::readlink(m_path.c_str(), buf, sizeof buf - 1);
            const std::string old = n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : "";
            struct stat target {};
            // stat follows the link, so it fails when the target is gone. A link to a present
            // /dev/ttyUSB0 is refused, one to /dev/pts/7 is replaced, and one to a device that no
            // longer exists is replaced whatever its name.
            const bool dangling = ::stat(m_path.c_str(), &target) != 0;
            if (!dangling && old.rfind("/dev/pts/", 0) != 0) {
                error = m_path + ": links to " + old + "; not replaced";
                return false;
            }
            ::unlink(m_path.c_str());
        }
        if (::symlink(m_target.c_str(), m_path.c_str()) != 0) {
            error = osError(m_path);
            return false;
        }
        return true;
    }
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
    std::string m_target;
};

// Holds everything one board needs for a single run. Members are destroyed in reverse order of
// declaration, so the Line goes before the board it was built on, and the VCD writer before the
// stream it was given; keep that order when adding members.
class Server {
public:
    Server(const ServerOptions& o, std::ostream& out, std::ostream& err)
        : m_opt(o), m_out(out), m_err(err) {}

    int run();

private:
    bool setUpBoard();
    bool openPty();
    bool makeLinks();
    void loop(const sigset_t& stopSignals);
    bool flushReplies();
    int finish();

    // A reference, not a copy: the caller's options must outlive this object.
    const ServerOptions& m_opt;
    std::ostream& m_out;
    std::ostream& m_err;

    Board m_board;
    // The board's end of the pty, non-blocking once openPty has succeeded. Commands are read from
    // it and replies written to it.
    FileDescriptor m_master;
    FileDescriptor m_slaveHold;
    // Keeps the COM number reserved while open; closing it gives up the lock.
    FileDescriptor m_comLock;
    std::string m_comLockPath;  // set once the lock is this board's
    std::string m_slavePath;
    std::vector<std::unique_ptr<PtyLink>> m_links;
    std::ofstream m_vcdFile;
    std::unique_ptr<VcdWriter> m_vcd;
    std::ofstream m_logFile;

    // Null until setUpBoard has run; loop and flushReplies use it without a check.
    std::unique_ptr<Line> m_line;
    std::vector<std::uint8_t> m_pending;  // delivered replies the pty did not take yet
};

// Applies the options to the board and opens the trace and log files. The chip is selected first
// because the dropped write, the image size and the load all need it; with no chip in the socket
// its pointer is null and those steps are skipped. This runs before the pty exists, so a failure
// here leaves no link to remove.
bool Server::setUpBoard() {
    if (!m_board.selectChip(m_opt.chip)) {
        m_err << "zanto-board-sim: unknown chip " << m_opt.chip << "\n";
        return false;
    }
    m_board.setFirmware(m_opt.firmware);
    m_board.setToken(m_opt.token);
    m_board.setWriteProtect(m_opt.writeProtect);
    // Comes after setWriteProtect, so it is the later setting when both options are given.
    if (m_opt.writeProtectAck) m_board.setProtect(Chip::Protect::AckIgnore);
    // --no-busy wins over --write-time-scale. The parser accepts only factors above 0, so from the
    // command line a zero scale can come only from --no-busy.
    m_board.setWriteTimeScale(m_opt.noBusy ? 0.0 : m_opt.writeTimeScale);
    // A negative address means the option was not given. The parser allows at most 131071, so the
    // cast loses nothing.
    if (m_opt.dropWritesAt >= 0 && m_board.chip() != nullptr)
        m_board.chip()->dropWritesAt(static_cast<std::uint32_t>(m_opt.dropWritesAt), 1);
    Faults& f = m_board.faults();
    f.silent = m_opt.silent;
    f.holdSdaLow = m_opt.sdaLow;
    f.doubleReply = m_opt.doubleReply;
    f.doPullUp = m_opt.doPullUp;
    // The result is not looked at because parseServerOptions has already run the same check on a
    // style given on the command line.
    parseSendReply(m_opt.sendReply, f.sendReply);
    f.copyReply = m_opt.copyReply;
    f.copyAfterMs = m_opt.copyAfterMs;
    f.loseReply = m_opt.loseReply;
    f.identTail = m_opt.identTail;
    f.holdTailMs = m_opt.holdTailMs;
    LineOptions line;
    line.pace = m_opt.pace;
    // Dividing by 1000.0 rather than 1000 keeps the fraction: 16 ms becomes 0.016 s, where integer
    // division would give 0.
    line.latencySec = m_opt.latencyMs / 1000.0;
    line.replyDelaySec = m_opt.replyDelayMs / 1000.0;
    line.rxBuffer = m_opt.rxBuffer;
    m_line = std::make_unique<Line>(m_board, line, monotonicSeconds());

    if (!m_opt.image.empty()) {
        std::vector<std::uint8_t> data;
        bool missing = false;
        std::string error;
        if (!readBinary(m_opt.image, data, missing, error)) {
            m_err << "zanto-board-sim: " << error << "\n";
            return false;
        }
        // An image without a chip is reported but does not stop the board, unlike a file that
        // exists and cannot be read.
        if (!m_board.chip()) {
            m_err << "zanto-board-sim: no chip in the socket; " << m_opt.image << " not loaded\n";
        } else if (!missing) {
            // A wrong size is only a warning and the load goes ahead: 300 bytes for a 256-byte
            // chip prints that the rest is ignored, 200 bytes that the rest is 0xFF.
            if (data.size() != m_board.chip()->size()) {
                m_err << "zanto-board-sim: " << m_opt.image << " holds " << data.size()
                      << " bytes, the chip " << m_board.chip()->size()
                      << (data.size() > m_board.chip()->size() ? "; the rest is ignored\n"
                                                               : "; the rest is 0xFF\n");
            }
            m_board.load(data);
        }
    }
    if (!m_opt.vcd.empty()) {
        m_vcdFile.open(m_opt.vcd, std::ios::binary | std::ios::trunc);
        if (!m_vcdFile) {
            m_err << "zanto-board-sim: cannot write " << m_opt.vcd << "\n";
            return false;
        }
        m_vcd = std::make_unique<VcdWriter>(m_vcdFile, 0);
        // The observer is set before the pins are read for the first record. That record packs the
        // ports into one word, A from bit 0, B from bit 8 and C from bit 16, so a lone high pin B0
        // gives 0x000100.
        m_board.setPinObserver(m_vcd.get());
        // The initial levels are all 0 (ports are inputs, no supply); record any difference.
        m_vcd->pinsChanged(0,
                           m_board.readPins(PortId::A) |
                               (static_cast<std::uint32_t>(m_board.readPins(PortId::B)) << 8) |
                               (static_cast<std::uint32_t>(m_board.readPins(PortId::C)) << 16),
                           0);
    }
    if (!m_opt.log.empty()) {
        m_logFile.open(m_opt.log, std::ios::trunc);
        if (!m_logFile) {
            m_err << "zanto-board-sim: cannot write " << m_opt.log << "\n";
            return false;
        }
        // The callback captures this and writes to m_logFile, so it depends on the Server staying
        // alive and in place while the board runs commands.
        m_board.setCommandObserver([this](const CommandEvent& e) {
            m_logFile << formatCommand(e, m_board.identReply()) << '\n';
        });
    }
    return true;
}

// Opens both ends of the pty. grantpt and unlockpt have to succeed before the slave can be opened,
// and m_slavePath has to be set before makeLinks, which points the links at it.
bool Server::openPty() {
    // O_NOCTTY keeps the pty from becoming this process's controlling terminal, which would tie it
    // to that terminal's hang-up and keyboard signals.
    m_master.reset(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
    if (m_master.get() < 0 || ::grantpt(m_master.get()) != 0 || ::unlockpt(m_master.get()) != 0) {
        m_err << "zanto-board-sim: " << osError("posix_openpt") << "\n";
        return false;
    }
    const char* name = ::ptsname(m_master.get());
    if (!name) {
        m_err << "zanto-board-sim: " << osError("ptsname") << "\n";
        return false;
    }
    // ptsname returns a buffer that a later call may overwrite, so the name is copied at once.
    m_slavePath = name;
    // Holding the slave open keeps the pty alive while the PC side closes and reopens it; raw
    // mode keeps the line discipline from echoing or translating anything.
    m_slaveHold.reset(::open(m_slavePath.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC));
    if (m_slaveHold.get() < 0) {
        m_err << "zanto-board-sim: " << osError(m_slavePath) << "\n";
        return false;
    }
    termios t{};
    if (::tcgetattr(m_slaveHold.get(), &t) == 0) {
        ::cfmakeraw(&t);
        ::cfsetispeed(&t, B9600);
        ::cfsetospeed(&t, B9600);
        ::tcsetattr(m_slaveHold.get(), TCSANOW, &t);
    }
    // With a non-blocking master, a full pty makes write return EAGAIN instead of stopping the
    // loop, which must keep running the board and looking for signals.
    const int flags = ::fcntl(m_master.get(), F_GETFL);
    ::fcntl(m_master.get(), F_SETFL, flags | O_NONBLOCK);
    return true;
}

// Makes the COM link, if asked for, and then the --link paths. On failure the links made so far
// stay in m_links, and run clears them.
bool Server::makeLinks() {
    std::string error;
    if (m_opt.com > 0) {
        const std::string runtime = runtimeFolder();
        const std::string folder = comLinkFolder();
        if (::mkdir(runtime.c_str(), 0700) != 0 && errno != EEXIST) {
            m_err << "zanto-board-sim: " << osError(runtime) << "\n";
            return false;
        }
        // The links say which device the program opens: never put them in a folder that
        // somebody else owns or can write to.
        struct stat st {};
        // lstat makes a symbolic link at this path fail the directory test instead of being
        // followed. The mask 0022 picks the write bits of group and others: mode 0755 gives 0 and
        // passes, 0775 gives 0020 and is refused.
        if (::lstat(runtime.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() ||
            (st.st_mode & 0022) != 0) {
            m_err << "zanto-board-sim: " << runtime
                  << " is not a private folder of this user; --com refuses to use it (or use "
                     "--link PATH)\n";
            return false;
        }
        if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
            m_err << "zanto-board-sim: " << osError(folder) << "\n";
            return false;
        }
        const std::string name = folder + "/COM" + std::to_string(m_opt.com);
        // The lock tells a live board from a link left behind by one that was killed.
        m_comLock.reset(::open((name + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
        // The zeroed start and length cover the whole file. F_SETLK fails at once when another
        // process holds the lock, and the kernel drops the lock when its owner dies. A process
        // also loses such a lock by closing any descriptor of the file, so do not open this lock
        // file a second time here.
        struct flock lk {};
        lk.l_type = F_WRLCK;
        lk.l_whence = SEEK_SET;
        if (m_comLock.get() < 0 || ::fcntl(m_comLock.get(), F_SETLK, &lk) != 0) {
            m_err << "zanto-board-sim: COM" << m_opt.com
                  << " is already served by another zanto-board-sim\n";
            return false;
        }
        // Recorded only after the lock is won, so finish cannot delete a lock file that belongs to
        // another board.
        m_comLockPath = name + ".lock";
        // The link object is stored before create runs; if create fails, pop_back destroys it, and
        // its destructor removes nothing unless the path already points to this pty.
        m_links.push_back(std::make_unique<PtyLink>(name, m_slavePath));
        if (!m_links.back()->create(error)) {
            m_links.pop_back();
            m_err << "zanto-board-sim: " << error << "\n";
            return false;
        }
    }
    for (const auto& path : m_opt.links) {
        m_links.push_back(std::make_unique<PtyLink>(path, m_slavePath));
        if (!m_links.back()->create(error)) {
            m_links.pop_back();
            m_err << "zanto-board-sim: " << error << "\n";
            return false;
        }
    }
    return true;
}

// Returns false only when the pty is full, which tells the loop to wait for room. Other write
// errors return true and leave the bytes pending for the next pass.
bool Server::flushReplies() {
    // Beyond 65536 pending bytes the oldest go first: with 70000 waiting, the first 4464 are
    // dropped.
    m_line->takeDelivered(m_pending);
    // A PC that never reads must not make the board hoard replies.
    if (m_pending.size() > 65536)
        m_pending.erase(m_pending.begin(),
                        m_pending.begin() + static_cast<std::ptrdiff_t>(m_pending.size() - 65536));
    while (!m_pending.empty()) {
        const ssize_t w = ::write(m_master.get(), m_pending.data(), m_pending.size());
        if (w < 0) {
            if (errno == EINTR) continue;
            return errno == EAGAIN || errno == EWOULDBLOCK ? false : true;
        }
        // write may take only part of the buffer, so just the w bytes it accepted are removed and
        // the rest is offered again, in order.
        m_pending.erase(m_pending.begin(), m_pending.begin() + w);
    }
    return true;
}

// One pass looks for a stop signal, runs the board up to now, sends replies and sleeps until
// input, room in the pty or the next deadline. It returns on a stop signal or a failed poll, and
// run goes on to finish in both cases.
void Server::loop(const sigset_t& stopSignals) {
    std::uint8_t buf[4096];
    bool writable = true;
    for (;;) {
        timespec zero{0, 0};
        // With a zero timeout this only asks whether a blocked signal is pending: the result is
        // its number, or -1 if there is none.
        if (::sigtimedwait(&stopSignals, nullptr, &zero) > 0) return;

        double now = monotonicSeconds();
        // Runs before flushReplies so that replies falling due by now go out in this pass, not
        // after another wait.
        m_line->runTo(now);
        // Flushing on each pass lets the log be followed while the board is running.
        if (m_logFile.is_open()) m_logFile.flush();
        writable = flushReplies();

        // Waits end at the line's next deadline to the nanosecond; rounding them up to whole
        // milliseconds would stretch every exchange.
        double next = now + 0.1;  // signals are looked at at least this often
        next = std::min(next, m_line->nextEvent());
        // A deadline already past would give a negative wait, which ppoll rejects as invalid; 0
        // makes it return at once.
        const double wait = std::max(0.0, next - now);
        timespec timeout{};
        timeout.tv_sec = static_cast<time_t>(wait);
        // The fraction of a second becomes nanoseconds: a wait of 0.0125 s gives tv_sec 0 and
        // tv_nsec of about 12500000.
        timeout.tv_nsec = static_cast<long>((wait - static_cast<double>(timeout.tv_sec)) * 1e9);

        pollfd p{m_master.get(), POLLIN, 0};
        // Room for output is asked for only after a full pty. A pty is usually writable, so asking
        // at other times would end the wait at once and keep the loop spinning.
        if (!writable) p.events |= POLLOUT;
        const int r = ::ppoll(&p, 1, &timeout, nullptr);
        if (r < 0) {
            if (errno == EINTR) continue;
            m_err << "zanto-board-sim: " << osError("poll") << "\n";
            return;
        }
        if (p.revents & POLLOUT) writable = true;
        if (p.revents & POLLIN) {
            const ssize_t n = ::read(m_master.get(), buf, sizeof buf);
            // The wait may have lasted up to a tenth of a second, so the clock is read again; the
            // old value would date the bytes before they arrived.
            now = monotonicSeconds();
            if (n > 0) {
                m_line->send(buf, static_cast<std::size_t>(n), now);
                // Unpaced bytes take effect now, before a stop signal is looked at.
                m_line->runTo(now);
            }
        } else if (p.revents & (POLLHUP | POLLERR)) {
            ::usleep(20000);  // nobody has the slave open; do not spin
        }
    }
}

// Removes the links and writes the requested files. A failed save does not stop the statistics
// from being written; a failure of either makes the exit status 1.
int Server::finish() {
    int status = 0;
    std::string error;
    // The links go first, while the COM lock is still held, so a new board cannot put its own link
    // at that name in the middle of the clean-up.
    m_links.clear();
    // Removed while still held, so no other board can have taken this file meanwhile; a lock
    // left by a board that was killed holds no lock and is taken over by the next one.
    if (!m_comLockPath.empty()) ::unlink(m_comLockPath.c_str());
    m_comLock.reset(-1);
    if (!m_opt.save.empty()) {
        if (!m_board.chip()) {
            m_err << "zanto-board-sim: no chip in the socket; " << m_opt.save << " not written\n";
        } else {
            const auto img = m_board.image();
            if (!writeAtomically(m_opt.save, std::string(img.begin(), img.end()), error)) {
                m_err << "zanto-board-sim: " << error << "\n";
                status = 1;
            }
        }
    }
    if (!m_opt.stats.empty() && !writeAtomically(m_opt.stats, statsJson(m_board), error)) {
        m_err << "zanto-board-sim: " << error << "\n";
        status = 1;
    }
    if (m_vcd) {
        // The board is detached from the writer before the file closes, so no later pin change can
        // go to a closed stream.
        m_board.setPinObserver(nullptr);
        // A closing VCD time mark one step past the end gives the last levels a visible width:
        // after 41 steps it writes #42.
        m_vcdFile << '#' << m_vcd->steps() + 1 << '\n';
        m_vcdFile.close();
    }
    if (m_logFile.is_open()) m_logFile.close();
    return status;
}

// Returns the process status: 1 if set-up fails, otherwise what finish reports.
int Server::run() {
    if (!setUpBoard()) return 1;

    // The signals are blocked before the links are made. One that arrives in between stays pending
    // and is taken at the first pass of the loop, so the links are still removed.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGHUP);
    // Blocked, and taken with sigtimedwait in the loop, so the exit path can save everything.
    sigprocmask(SIG_BLOCK, &stopSignals, nullptr);
    // Without this, printing to a closed pipe would kill the process before finish could save the
    // chip contents.
    signal(SIGPIPE, SIG_IGN);

    if (!openPty() || !makeLinks()) {
        m_links.clear();
        return 1;
    }
    // Printed once the links exist and flushed by endl, so a script waiting for this line can open
    // the pty or a link straight away.
    m_out << m_slavePath << std::endl;
    m_err << "zanto-board-sim: " << m_board.chipName() << ", firmware " << m_board.firmwareText()
          << " on " << m_slavePath;
    for (const auto& l : m_links)
        m_err << ", " << l->path();
    m_err << std::endl;

    // The kernel may let a timed wait run long by its timer slack (50 us by default); paced
    // deadlines are meant to the microsecond.
    if (m_opt.pace) ::prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    loop(stopSignals);
    return finish();
}

}  // namespace

std::string runtimeFolder() {
    const char* x = std::getenv("XDG_RUNTIME_DIR");
    // An empty variable counts as unset; using it would give paths starting at the root folder.
    if (x && *x) return x;
    // No session runtime folder (a root shell, a plain ssh login): the same fallback Qt takes,
    // so the program finds the link where this board puts it.
    const char* tmp = std::getenv("TMPDIR");
    std::string base = (tmp && *tmp) ? tmp : "/tmp";
    // "/tmp//" becomes "/tmp", while a lone "/" is kept by the size test.
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    const passwd* pw = ::getpwuid(::getuid());
    // A user id without a passwd entry is used as a number, giving for example /tmp/runtime-1000.
    const std::string user = pw ? pw->pw_name : std::to_string(::getuid());
    return base + "/runtime-" + user;
}

// Only builds the path and creates nothing. makeLinks makes the runtime folder first and then this
// one, because mkdir creates a single level.
std::string comLinkFolder() {
    return runtimeFolder() + "/zanto";
}

// The chip names come from chipNames, but the defaults and limits are typed into the text, so a
// change to ServerOptions or to the parser's ranges has to be made here too.
std::string serverUsage() {
    std::string names;
    for (const auto& n : chipNames())
        names += " " + n;
    return "Usage: zanto-board-sim [options]\n"
           "Simulated EEPROM programmer board on a pseudo terminal. The first line printed is\n"
           "the terminal's path; open it like a COM port (9600 bit/s, 8N1).\n"
           "\n"
           "  --chip NAME|none     chip in the socket (default 24C02):" +
           names +
           "\n"
           "  --fw X.YY            firmware version in the identification (default 5.00;\n"
           "                       below 5.0 the bus-step commands are ignored)\n"
           "  --token TEXT         identification token (default MOXTEL)\n"
           "  --com N              create the link COM<N> in $XDG_RUNTIME_DIR/zanto/\n"
           "                       (without XDG_RUNTIME_DIR: ${TMPDIR:-/tmp}/runtime-USER/zanto/)\n"
           "  --link PATH          create a link to the terminal at PATH (repeatable)\n"
           "  --image FILE         chip contents at start (binary; missing file: all 0xFF)\n"
           "  --save FILE          write the chip contents to FILE at exit\n"
           "  --vcd FILE           write a VCD trace of the pins\n"
           "  --log FILE           write one line per command\n"
           "  --stats FILE         write byte and command counts as JSON at exit\n"
           "  --pace               take each byte's real line time, both directions at once\n"
           "  --latency MS         hold each reply chunk back MS milliseconds, as a USB serial\n"
           "                       adapter's latency timer does (default 0)\n"
           "  --rx-buffer BYTES    the board's receive buffer; with --pace, bytes arriving while\n"
           "                       it is full are lost (default 1048576)\n"
           "\n"
           "Faults:\n"
           "  --silent             never reply\n"
           "  --sda-low            the chip holds SDA low while powered\n"
           "  --write-protect      the chip refuses writes (a 24Cxx does not acknowledge the\n"
           "                       data bytes)\n"
           "  --write-protect-ack  the chip refuses writes; a 24Cxx acknowledges every byte and\n"
           "                       ignores the page without a write cycle\n"
           "  --no-busy            writes take at once, without busy time (as FRAM parts do)\n"
           "  --do-pull-up         a released 93Cxx DO reads high while powered (default low)\n"
           "  --drop-write ADDR    the first write cycle that covers ADDR (its page or byte)\n"
           "                       leaves the chip's old data, though acknowledged\n"
           "                       (ADDR decimal or 0x-hex, as zanto-cli takes it)\n"
           "  --double-reply       one-byte replies come as two bytes\n"
           "  --reply-delay MS     send every reply MS milliseconds late\n"
           "  --send-reply STYLE   the byte answering \"9\" and \"0\": letter (the command\n"
           "                       letter, default), echo (the byte sent), zero, random\n"
           "  --copy-reply N       reply byte N (0 = the first after the identification) comes\n"
           "                       twice, the copy --copy-after MS late (default 1)\n"
           "  --lose-reply N       reply byte N never reaches the PC\n"
           "  --ident-tail TEXT    send TEXT after the 17 bytes of the identification reply,\n"
           "                       --hold-tail MS late (default 0)\n"
           "  --write-time-scale F multiply the chips' write cycle times by F\n"
           "\n"
           "  --help               this text\n"
           "Stops on SIGINT, SIGTERM or SIGHUP, after saving what --save and --stats ask for.\n";
}

// Reads the arguments left to right and stops at the first error or --help, so what follows is not
// checked and o keeps the values stored so far. A repeated option replaces its earlier value,
// except --link, which adds a path.
ParseOutcome parseServerOptions(const std::vector<std::string>& args, ServerOptions& o,
                                std::string& message) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string a = args[i];
        std::string value;
        bool hasValue = false;
        if (a.rfind("--", 0) == 0) {
            // Only the first "=" splits: "--link=/tmp/a=b" becomes --link with the value
            // "/tmp/a=b".
            const auto eq = a.find('=');
            if (eq != std::string::npos) {
                value = a.substr(eq + 1);
                a = a.substr(0, eq);
                hasValue = true;
            }
        }
        // Takes the value after "=", or else the next argument, moving i past it. That argument is
        // taken even if it starts with "--", and "--save=" counts as given, with an empty value.
        const auto need = [&](std::string& v) {
            if (hasValue) {
                v = value;
                return true;
            }
            if (i + 1 >= args.size()) {
                message = a + " needs a value";
                return false;
            }
            v = args[++i];
            return true;
        };
        const auto flag = [&](bool& f) {
            if (hasValue) {
                message = a + " takes no value";
                return false;
            }
            f = true;
            return true;
        };
        std::string v;
        long n = 0;
        if (a == "--help" || a == "-h") return ParseOutcome::Help;
        if (a == "--chip") {
            if (!need(v)) return ParseOutcome::Error;
            // makeChip is used here just to test the name; the chip it builds is dropped, and the
            // board makes its own choice later from the stored name.
            if (v != "none" && v != "NONE" && !makeChip(v)) {
                message = "unknown chip " + v;
                return ParseOutcome::Error;
            }
            o.chip = v;
        } else if (a == "--fw") {
            if (!need(v)) return ParseOutcome::Error;
            if (v.empty() || v.size() > 4) {
                message = "--fw takes a version of at most four characters, such as 5.00";
                return ParseOutcome::Error;
            }
            o.firmware = v;
        } else if (a == "--token") {
            if (!need(v)) return ParseOutcome::Error;
            o.token = v;
        } else if (a == "--com") {
            if (!need(v)) return ParseOutcome::Error;
            if (!parseInt(v, 1, 99, n)) {
                message = "--com takes a port number 1..99";
                return ParseOutcome::Error;
            }
            o.com = static_cast<int>(n);
        } else if (a == "--link") {
            if (!need(v)) return ParseOutcome::Error;
            if (v.empty()) {
                message = "--link needs a path";
                return ParseOutcome::Error;
            }
            o.links.push_back(v);
        } else if (a == "--image") {
            if (!need(o.image)) return ParseOutcome::Error;
        } else if (a == "--save") {
            if (!need(o.save)) return ParseOutcome::Error;
        } else if (a == "--vcd") {
            if (!need(o.vcd)) return ParseOutcome::Error;
        } else if (a == "--log") {
            if (!need(o.log)) return ParseOutcome::Error;
        } else if (a == "--stats") {
            if (!need(o.stats)) return ParseOutcome::Error;
        } else if (a == "--reply-delay") {
            if (!need(v)) return ParseOutcome::Error;
            if (!parseInt(v, 0, 600000, n)) {
                message = "--reply-delay takes milliseconds 0..600000";
                return ParseOutcome::Error;
            }
            o.replyDelayMs = static_cast<int>(n);
        } else if (a == "--latency") {
            if (!need(v)) return ParseOutcome::Error;
            if (!parseInt(v, 0, 60000, n)) {
                message = "--latency takes milliseconds 0..60000";
                return ParseOutcome::Error;
            }
            o.latencyMs = static_cast<int>(n);
        } else if (a == "--rx-buffer") {
            if (!need(v)) return ParseOutcome::Error;
            if (!parseInt(v, 1, 1L << 30, n)) {
                message = "--rx-buffer takes a byte count 1..1073741824";
                return ParseOutcome::Error;
            }
            o.rxBuffer = static_cast<std::size_t>(n);
        } else if (a == "--drop-write") {
            if (!need(v)) return ParseOutcome::Error;
            // The limit is 2 to the power of 17, less one: 131071, or 0x1FFFF.
            if (!parseAddress(v, (1L << 17) - 1, n)) {
                message = "--drop-write takes an address 0..131071 (decimal or 0x-hex)";
                return ParseOutcome::Error;
            }
            o.dropWritesAt = n;
        } else if (a == "--write-time-scale") {
            if (!need(v)) return ParseOutcome::Error;
            char* end = nullptr;
            const double f = std::strtod(v.c_str(), &end);
            // Written as !(f > 0) because a comparison with NaN is false, so "nan" is refused
            // along with 0 and negatives; the upper bound also refuses "inf".
            if (v.empty() || *end != '\0' || !(f > 0) || f > 1e6) {
                message = "--write-time-scale takes a factor above 0";
                return ParseOutcome::Error;
            }
            o.writeTimeScale = f;
        } else if (a == "--pace") {
            if (!flag(o.pace)) return ParseOutcome::Error;
        } else if (a == "--silent") {
            if (!flag(o.silent)) return ParseOutcome::Error;
        } else if (a == "--sda-low") {
            if (!flag(o.sdaLow)) return ParseOutcome::Error;
        } else if (a == "--write-protect") {
            if (!flag(o.writeProtect)) return ParseOutcome::Error;
        } else if (a == "--send-reply") {
            if (!need(v)) return ParseOutcome::Error;
            // style is only a place for the check to write to. The text itself is stored, and
            // setUpBoard parses it again.
            SendReply style{};
            if (!parseSendReply(v, style)) {
                message = "--send-reply takes letter, echo, zero or random";
                return ParseOutcome::Error;
            }
            o.sendReply = v;
        } else if (a == "--copy-reply" || a == "--lose-reply") {
            if (!need(v)) return ParseOutcome::Error;
            if (!parseInt(v, 0, 1L << 30, n)) {
                message = a + " takes a reply byte number 0..1073741824";
                return ParseOutcome::Error;
            }
            (a == "--copy-reply" ? o.copyReply : o.loseReply) = n;
        } else if (a == "--copy-after" || a == "--hold-tail") {
            if (!need(v)) return ParseOutcome::Error;
            if (!parseInt(v, 0, 600000, n)) {
                message = a + " takes milliseconds 0..600000";
                return ParseOutcome::Error;
            }
            (a == "--copy-after" ? o.copyAfterMs : o.holdTailMs) = static_cast<int>(n);
        } else if (a == "--ident-tail") {
            if (!need(o.identTail)) return ParseOutcome::Error;
        } else if (a == "--write-protect-ack") {
            if (!flag(o.writeProtectAck)) return ParseOutcome::Error;
        } else if (a == "--no-busy") {
            if (!flag(o.noBusy)) return ParseOutcome::Error;
        } else if (a == "--do-pull-up") {
            if (!flag(o.doPullUp)) return ParseOutcome::Error;
        } else if (a == "--double-reply") {
            if (!flag(o.doubleReply)) return ParseOutcome::Error;
        } else {
            // Uses the argument as typed, not a, which has lost any "=value" part by now.
            message = "unknown option " + args[i];
            return ParseOutcome::Error;
        }
    }
    return ParseOutcome::Run;
}

// The Server lives on this stack frame, so the pty, files and lock it still holds are released
// before the status reaches the caller.
int runServer(const ServerOptions& options, std::ostream& out, std::ostream& err) {
    Server s(options, out, err);
    return s.run();
}

}  // namespace zanto::sim
