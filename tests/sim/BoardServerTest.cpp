// zanto-board-sim as a program: options, the pty, links, files written at exit.

#include "sim/BoardServer.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <pwd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "SimProcess.h"

namespace zanto::sim::test {
namespace {

namespace fs = std::filesystem;

// A file that can't be opened gives an empty string instead of an exception, so a test that
// expects content then fails on its own size or find check. Binary mode keeps chip images byte for
// byte.
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Owns a fresh directory for the length of one test and removes the whole tree at scope end.
// Declare it before the SimProcess objects that use it, so that the board has gone by the time its
// folder is deleted.
class TempDir {
public:
    // mkdtemp fills in the six X characters in place, which is why the template sits in a writable
    // string and is passed through data(). The directory it makes is open to its owner alone.
    TempDir() {
        std::string t = (fs::temp_directory_path() / "zanto-sim-XXXXXX").string();
        path = mkdtemp(t.data());
    }
    ~TempDir() {
        // The error_code overload keeps a failed removal from throwing out of the destructor,
        // which would end the test program.
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    fs::path path;
};

// Power on a 24Cxx from the PC side and read port A back.
const std::string kPowerOn24 = raw("mwa\x06mwb\x40mwc\x80mta\xf8mtb\xa3mtc\x77");

// ---------------------------------------------------------------- options

TEST(BoardServerOptions, ParsesEveryOption) {
    ServerOptions o;
    std::string msg;
    // Both spellings are mixed on purpose: "--chip 93C66" takes the next argument as its value,
    // "--com=3" carries it after the equals sign, and "--pace" stands alone. --link appears twice
    // because its values collect in a list in the order given.
    const std::vector<std::string> args = {"--chip",
                                           "93C66",
                                           "--fw",
                                           "4.10",
                                           "--token",
                                           "ABCDEF",
                                           "--com=3",
                                           "--link",
                                           "/tmp/x",
                                           "--link",
                                           "/tmp/y",
                                           "--image",
                                           "in.bin",
                                           "--save",
                                           "out.bin",
                                           "--vcd",
                                           "t.vcd",
                                           "--log",
                                           "l.txt",
                                           "--stats",
                                           "s.json",
                                           "--pace",
                                           "--silent",
                                           "--sda-low",
                                           "--write-protect",
                                           "--double-reply",
                                           "--reply-delay",
                                           "1500",
                                           "--write-time-scale",
                                           "2.5",
                                           "--latency",
                                           "16",
                                           "--rx-buffer=64"};
    // ASSERT rather than EXPECT: after a failed parse the field checks below would only add noise
    // to the message printed here.
    ASSERT_EQ(parseServerOptions(args, o, msg), ParseOutcome::Run) << msg;
    EXPECT_EQ(o.chip, "93C66");
    EXPECT_EQ(o.firmware, "4.10");
    EXPECT_EQ(o.token, "ABCDEF");
    EXPECT_EQ(o.com, 3);
    EXPECT_EQ(o.links, (std::vector<std::string>{"/tmp/x", "/tmp/y"}));
    EXPECT_EQ(o.image, "in.bin");
    EXPECT_EQ(o.save, "out.bin");
    EXPECT_EQ(o.vcd, "t.vcd");
    EXPECT_EQ(o.log, "l.txt");
    EXPECT_EQ(o.stats, "s.json");
    EXPECT_TRUE(o.pace && o.silent && o.sdaLow && o.writeProtect && o.doubleReply);
    EXPECT_EQ(o.replyDelayMs, 1500);
    EXPECT_DOUBLE_EQ(o.writeTimeScale, 2.5);
    EXPECT_EQ(o.latencyMs, 16);
    EXPECT_EQ(o.rxBuffer, 64u);
    // No --send-reply is among the arguments, so this checks the default style.
    EXPECT_EQ(o.sendReply, "letter");
}

TEST(BoardServerOptions, AddressesTakeDecimalOrHexAsZantoCliDoes) {
    struct Case {
        const char* given;
        long address;
    };
    // A leading zero does not mean octal: "010" is ten, not eight. Hex needs the 0x or 0X prefix,
    // and its digits may mix upper and lower case. 0x1FFFF, or 131071, is the highest address
    // accepted here.
    const Case cases[] = {
        {"82", 82}, {"0x52", 0x52}, {"0X1fFfF", 0x1FFFF}, {"010", 10}, {"0", 0}, {"0x0", 0},
    };
    for (const Case& c : cases) {
        ServerOptions o;
        std::string msg;
        ASSERT_EQ(parseServerOptions({"--drop-write", c.given}, o, msg), ParseOutcome::Run)
            << c.given << ": " << msg;
        EXPECT_EQ(o.dropWritesAt, c.address) << c.given;
        // A second, fresh options object, so that the value seen for the "=" form can't be one
        // left by the first parse.
        ServerOptions joined;
        ASSERT_EQ(parseServerOptions({std::string("--drop-write=") + c.given}, joined, msg),
                  ParseOutcome::Run);
        EXPECT_EQ(joined.dropWritesAt, c.address) << c.given;
    }
    // The range ends the same way in both notations: 0x20000 and 131072 are one past the top. The
    // others are a bare prefix, a sign, a missing or wrong prefix, an inner space and an empty
    // value.
    for (const char* bad : {"0x", "0x20000", "131072", "-1", "0x-1", "x52", "52h", "0x 52", ""}) {
        ServerOptions o;
        std::string msg;
        EXPECT_EQ(parseServerOptions({"--drop-write", bad}, o, msg), ParseOutcome::Error) << bad;
        // The message has to name the accepted notation, not just report a failure.
        EXPECT_NE(msg.find("0x-hex"), std::string::npos) << msg;
    }
}

// Each case pairs one bad argument list with a fragment its message must contain. Matching
// fragments leaves the rest of the wording free to change, while still proving that the message
// points at the offending option.
TEST(BoardServerOptions, RejectsBadInputWithAMessage) {
    struct Case {
        std::vector<std::string> args;
        const char* says;
    };
    // The lower limits differ between options: zero is refused for --com, --rx-buffer and
    // --write-time-scale, whereas --reply-delay, --latency, --copy-reply and --hold-tail are tried
    // with negative numbers. "--save" ends the list without its value, and "--pace=1" gives a
    // value to a plain switch.
    const Case cases[] = {
        {{"--chip", "24C03"}, "unknown chip"},
        {{"--com", "0"}, "--com"},
        {{"--com", "x1"}, "--com"},
        {{"--fw", "5.000"}, "--fw"},
        {{"--reply-delay", "-5"}, "--reply-delay"},
        {{"--write-time-scale", "0"}, "--write-time-scale"},
        {{"--save"}, "needs a value"},
        {{"--pace=1"}, "takes no value"},
        {{"--latency", "-1"}, "--latency"},
        {{"--latency", "1.5"}, "--latency"},
        {{"--rx-buffer", "0"}, "--rx-buffer"},
        {{"--frobnicate"}, "unknown option"},
        {{"--send-reply", "echoes"}, "--send-reply"},
        {{"--copy-reply", "-1"}, "--copy-reply"},
        {{"--lose-reply", "x"}, "--lose-reply"},
        {{"--hold-tail", "-3"}, "--hold-tail"},
    };
    for (const auto& c : cases) {
        ServerOptions o;
        std::string msg;
        EXPECT_EQ(parseServerOptions(c.args, o, msg), ParseOutcome::Error) << c.args[0];
        EXPECT_NE(msg.find(c.says), std::string::npos) << msg;
    }
    ServerOptions o;
    std::string msg;
    // "none" is a valid chip name and means an empty socket, unlike the unknown 24C03 above. Help
    // has its own outcome, so a caller can tell it from both a run and an error.
    EXPECT_EQ(parseServerOptions({"--chip", "none"}, o, msg), ParseOutcome::Run);
    EXPECT_EQ(parseServerOptions({"--help"}, o, msg), ParseOutcome::Help);
}

TEST(BoardServerOptions, ReplyStyleAndLineFaults) {
    ServerOptions o;
    std::string msg;
    // The position options count reply bytes and the time options are in milliseconds; they are
    // given here in both spellings to show that neither group depends on one form.
    ASSERT_EQ(parseServerOptions({"--send-reply", "random", "--copy-reply=12", "--copy-after", "7",
                                  "--lose-reply", "15", "--ident-tail", "ab", "--hold-tail=30"},
                                 o, msg),
              ParseOutcome::Run)
        << msg;
    EXPECT_EQ(o.sendReply, "random");
    EXPECT_EQ(o.copyReply, 12);
    EXPECT_EQ(o.copyAfterMs, 7);
    EXPECT_EQ(o.loseReply, 15);
    EXPECT_EQ(o.identTail, "ab");
    EXPECT_EQ(o.holdTailMs, 30);
    EXPECT_NE(serverUsage().find("--send-reply"), std::string::npos);
}

TEST(BoardServerProgram, UsageErrorsExitWithTwoAndHelpWithZero) {
    {
        // Exit status 2 stands for bad usage. The later tests expect 1 when the options are fine
        // but a link or port can't be taken.
        SimProcess p({"--chip", "nope"});
        EXPECT_EQ(p.wait(), 2);
        EXPECT_NE(p.errText().find("unknown chip nope"), std::string::npos);
    }
    {
        SimProcess p({"--help"});
        // slave() normally yields the pty path the program announces; with --help the usage text
        // turns up there instead.
        EXPECT_NE(p.slave().find("Usage: zanto-board-sim"), std::string::npos);
        EXPECT_EQ(p.wait(), 0);
    }
}

// ---------------------------------------------------------------- the pty

TEST(BoardServerProgram, ServesThePtyThroughAnyNumberOfReopens) {
    SimProcess p({"--chip", "24C02"});
    ASSERT_FALSE(p.slave().empty());
    // Each round opens a new Terminal on the same path while the board process keeps running, so
    // closing the terminal must not end the board or leave it unable to answer the next one.
    for (int i = 0; i < 40; ++i) {
        Terminal t(p.slave());
        ASSERT_TRUE(t.ok()) << i;
        t.send("?");
        // The identification is 17 bytes: a six-letter token, " Ver ", a four-character version,
        // then carriage return and line feed.
        const std::string id = t.receive(17);
        ASSERT_EQ(id.substr(0, 6), "MOXTEL") << i;
        t.send(kPowerOn24 + "mra");
        const std::string a = t.receive(1);
        ASSERT_EQ(a.size(), 1u) << i;
        // Bits 1 and 2 of port A are SCL and SDA. They read high here because the power-on
        // sequence has switched on the chip supply that feeds their pull-ups.
        EXPECT_EQ(a[0] & 0x06, 0x06) << i;
    }
    EXPECT_EQ(p.stop(), 0);
}

TEST(BoardServerProgram, ComLinkLivesAsLongAsTheBoardAndIsNotTakenTwice) {
    TempDir dir;
    // The variable must be set before the first SimProcess is built, since a child process gets
    // its environment when it starts.
    setenv("XDG_RUNTIME_DIR", dir.path.c_str(), 1);
    const fs::path link = dir.path / "zanto" / "COM7";
    {
        SimProcess p({"--com", "7"});
        ASSERT_FALSE(p.slave().empty());
        ASSERT_TRUE(fs::is_symlink(link));
        EXPECT_EQ(fs::read_symlink(link).string(), p.slave());
        // The mask strips everything but the permission bits, so the comparison demands exactly
        // read, write and search for the owner and nothing for group or others.
        EXPECT_EQ(fs::status(dir.path / "zanto").permissions() & fs::perms::all,
                  fs::perms::owner_all);
        {
            SimProcess second({"--com", "7"});
            EXPECT_EQ(second.wait(), 1);
            EXPECT_NE(second.errText().find("already served"), std::string::npos);
        }
        // The refused second board must not have turned the link towards its own pty on its way
        // out.
        EXPECT_EQ(fs::read_symlink(link).string(), p.slave());
        // Going through the link instead of the pty path shows that a client can use the COM name
        // by itself.
        Terminal t(link.string());
        t.send("?");
        EXPECT_EQ(t.receive(17).size(), 17u);
        EXPECT_EQ(p.stop(SIGINT), 0);
    }
    // symlink_status looks at the link itself. Plain exists() follows it, and would report "gone"
    // for a link still lying there with a dead pty behind it.
    EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
    // A link left behind by a board that was killed is replaced.
    fs::create_symlink("/dev/pts/nonexistent", link);
    {
        SimProcess p({"--com", "7"});
        ASSERT_FALSE(p.slave().empty());
        EXPECT_EQ(fs::read_symlink(link).string(), p.slave());
        EXPECT_EQ(p.stop(), 0);
    }
    // Without XDG_RUNTIME_DIR the link goes into the user's private folder under TMPDIR.
    unsetenv("XDG_RUNTIME_DIR");
    // The substitute TMPDIR lies inside the test's own directory, so the fallback folder starts
    // out absent and is cleaned up with the rest.
    const fs::path tmp = dir.path / "tmp";
    fs::create_directories(tmp);
    setenv("TMPDIR", tmp.c_str(), 1);
    // The fallback folder carries the account name, so the test looks it up the same way for
    // whichever user runs it.
    const passwd* pw = ::getpwuid(::getuid());
    ASSERT_NE(pw, nullptr);
    const fs::path runtime = tmp / ("runtime-" + std::string(pw->pw_name));
    {
        SimProcess p({"--com", "7"});
        ASSERT_FALSE(p.slave().empty()) << p.errText();
        EXPECT_EQ(fs::read_symlink(runtime / "zanto" / "COM7").string(), p.slave());
        EXPECT_EQ(fs::status(runtime).permissions() & fs::perms::all, fs::perms::owner_all);
        EXPECT_EQ(p.stop(), 0);
    }
    // A folder others may write to could redirect the program to another device: refused.
    fs::permissions(runtime, fs::perms::owner_all | fs::perms::group_all | fs::perms::others_all);
    {
        SimProcess p({"--com", "7"});
        EXPECT_EQ(p.wait(), 1);
        EXPECT_NE(p.errText().find("not a private folder"), std::string::npos) << p.errText();
    }
    // TMPDIR points into a directory that is about to be deleted. temp_directory_path() reads the
    // variable, so later TempDir objects would fail if it stayed set.
    unsetenv("TMPDIR");
}

TEST(BoardServerProgram, ComLockGoesWithTheBoardAndOneLeftBehindStopsNoStart) {
    TempDir dir;
    setenv("XDG_RUNTIME_DIR", dir.path.c_str(), 1);
    const fs::path lock = dir.path / "zanto" / "COM5.lock";
    // Three ways to end the board, each with a new process on the same port. A lock left by one
    // round would show up in the check at the end of that round.
    for (const int stop : {SIGTERM, SIGINT, SIGHUP}) {
        SimProcess p({"--com", "5"});
        ASSERT_FALSE(p.slave().empty()) << p.errText();
        EXPECT_TRUE(fs::exists(lock));
        EXPECT_EQ(p.stop(stop), 0);
        EXPECT_FALSE(fs::exists(lock)) << "after signal " << stop;
    }
    // What a board that was killed leaves: the file, held by nobody.
    { std::ofstream(lock.string()) << ""; }
    {
        // A bare file must not block the port: what counts is whether a running process holds it.
        SimProcess p({"--com", "5"});
        ASSERT_FALSE(p.slave().empty()) << p.errText();
        EXPECT_EQ(p.stop(), 0);
    }
    EXPECT_FALSE(fs::exists(lock));
    // A board refused for a port already served leaves the other's lock alone.
    {
        SimProcess first({"--com", "5"});
        ASSERT_FALSE(first.slave().empty());
        {
            SimProcess second({"--com", "5"});
            EXPECT_EQ(second.wait(), 1);
        }
        // Checked while the first board still runs. Had the refused one deleted the file, a third
        // board could no longer see that the port is taken.
        EXPECT_TRUE(fs::exists(lock));
        EXPECT_EQ(first.stop(), 0);
    }
    EXPECT_FALSE(fs::exists(lock));
    unsetenv("XDG_RUNTIME_DIR");
}

TEST(BoardServerProgram, LinkAtAPathAndNoClobberingOfFiles) {
    TempDir dir;
    const fs::path link = dir.path / "board";
    {
        SimProcess p({"--link", link.string()});
        ASSERT_FALSE(p.slave().empty());
        EXPECT_EQ(fs::read_symlink(link).string(), p.slave());
        EXPECT_EQ(p.stop(SIGHUP), 0);
    }
    EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
    // A regular file now stands where the link should go. The program has to give up with status 1
    // and leave its content alone, which the read below confirms.
    std::ofstream(link) << "precious";
    {
        SimProcess p({"--link", link.string()});
        EXPECT_EQ(p.wait(), 1);
    }
    EXPECT_EQ(readFile(link), "precious");
    // A link to a real device is the user's, a dangling one is left over from a killed board.
    const fs::path other = dir.path / "other";
    fs::create_symlink("/dev/null", other);
    {
        // The target exists, so this link is kept and the start refused; a link whose target is
        // gone is replaced, as the COM7 test shows.
        SimProcess p({"--link", other.string()});
        EXPECT_EQ(p.wait(), 1);
        EXPECT_NE(p.errText().find("links to /dev/null"), std::string::npos);
    }
    EXPECT_EQ(fs::read_symlink(other), "/dev/null");
}

TEST(BoardServerProgram, ImageLoadsAtStartAndIsSavedOnSignals) {
    TempDir dir;
    const fs::path image = dir.path / "chip.bin";
    // Each byte holds its own address, so a read from a wrong place gives a wrong value: address
    // 0x42 must return 0x42.
    std::string data(256, '\0');
    for (int i = 0; i < 256; ++i)
        data[i] = static_cast<char>(i);
    std::ofstream(image, std::ios::binary) << data;
    for (int sig : {SIGTERM, SIGINT}) {
        // The signal number in the name gives each round its own output file, so a round can't
        // pass on what the previous one saved.
        const fs::path saved = dir.path / ("saved" + std::to_string(sig));
        SimProcess p({"--chip", "24C02", "--image", image.string(), "--save", saved.string()});
        ASSERT_FALSE(p.slave().empty());
        Terminal t(p.slave());
        // Random read of address 0x42 with the bus-step commands.
        t.send(kPowerOn24);
        // Both lines high (0x06), SDA falls while SCL is high (0x02), then SCL falls (0x00): that
        // is an I2C start. The stop further down runs the other way, with SDA rising while SCL is
        // high.
        t.send(raw("mwa\x06mwa\x02mwa\x00"));  // start
        // "9" sends the byte after it and "3" clocks in the acknowledge bit. The literals are
        // split because a hex escape swallows following hex digits: "\xa03" would be read as one
        // number.
        t.send(
            raw("9\xa0"
                "3"
                "9\x42"
                "3"));
        t.send(raw("mwa\x02mwa\x06"));  // stop
        t.send(raw("mwa\x06mwa\x02mwa\x00"));
        // Device address 0xA1 asks for a read from the address set just before, and "7" fetches
        // the data byte.
        t.send(
            raw("9\xa1"
                "3"
                "7"));
        const std::string r = t.receive(7);
        // Seven replies: three pairs of send reply and acknowledge for 0xA0, 0x42 and 0xA1, then
        // the data byte at index 6.
        ASSERT_EQ(r.size(), 7u);
        EXPECT_EQ(r.substr(0, 2), std::string("9") + '\0');  // "9" by default, acknowledged
        EXPECT_EQ(static_cast<unsigned char>(r[6]), 0x42);
        // Write 0x99 at 0x10.
        t.send(raw("1mwa\x02mwa\x06"));
        t.send(raw("mwa\x06mwa\x02mwa\x00"));
        t.send(
            raw("9\xa0"
                "3"
                "9\x10"
                "3"
                "9\x99"
                "3"));
        // The stop is what makes the chip store the byte; until then 0x99 only waits in its page
        // buffer.
        t.send(raw("mwa\x02mwa\x06"));
        EXPECT_EQ(t.receive(6).size(), 6u);
        EXPECT_EQ(p.stop(sig), 0);
        const std::string out = readFile(saved);
        ASSERT_EQ(out.size(), 256u);
        std::string expect = data;
        // Comparing the whole image proves that one address changed and the other 255 bytes came
        // through loading and saving intact.
        expect[0x10] = static_cast<char>(0x99);
        EXPECT_EQ(out, expect);
    }
    // A missing image means an erased chip.
    const fs::path saved = dir.path / "blank";
    SimProcess p(
        {"--chip", "24C01", "--image", (dir.path / "nothere").string(), "--save", saved.string()});
    ASSERT_FALSE(p.slave().empty());
    EXPECT_EQ(p.stop(), 0);
    // A 24C01 holds 128 bytes, and erased cells read 0xFF.
    EXPECT_EQ(readFile(saved), std::string(128, '\xff'));
}

TEST(BoardServerProgram, StatsAndLogDescribeTheSession) {
    TempDir dir;
    const fs::path stats = dir.path / "s.json";
    const fs::path log = dir.path / "l.txt";
    SimProcess p({"--stats", stats.string(), "--log", log.string()});
    ASSERT_FALSE(p.slave().empty());
    {
        Terminal t(p.slave());
        t.send("?");
        EXPECT_EQ(t.receive(17).size(), 17u);
        t.send(raw("mwc\x80mrcx"));
        EXPECT_EQ(t.receive(1).size(), 1u);
    }
    // The board must have exited before the two files are read, because they are complete only
    // then.
    EXPECT_EQ(p.stop(), 0);
    const std::string j = readFile(stats);
    // In: "?" is 1 byte, "mwc" with its value 4, "mrc" 3 and the stray "x" 1, together 9. Out: 17
    // for the identification and 1 for the port read, together 18.
    EXPECT_NE(j.find("\"bytes_in\": 9"), std::string::npos) << j;
    EXPECT_NE(j.find("\"bytes_out\": 18"), std::string::npos) << j;
    EXPECT_NE(j.find("\"port_write\": 1"), std::string::npos) << j;
    EXPECT_NE(j.find("\"port_read\": 1"), std::string::npos) << j;
    EXPECT_NE(j.find("\"identify\": 1"), std::string::npos) << j;
    EXPECT_NE(j.find("\"unknown\": 1"), std::string::npos) << j;
    // At 9600 baud and ten bits a byte, 27 * 10 / 9600 gives 0.028125 seconds of line time,
    // whatever the real run took.
    EXPECT_NE(j.find("\"virtual_seconds\": 0.028125"), std::string::npos) << j;  // 27 bytes
    const std::string l = readFile(log);
    EXPECT_NE(l.find("? -> \"MOXTEL Ver 5.00\\x0D\\x0A\""), std::string::npos) << l;
    EXPECT_NE(l.find("mwc 80\n"), std::string::npos) << l;
    // The latch holds 0x80, yet the port reads 00 because no direction command has made its pins
    // outputs.
    EXPECT_NE(l.find("mrc -> 00\n"), std::string::npos) << l;
    EXPECT_NE(l.find("unknown 78\n"), std::string::npos) << l;
}

TEST(BoardServerProgram, FaultsFromTheCommandLine) {
    {
        SimProcess p({"--silent"});
        Terminal t(p.slave());
        // Either command alone would normally bring a reply, so an empty result shows that both
        // are muted.
        t.send("?mra");
        EXPECT_TRUE(t.receive(1, 0.3).empty());
    }
    {
        SimProcess p({"--token", "OTHERS", "--fw", "4.10"});
        Terminal t(p.slave());
        t.send("?");
        EXPECT_EQ(t.receive(17), "OTHERS Ver 4.10\r\n");
        t.send("3");  // no bus-step commands on this firmware
        EXPECT_TRUE(t.receive(1, 0.2).empty());
    }
    {
        SimProcess p({"--double-reply"});
        Terminal t(p.slave());
        t.send("mra");
        EXPECT_EQ(t.receive(2).size(), 2u);
    }
    {
        SimProcess p({"--sda-low"});
        Terminal t(p.slave());
        t.send(kPowerOn24 + "mra");
        const std::string a = t.receive(1);
        ASSERT_EQ(a.size(), 1u);
        // SCL still reads high and SDA stays low: 0x02 instead of the usual 0x06.
        EXPECT_EQ(a[0] & 0x06, 0x02);
    }
}

// These two check that waiting happens at all (lower bounds only).
TEST(BoardServerProgram, ReplyDelayHoldsTheReplyBack) {
    SimProcess p({"--reply-delay", "300"});
    Terminal t(p.slave());
    // The clock starts before the send, so the measured span covers the whole delay. A slow
    // machine can only lengthen it, and the limit of 0.29 leaves a little room for timer rounding.
    const double start = nowSeconds();
    t.send("mra");
    EXPECT_TRUE(t.receive(1, 0.15).empty());
    EXPECT_EQ(t.receive(1, 2.0).size(), 1u);
    EXPECT_GE(nowSeconds() - start, 0.29);
}

TEST(BoardServerProgram, LatencyHoldsTheReplyChunkBack) {
    SimProcess p({"--latency", "300"});
    Terminal t(p.slave());
    const double start = nowSeconds();
    // Two port reads go out together, and both replies must still arrive once the wait is over;
    // holding a chunk back must not drop part of it.
    t.send("mramra");
    EXPECT_TRUE(t.receive(1, 0.15).empty());
    EXPECT_EQ(t.receive(2, 2.0).size(), 2u);
    EXPECT_GE(nowSeconds() - start, 0.29);
}

TEST(BoardServerProgram, PacedBoardLosesWhatOverflowsASmallReceiveBuffer) {
    SimProcess p({"--pace", "--rx-buffer", "4"});
    Terminal t(p.slave());
    // The identification's 17 bytes keep the board busy while the port reads pile up.
    std::string many = "?";
    for (int i = 0; i < 4; ++i)
        many += "mra";
    t.send(many);
    // Sending 17 bytes takes about 18 ms, during which 12 command bytes arrive. The 4-byte buffer
    // keeps one whole "mra" and a lone "m", hence a single port reply. Asking for 21 bytes makes
    // the test wait out its second, so extra replies would be noticed.
    EXPECT_EQ(t.receive(17 + 4, 1.0).size(), 17u + 1u);
}

TEST(BoardServerProgram, PaceTakesTheLineTimeOfEveryByte) {
    SimProcess p({"--pace"});
    Terminal t(p.slave());
    const double start = nowSeconds();
    std::string many;
    for (int i = 0; i < 40; ++i)
        many += "mra";  // 120 bytes out, 40 back: 160 byte times
    t.send(many);
    EXPECT_EQ(t.receive(40, 3.0).size(), 40u);
    // The limit counts just the 120 command bytes, less a tenth: 0.9 * 120 * 10 / 9600 is 0.1125
    // seconds. All 160 byte times would come to about 0.167.
    EXPECT_GE(nowSeconds() - start, 0.9 * 120 * 10 / 9600.0);
}

}  // namespace
}  // namespace zanto::sim::test
