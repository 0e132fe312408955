// The production log's lines and what a run reads back from a log: the highest number, the
// reservations left without a result, torn and foreign lines.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "production/ProductionLog.h"

namespace zanto {
namespace {

// Fills the entry used for the round trip, with a value in each field the expected line names, so
// a field lost in writing or reading shows up.
LogEntry fullEntry() {
    LogEntry e;
    e.time = "2027-01-02T03:04:05.678Z";
    e.host = "line-3";
    e.port = "/dev/pts/7";
    e.device = "24C02";
    e.imageSha256 = std::string(64, 'a');
    e.serial = 1001;
    e.serialBytes = "00 00 03 E9";
    e.result = "failed";
    e.reason = "24Cxx ACK error; \"quoted\"\tand\\ más";
    e.mismatches = 3;
    // 2.5 is written with three decimals as 2.500 and has an exact binary form, so the plain
    // equality check on the value read back holds.
    e.seconds = 2.5;
    e.version = "zanto-cli 1.0";
    return e;
}

TEST(ProductionLog, ALineHoldsEveryFieldAndReadsBackTheSame) {
    const LogEntry e = fullEntry();
    const std::string line = FormatLogLine(e);
    ASSERT_FALSE(line.empty());
    EXPECT_EQ(line.back(), '\n');
    // The first line end found must also be the last character, which rules out a raw one inside
    // any text.
    EXPECT_EQ(line.find('\n'), line.size() - 1) << "one line, whatever the texts hold";
    EXPECT_EQ(line,
              "{\"time\": \"2027-01-02T03:04:05.678Z\", \"host\": \"line-3\", \"port\": "
              "\"/dev/pts/7\", \"device\": \"24C02\", \"image_sha256\": \"" +
                  std::string(64, 'a') +
                  "\", \"serial\": 1001, \"serial_bytes\": \"00 00 03 E9\", \"result\": "
                  "\"failed\", \"reason\": \"24Cxx ACK error; \\\"quoted\\\"\\u0009and\\\\ "
                  "más\", \"mismatches\": 3, \"seconds\": 2.500, \"version\": \"zanto-cli "
                  "1.0\"}\n");
    // ParseLogLine gets the line without its line end, so the last character is cut off here.
    const auto back = ParseLogLine(std::string_view(line).substr(0, line.size() - 1));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->time, e.time);
    EXPECT_EQ(back->host, e.host);
    EXPECT_EQ(back->port, e.port);
    EXPECT_EQ(back->device, e.device);
    EXPECT_EQ(back->imageSha256, e.imageSha256);
    EXPECT_EQ(back->serial, e.serial);
    EXPECT_EQ(back->serialBytes, e.serialBytes);
    EXPECT_EQ(back->result, e.result);
    EXPECT_EQ(back->reason, e.reason);
    EXPECT_EQ(back->mismatches, e.mismatches);
    EXPECT_EQ(back->seconds, e.seconds);
    EXPECT_EQ(back->version, e.version);
}

// Fields left unset, such as the port or the seconds, are missing from the line. The serial is the
// exception: it is written as null and reads back as no number, not as 0.
TEST(ProductionLog, AChipWithoutANumberLogsSerialNull) {
    LogEntry e;
    e.result = "failed";
    e.reason = "no chip";
    const std::string line = FormatLogLine(e);
    EXPECT_EQ(line, "{\"serial\": null, \"result\": \"failed\", \"reason\": \"no chip\"}\n");
    const auto back = ParseLogLine(line.substr(0, line.size() - 1));
    ASSERT_TRUE(back);
    EXPECT_FALSE(back->serial);
}

TEST(ProductionLog, OnlyFlatObjectsWithAResultAreLogLines) {
    // Among these are objects without a text result, text after the closing brace, a nested
    // object, an unknown escape, half of a surrogate pair and a missing comma. The serial must be
    // a whole unsigned number: 18446744073709551616 is 2^64, one more than 64 bits hold.
    for (const char* bad :
         {"", "{}", "[]", "{\"serial\": 5}", "{\"result\": 5}", "{\"result\": \"ok\"",
          "{\"result\": \"ok\"} x", "{\"result\": \"ok\", \"serial\": \"5\"}",
          "{\"result\": \"ok\", \"serial\": -5}", "{\"result\": \"ok\", \"serial\": 1.5}",
          "{\"result\": \"ok\", \"serial\": 18446744073709551616}",
          "{\"result\": \"ok\", \"x\": {\"y\": 1}}", "{\"result\": \"o\\q\"}",
          "{\"result\": \"\\ud800\"}", "{\"result\": \"ok\" \"serial\": 1}",
          "{\"result\": \"ok\", \"seconds\": \"1\"}", "{\"res", "garbage"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(ParseLogLine(bad));
    }
    const auto ok = ParseLogLine(
        " {\"result\":\"ok\",\"serial\":18446744073709551615,\"other\":[1],\"x\":true}");
    EXPECT_FALSE(ok) << "arrays are not ours";
    // Unknown keys with plain values do not spoil a line. The serial is 2^64 - 1, which a double
    // would round, so it has to be read as an integer; the note holds a complete surrogate pair.
    const auto good = ParseLogLine(
        "{\"result\":\"ok\",\"serial\":18446744073709551615,"
        "\"x\":true,\"note\":\"\\u65e5\\ud83d\\ude00\"}");
    ASSERT_TRUE(good);
    EXPECT_EQ(good->serial, 18446744073709551615ULL);
}

// Builds a short log line, line end included, so that calls can be joined into a log text.
std::string line(std::uint64_t serial, const char* result, const char* port = "1") {
    LogEntry e;
    e.port = port;
    e.serial = serial;
    e.result = result;
    return FormatLogLine(e);
}

TEST(ProductionLog, TheScanFindsTheHighestNumberAndTheReservationsLeftOpen) {
    LogEntry noNumber;
    noNumber.result = "failed";
    // A reservation is closed by a later line with the same serial, whether that says ok, failed
    // or stopped. Here 1000, 1002 and 1004 are closed, while 1001 and 1003 stay open and are
    // listed in log order. The line without a number counts among the nine but closes nothing.
    const std::string text = line(1000, "reserved") + line(1000, "ok") + line(1001, "reserved") +
                             line(1002, "reserved", "2") + line(1002, "failed", "2") +
                             FormatLogLine(noNumber) + line(1003, "reserved", "3") +
                             line(1004, "reserved") + line(1004, "stopped");
    const LogScan scan = ScanLog(text);
    EXPECT_EQ(scan.lines, 9u);
    EXPECT_EQ(scan.badLines, 0u);
    EXPECT_EQ(scan.tornBytes, 0u);
    EXPECT_EQ(scan.completeBytes, text.size());
    EXPECT_EQ(scan.highest, 1004u);
    ASSERT_EQ(scan.unfinished.size(), 2u);
    EXPECT_EQ(scan.unfinished[0].serial, 1001u);
    EXPECT_EQ(scan.unfinished[0].port, "1");
    EXPECT_EQ(scan.unfinished[1].serial, 1003u);
    EXPECT_EQ(scan.unfinished[1].port, "3");
}

TEST(ProductionLog, ANumberOnlyReservedIsStillTheHighest) {
    // The reserved 9 counts although no result followed, so a run that continues from the highest
    // does not hand it out again.
    const LogScan scan = ScanLog(line(7, "ok") + line(9, "reserved"));
    EXPECT_EQ(scan.highest, 9u);
    ASSERT_EQ(scan.unfinished.size(), 1u);
}

TEST(ProductionLog, ATornLastLineIsLeftOutAndCounted) {
    const std::string whole = line(1000, "reserved") + line(1000, "ok");
    const std::string next = line(1001, "reserved");
    // Every cut of the next line short of its line end: that line does not count, whatever
    // part of it is there.
    for (std::size_t cut = 1; cut < next.size(); ++cut) {
        SCOPED_TRACE(cut);
        const LogScan scan = ScanLog(whole + next.substr(0, cut));
        EXPECT_EQ(scan.lines, 2u);
        EXPECT_EQ(scan.completeBytes, whole.size());
        EXPECT_EQ(scan.tornBytes, cut);
        EXPECT_EQ(scan.highest, 1000u);
        EXPECT_TRUE(scan.unfinished.empty());
    }
}

TEST(ProductionLog, ForeignAndBrokenLinesAreCountedNotTaken) {
    // A torn line that a later run closed with its own line end, and a line of something else.
    const std::string torn = line(1001, "reserved").substr(0, 20);
    // The 20 characters kept of the torn line end inside the serial key, before its number, so
    // 1001 cannot be recovered from it.
    const LogScan scan =
        ScanLog(line(1000, "ok") + torn + "\n" + "hello\n" + line(1002, "reserved"));
    // The line count includes the bad ones, and the first bad line is numbered from 1.
    EXPECT_EQ(scan.lines, 4u);
    EXPECT_EQ(scan.badLines, 2u);
    EXPECT_EQ(scan.firstBadLine, 2u);
    EXPECT_EQ(scan.highest, 1002u);
    ASSERT_EQ(scan.unfinished.size(), 1u);
    EXPECT_EQ(scan.unfinished[0].serial, 1002u);
}

}  // namespace
}  // namespace zanto
