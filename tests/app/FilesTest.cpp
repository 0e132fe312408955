/*
 * Tests the questions asked about a path before it is opened, and the saving of a whole file,
 * against real files in temporary folders. An empty string from WriteWholeFile means success;
 * other text is the reason for the failure. The save tests take the owner data with ownerOf before
 * and after: a new inode number shows replacement by rename, the same one shows writing in place.
 * Steps that change the user or the limits of a process run in a forked child, so the test program
 * itself keeps its own.
 */
#include "app/Files.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "support/Files.h"

namespace zanto {
namespace {

namespace fs = std::filesystem;

class FileExistsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id in the name keeps test programs that run at the same time out of each
        // other's folder.
        dir = fs::temp_directory_path() / ("zanto-files-" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override {
        std::error_code ec;
        // Just one test creates "locked"; the error_code overloads keep the clean-up from throwing
        // in the others, where it is missing.
        fs::permissions(dir / "locked", fs::perms::owner_all, ec);
        fs::remove_all(dir, ec);
    }
    fs::path make(const char* name, const char* content) {
        // The temporary stream is closed at the end of this statement, so the content is in the
        // file before the path is returned.
        std::ofstream(dir / name) << content;
        return dir / name;
    }
    fs::path dir;
};

TEST_F(FileExistsTest, ReadableFilesAreTrue) {
    EXPECT_TRUE(FileExists(make("zanto.ini", "Ver 1\r\n").string()));
    EXPECT_TRUE(FileExists(make("empty.hex", "").string()));
}

// Besides missing names this covers a folder, the empty name and a path that leads through a
// regular file as if it were a folder.
TEST_F(FileExistsTest, EverythingElseIsFalse) {
    EXPECT_FALSE(FileExists((dir / "missing.ini").string()));
    EXPECT_FALSE(FileExists(dir.string()));
    EXPECT_FALSE(FileExists(""));
    EXPECT_FALSE(FileExists((dir / "missing" / "a.ini").string()));
    EXPECT_FALSE(FileExists(make("plain", "x").string() + "/child"));
}

// True means that the file can be opened for reading, not merely that the name exists. The test
// skips as root, for whom the permission bits do not prevent reading.
TEST_F(FileExistsTest, UnreadableFileIsFalse) {
    if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
    fs::path p = make("locked", "x");
    fs::permissions(p, fs::perms::none);
    EXPECT_FALSE(FileExists(p.string()));
}

// A pipe without a writer blocks an ordinary open for ever; a typed-in pipe name must not
// freeze the window.
TEST_F(FileExistsTest, SpecialFilesAreFalseWithoutBlocking) {
    const fs::path fifo = dir / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_symlink(fifo, dir / "link-to-pipe");
    // The link is followed to the pipe, so it has to be judged like the pipe itself.
    for (const fs::path& p : {fifo, dir / "link-to-pipe", fs::path("/dev/null")}) {
        SCOPED_TRACE(p.string());
        EXPECT_FALSE(FileExists(p.string()));
        EXPECT_EQ(KindOfPath(p.string()), PathKind::Special);
        std::string reason;
        int err = 0;
        // A refusal returns no stream but fills both the reason and the error number, which
        // callers may rely on together.
        EXPECT_EQ(OpenRegularFile(p.string(), reason, err), nullptr);
        EXPECT_EQ(reason, NotRegularFileReason(p.string()));
        EXPECT_NE(err, 0);
    }
    EXPECT_EQ(NotRegularFileReason(fifo.string()), "通常のファイルではありません (名前付きパイプ)");
    EXPECT_EQ(NotRegularFileReason("/dev/null"),
              "通常のファイルではありません (キャラクタデバイス)");
    EXPECT_EQ(NotRegularFileReason(dir.string()), "通常のファイルではありません (フォルダ)");
    // An empty reason does not prove that a file exists: a regular file and a missing name both
    // give one. KindOfPath tells the two apart.
    EXPECT_EQ(NotRegularFileReason(make("plain", "x").string()), "");
    EXPECT_EQ(NotRegularFileReason((dir / "missing").string()), "");
    EXPECT_EQ(KindOfPath(dir.string()), PathKind::Folder);
    EXPECT_EQ(KindOfPath((dir / "plain").string()), PathKind::Regular);
    EXPECT_EQ(KindOfPath((dir / "missing").string()), PathKind::Missing);
}

struct Owner {
    uid_t uid;
    gid_t gid;
    ino_t inode;
    mode_t mode;
    nlink_t links;
};

// Follows symbolic links, as stat does. The mask drops the file type bits, so the mode can be
// compared directly with values such as 0640.
Owner ownerOf(const fs::path& p) {
    struct stat st {};
    EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
    return {st.st_uid, st.st_gid, st.st_ino, st.st_mode & 07777, st.st_nlink};
}

// Runs `body` in a child process as the unprivileged user 65534 (when the tests run as root) and
// returns its exit status; without root the body runs as the current user.
int asOtherUser(const std::function<int()>& body) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The group has to go first, because after setuid the process no longer has the right to
        // change it. Status 90 tells a failed switch from a result of the body.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(90);
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child ended by a signal has no exit status; 99 stands for that, so it cannot pass as the
    // success value 0.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 99;
}

TEST(WriteWholeFile, NewFileAndReplacement) {
    test::TempDir dir;
    const fs::path p = dir / "a.bin";
    // The length is given so that the NUL counts as content; the save must not stop at it.
    EXPECT_EQ(WriteWholeFile(p.string(), std::string("one\0two", 7)), "");
    EXPECT_EQ(test::readFile(p), std::string("one\0two", 7));
    ::chmod(p.c_str(), 0640);
    const Owner before = ownerOf(p);
    EXPECT_EQ(WriteWholeFile(p.string(), "x"), "");
    EXPECT_EQ(test::readFile(p), "x");
    const Owner after = ownerOf(p);
    EXPECT_EQ(after.mode, 0640u);
    EXPECT_NE(after.inode, before.inode) << "a lone file is replaced by rename";
    // Nothing of the temporary file is left.
    std::size_t entries = 0;
    // The iterator leaves out the dot entries, so a count of 1 means the saved file alone.
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.path()))
        ++entries;
    EXPECT_EQ(entries, 1u);
}

TEST(WriteWholeFile, OwnerAndGroupOfAnExistingFileStay) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to make a file of another owner";
    test::TempDir dir;
    const fs::path p = dir / "image.hex";
    test::writeFile(p, "old");
    // A new file made by root would belong to root, so the ids have to be carried over. They
    // differ from each other to show a swap, and chown needs no accounts for them.
    ASSERT_EQ(::chown(p.c_str(), 1234, 4321), 0);
    ASSERT_EQ(::chmod(p.c_str(), 0664), 0);
    EXPECT_EQ(WriteWholeFile(p.string(), "new contents"), "");
    EXPECT_EQ(test::readFile(p), "new contents");
    const Owner o = ownerOf(p);
    EXPECT_EQ(o.uid, 1234u);
    EXPECT_EQ(o.gid, 4321u);
    EXPECT_EQ(o.mode, 0664u);
}

// A user who may write another user's file cannot give a new file that owner: the contents go
// into the existing file, which keeps its owner.
TEST(WriteWholeFile, OwnerThatCannotBeGivenIsKeptByWritingInPlace) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to set up two users";
    test::TempDir dir;
    // The other user must be able to enter the outer folder and create files in this one. That
    // leaves the ownership of the file as the obstacle to replacing it.
    const fs::path folder = dir / "shared";
    fs::create_directory(folder);
    ::chmod(dir.path().c_str(), 0755);
    ::chmod(folder.c_str(), 0777);
    const fs::path p = folder / "image.hex";
    // The old text is longer on purpose: writing in place without shortening the file would leave
    // its tail behind "short".
    test::writeFile(p, "the old contents, longer than the new");
    ASSERT_EQ(::chown(p.c_str(), 1234, 1234), 0);
    ASSERT_EQ(::chmod(p.c_str(), 0666), 0);
    const Owner before = ownerOf(p);
    const int status =
        asOtherUser([&] { return WriteWholeFile(p.string(), "short").empty() ? 0 : 1; });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(test::readFile(p), "short");
    const Owner after = ownerOf(p);
    EXPECT_EQ(after.uid, 1234u);
    EXPECT_EQ(after.gid, 1234u);
    EXPECT_EQ(after.inode, before.inode);
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(folder))
        ++entries;
    EXPECT_EQ(entries, 1u);
}

// A rename would give the new contents to one name and leave the other on the old inode. The
// unchanged inode and the link count of 2 show that both names still share one file.
TEST(WriteWholeFile, HardLinksKeepSeeingTheFile) {
    test::TempDir dir;
    const fs::path p = dir / "image.hex", other = dir / "other-name.hex";
    test::writeFile(p, "old old old");
    fs::create_hard_link(p, other);
    const Owner before = ownerOf(p);
    EXPECT_EQ(WriteWholeFile(p.string(), "new"), "");
    EXPECT_EQ(test::readFile(p), "new");
    EXPECT_EQ(test::readFile(other), "new");
    const Owner after = ownerOf(p);
    EXPECT_EQ(after.inode, before.inode);
    EXPECT_EQ(after.links, 2u);
    // Longer contents too.
    const std::string big(100000, 'z');
    EXPECT_EQ(WriteWholeFile(other.string(), big), "");
    EXPECT_EQ(test::readFile(p), big);
}

// A write that fails part-way (here the file size limit) leaves the old file whole where a rename
// is used, and no temporary file behind; in place, the space is claimed before a byte changes.
TEST(WriteWholeFile, FailedWriteKeepsTheOldContents) {
    // The hard link is what makes the save take the in-place way, so the two rounds cover both
    // methods.
    for (bool linked : {false, true}) {
        SCOPED_TRACE(linked ? "in place" : "by rename");
        test::TempDir dir;
        const fs::path p = dir / "image.hex";
        // The old 3000 bytes fit under the limit of 4096 set below and the new 10000 do not, so
        // the save runs into it.
        const std::string old(3000, 'o');
        test::writeFile(p, old);
        if (linked) fs::create_hard_link(p, dir / "link.hex");
        const pid_t pid = ::fork();
        if (pid == 0) {
            // By default this signal would kill the child at the limit. Ignored, the write fails
            // with an error that the save can report.
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{4096, 4096};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            // The child's status is turned round: 0 means that the save reported a failure, which
            // is what is wanted here.
            const std::string why = WriteWholeFile(p.string(), std::string(10000, 'n'));
            ::_exit(why.empty() ? 1 : 0);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "the save should have failed";
        EXPECT_EQ(test::readFile(p), old);
        std::size_t entries = 0;
        for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.path()))
            ++entries;
        EXPECT_EQ(entries, linked ? 2u : 1u);
    }
}

TEST(WriteWholeFile, SymbolicLinkStaysAndItsTargetIsReplaced) {
    test::TempDir dir;
    test::writeFile(dir / "real.hex", "old");
    // The target is relative to the folder of the link. A rename onto the link's own name would
    // turn the link into a regular file, which the is_symlink check would catch.
    fs::create_symlink("real.hex", dir / "link.hex");
    EXPECT_EQ(WriteWholeFile((dir / "link.hex").string(), "new"), "");
    EXPECT_TRUE(fs::is_symlink(dir / "link.hex"));
    EXPECT_EQ(test::readFile(dir / "real.hex"), "new");
}

TEST(WriteWholeFile, RefusesWhatIsNoRegularFile) {
    test::TempDir dir;
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    EXPECT_EQ(WriteWholeFile((dir / "pipe").string(), "x"),
              "通常のファイルではありません (名前付きパイプ)");
    EXPECT_EQ(WriteWholeFile("/dev/null", "x"),
              "通常のファイルではありません (キャラクタデバイス)");
    EXPECT_FALSE(WriteWholeFile(dir.path().string(), "x").empty());
    EXPECT_FALSE(WriteWholeFile("", "x").empty());
    // The pipe must still be a pipe: a save by rename would have put a regular file in its place.
    EXPECT_TRUE(fs::is_fifo(dir / "pipe"));
}

}  // namespace
}  // namespace zanto
