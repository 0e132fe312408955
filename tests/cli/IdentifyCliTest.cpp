// zanto-cli identify end to end: the real program, the real port, a pty board.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/CliRun.h"
#include "support/PtyPeer.h"

namespace zanto {
namespace {

// Passed to runProcess as the first of a list of arguments, so paths need no shell quotes in these
// tests.
const std::string kCli = std::string(ZANTO_BIN_DIR) + "/zanto-cli";

// The board's side of the talk: a '?' is answered with the identification line, any other byte
// with nothing.
std::vector<std::uint8_t> answerQuery(std::uint8_t b) {
    if (b != '?') return {};
    const std::string id = "MOXTEL-PTY-4.20\r\n";
    return {id.begin(), id.end()};
}

TEST(IdentifyCli, PrintsIdentAndVersionAndThePanelTwoText) {
    test::PtyPeer peer;
    ASSERT_TRUE(peer.ok());
    peer.serve(answerQuery);
    auto r = test::runProcess({kCli, "--port", peer.path(), "identify"});
    EXPECT_EQ(r.status, 0) << r.err;
    // Only the identification goes to stdout, without the CR the board sent; the line with the
    // port goes to stderr.
    EXPECT_EQ(r.out, "MOXTEL-PTY-4.20\n");
    // The port as it was given, not the COM number it stands in for.
    EXPECT_EQ(r.err, peer.path() + " : MOXTEL-PTY-4.20\n");
}

TEST(IdentifyCli, SilentBoardFailsWithTheTimeOutTexts) {
    test::PtyPeer peer;
    ASSERT_TRUE(peer.ok());
    // serve() is not called, so the port opens but nobody answers. The two line options turn both
    // defaults round (RTS on, DTR off).
    auto r = test::runProcess({kCli, "--port", peer.path(), "--no-rts", "--dtr", "identify"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, peer.path() + " : ライター未接続\nプログラマ接続確認エラー。【" + peer.path() +
                         "】\n");
}

TEST(IdentifyCli, MissingPortFailsWithThePortTexts) {
    auto r = test::runProcess({kCli, "--port", "/dev/zanto-no-such-port", "identify"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    // Here opening the port fails, so the second line differs from the silent board's.
    EXPECT_NE(r.err.find("/dev/zanto-no-such-port : ライター未接続\n"
                         "指定した通信ポートは使用できませんでした。\n"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("/dev/zanto-no-such-port"), std::string::npos) << r.err;
}

TEST(IdentifyCli, BadPortOrExtraArgumentsAreUsageErrors) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{kCli, "--port", "21", "identify"},
          std::vector<std::string>{kCli, "--port", "COM1", "identify"},
          std::vector<std::string>{kCli, "identify", "extra"}}) {
        // Status 2 marks a wrong command line, while 1 in the tests above means that the board or
        // port failed.
        auto r = test::runProcess(args);
        EXPECT_EQ(r.status, 2) << args[2];
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find("zanto-cli:"), std::string::npos);
    }
}

}  // namespace
}  // namespace zanto
