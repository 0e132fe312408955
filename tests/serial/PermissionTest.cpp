// A port the user may not open: the message names the device and the group that grants access.
// Needs root to hand the device to a group and run the program as an unprivileged user.
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "support/CliRun.h"
#include "support/PtyPeer.h"

namespace zanto {
namespace {

const std::string kCli = std::string(ZANTO_BIN_DIR) + "/zanto-cli";

TEST(PortPermission, UnprivilegedUserIsToldWhichGroupToJoin) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to switch users";
    if (!std::filesystem::exists("/usr/bin/setpriv")) GTEST_SKIP() << "no setpriv";
    // Not the usual dialout, so the group must really come from the device.
    struct group* uucp = ::getgrnam("uucp");
    if (uucp == nullptr) GTEST_SKIP() << "no uucp group";

    test::PtyPeer peer;
    ASSERT_TRUE(peer.ok());
    ASSERT_EQ(::chown(peer.path().c_str(), 0, uucp->gr_gid), 0);
    ASSERT_EQ(::chmod(peer.path().c_str(), 0660), 0);

    auto r = test::runProcess({"/usr/bin/setpriv", "--reuid=65534", "--regid=65534",
                               "--clear-groups", kCli, "--port", peer.path(), "identify"});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.out, "");
    const std::string expected = peer.path() +
                                 " : ライター未接続\n指定した通信ポートは使用できませんでした。" +
                                 peer.path() +
                                 " を開く権限がありません（Linux では通常 uucp "
                                 "グループへの所属が必要です）。\n";
    EXPECT_EQ(r.err.substr(0, expected.size()), expected) << r.err;
    EXPECT_TRUE(peer.receive(20).empty());
}

}  // namespace
}  // namespace zanto
