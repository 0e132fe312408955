// File access that the standard library cannot express (file type without opening, owner and
// group, hard link count, writing into an existing inode) goes through POSIX here, in this one
// place of the core.
#include "app/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <random>
#include <system_error>

namespace zanto {

namespace {

std::string osReason(int err) {
    return std::generic_category().message(err);
}

const char* kindName(mode_t mode) {
    if (S_ISDIR(mode)) return "フォルダ";
    if (S_ISFIFO(mode)) return "名前付きパイプ";
    if (S_ISCHR(mode)) return "キャラクタデバイス";
    if (S_ISBLK(mode)) return "ブロックデバイス";
    if (S_ISSOCK(mode)) return "ソケット";
    return "特殊ファイル";
}

std::string notRegularText(mode_t mode) {
    return std::string("通常のファイルではありません (") + kindName(mode) + ")";
}

// Writes all of `data` at the descriptor's position; false with errno set on failure.
bool writeAll(int fd, std::string_view data) {
    const char* p = data.data();
    std::size_t left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

class Fd {
public:
    explicit Fd(int fd = -1) : m_fd(fd) {}
    ~Fd() {
        if (m_fd >= 0) ::close(m_fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return m_fd; }
    void reset(int fd) {
        close();
        m_fd = fd;
    }
    // Closes now, so that an error of the close is seen; 0 or the errno.
    int close() {
        const int fd = m_fd;
        m_fd = -1;
        return fd >= 0 && ::close(fd) != 0 ? errno : 0;
    }

private:
    int m_fd;
};

// Into the existing file: the new contents over the old from the start, then cut to length. Space
// for a longer file is claimed first, so a full disk is mostly found before any old byte changes.
std::string writeInPlace(int fd, std::string_view contents) {
    const auto size = static_cast<off_t>(contents.size());
    if (size > 0) {
        const int err = ::posix_fallocate(fd, 0, size);
        if (err != 0 && err != EOPNOTSUPP && err != EINVAL) return osReason(err);
    }
    if (::lseek(fd, 0, SEEK_SET) != 0) return osReason(errno);
    if (!writeAll(fd, contents)) return osReason(errno);
    if (::ftruncate(fd, size) != 0) return osReason(errno);
    if (::fsync(fd) != 0 && errno != EINVAL) return osReason(errno);
    return {};
}

}  // namespace

PathKind KindOfPath(const std::string& path) {
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0) return PathKind::Missing;
    if (S_ISREG(st.st_mode)) return PathKind::Regular;
    if (S_ISDIR(st.st_mode)) return PathKind::Folder;
    return PathKind::Special;
}

std::string NotRegularFileReason(const std::string& path) {
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return {};
    return notRegularText(st.st_mode);
}

std::FILE* OpenRegularFile(const std::string& path, std::string& reason, int& err) {
    struct stat st {};
    if (path.empty()) {
        err = ENOENT;
    } else if (::stat(path.c_str(), &st) != 0) {
        err = errno;
    } else if (!S_ISREG(st.st_mode)) {
        err = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        reason = notRegularText(st.st_mode);
        return nullptr;
    } else {
        // Non-blocking in case the path was swapped for a pipe since the look; checked again below.
        const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            err = errno;
        } else if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            err = EINVAL;
            reason = notRegularText(st.st_mode);
            return nullptr;
        } else {
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
            if (std::FILE* f = ::fdopen(fd, "rb")) return f;
            err = errno;
            ::close(fd);
        }
    }
    reason = osReason(err);
    return nullptr;
}

bool FileExists(const std::string& path) {
    std::string reason;
    int err = 0;
    std::FILE* f = OpenRegularFile(path, reason, err);
    if (!f) return false;
    std::fclose(f);
    return true;
}

std::string WriteWholeFile(const std::string& path, std::string_view contents) {
    namespace fs = std::filesystem;
    if (path.empty()) return osReason(ENOENT);
    fs::path target(path);
    struct stat st {};
    bool exists = false;
    if (::stat(path.c_str(), &st) == 0) {
        exists = true;
        if (S_ISDIR(st.st_mode)) return osReason(EISDIR);
        if (!S_ISREG(st.st_mode)) return notRegularText(st.st_mode);
        std::error_code ec;
        if (fs::is_symlink(target, ec)) {
            fs::path real = fs::canonical(target, ec);
            if (!ec) target = real;
        }
    } else if (errno != ENOENT) {
        return osReason(errno);
    }

    // The existing file is opened for writing in any case: a rename would not be stopped by a
    // read-only file, and the refusal that writing into it meets is kept.
    Fd old(exists ? ::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC) : -1);
    if (exists) {
        if (old.get() < 0) return osReason(errno);
        if (::fstat(old.get(), &st) != 0) return osReason(errno);
        if (!S_ISREG(st.st_mode)) return notRegularText(st.st_mode);
        // Hard links would keep the old inode under their names.
        if (st.st_nlink > 1) {
            std::string why = writeInPlace(old.get(), contents);
            const int err = old.close();
            return why.empty() && err != 0 ? osReason(err) : why;
        }
    }

    fs::path dir = target.parent_path();
    if (dir.empty()) dir = ".";
    std::random_device seed;
    std::mt19937 rng(seed());
    fs::path tmp;
    Fd fresh;
    for (int attempt = 0; attempt < 100 && fresh.get() < 0; ++attempt) {
        std::string name = ".";
        name += target.filename().string();
        name += ".tmp";
        name += std::to_string(rng() % 1000000u);
        tmp = dir / name;
        const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) return osReason(errno);
        fresh.reset(fd);
    }
    if (fresh.get() < 0) return osReason(EEXIST);
    auto dropTmp = [&] {
        std::error_code ec;
        fs::remove(tmp, ec);
    };
    if (exists) {
        // The owner first: a change of owner clears the set-id bits that the mode then restores.
        if (::fchown(fresh.get(), st.st_uid, st.st_gid) != 0 ||
            ::fchmod(fresh.get(), st.st_mode & 07777) != 0) {
            // Only the existing inode keeps who owns the file.
            fresh.close();
            dropTmp();
            std::string why = writeInPlace(old.get(), contents);
            const int err = old.close();
            return why.empty() && err != 0 ? osReason(err) : why;
        }
    }
    int err = writeAll(fresh.get(), contents) ? 0 : errno;
    if (err == 0 && ::fsync(fresh.get()) != 0 && errno != EINVAL) err = errno;
    if (const int closeErr = fresh.close(); err == 0) err = closeErr;
    if (err != 0) {
        dropTmp();
        return osReason(err);
    }
    if (::rename(tmp.c_str(), target.c_str()) != 0) {
        err = errno;
        dropTmp();
        return osReason(err);
    }
    return {};
}

}  // namespace zanto
