// zanto-cli devices, run as the built program.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "support/CliRun.h"

namespace {

using zanto::test::CliRun;
using zanto::test::runCli;

// getline drops the newline and gives no extra entry for the one that ends the text, but an empty
// line in between or at the start is kept.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> v;
    std::istringstream s(text);
    for (std::string l; std::getline(s, l);)
        v.push_back(l);
    return v;
}

// Empty fields are kept, so a column's index always matches its place in the header, even for
// entries with missing values.
std::vector<std::string> columns(const std::string& line) {
    std::vector<std::string> v;
    std::size_t start = 0;
    for (;;) {
        std::size_t tab = line.find('\t', start);
        // On the last field tab is npos; the length is then larger than what is left, and substr
        // stops at the end of the line. The field must therefore be pushed before the return
        // below.
        v.push_back(line.substr(start, tab - start));
        if (tab == std::string::npos) return v;
        start = tab + 1;
    }
}

const std::string kHeader =
    "index\tdevice\tDevFamily\tMemSize\tPageSize\tAddrMode24\tAddrBits93\tDevNote\tVDD\t"
    "Endurance\tDensity\tWriteSpeed\tClockSpeed";

TEST(DevicesCommand, ListsTheShippedFile) {
    CliRun r = runCli("devices");
    ASSERT_EQ(r.status, 0) << r.err;
    auto l = lines(r.out);
    // The version line, the header and 16 devices.
    ASSERT_EQ(l.size(), 18u) << r.out;
    EXPECT_EQ(l[0], "Ver 1.00 2026/12/18");
    EXPECT_EQ(l[1], kHeader);
    auto first = columns(l[2]);
    ASSERT_EQ(first.size(), 13u);
    EXPECT_EQ(first[0], "0");
    EXPECT_EQ(first[1], "24C01    (1Kbit)");
    // The range ends before index 7, so it covers the five columns from DevFamily to AddrBits93.
    EXPECT_EQ(std::vector<std::string>(first.begin() + 2, first.begin() + 7),
              (std::vector<std::string>{"2", "7", "8", "1", "0"}));
    EXPECT_EQ(first[7], "I2C・128バイト・8バイトページ");
    EXPECT_EQ(first[8], "1.8～5.5V");
    EXPECT_EQ(first[9], "100万回");
    auto last = columns(l[17]);
    EXPECT_EQ(last[0], "15");
    EXPECT_EQ(last[1], "93C86    (16Kbit)");
    EXPECT_EQ(last[2], "3");
    EXPECT_EQ(last[6], "11");
    // Naming the shipped file must give the same output as naming none, which shows that the
    // default leads to the same data.
    EXPECT_EQ(runCli("devices --ini " ZANTO_SOURCE_DIR "/data/zanto.ini").out, r.out);
}

TEST(DevicesCommand, OwnFileWithShortEntriesAndControlCharacters) {
    // The process id keeps test processes that run at the same time from writing over each other's
    // file.
    const std::string path =
        testing::TempDir() + "zanto-devices-" + std::to_string(::getpid()) + ".ini";
    // The stream is a temporary, destroyed at the end of this statement, so the file is flushed
    // and closed before the program reads it.
    std::ofstream(path, std::ios::binary) << "A 1 2 7\nLongDeviceName (x)\n\"B\x1b[2J\" 1\n";
    CliRun r = runCli("--ini " + path + " devices");
    // Removed before the first assertion, so that a failing check leaves no file behind.
    std::remove(path.c_str());
    ASSERT_EQ(r.status, 0) << r.err;
    // The output starts with an empty line because this file has no version line. Missing values
    // still get their tabs, so each row has 13 columns. The name is padded to nine characters: A
    // gets eight blanks, while the 14 characters of LongDeviceName run straight into (x). The
    // escape byte is printed as U+FFFD, so a device file cannot send control sequences to the
    // terminal.
    EXPECT_EQ(r.out, "\n" + kHeader +
                         "\n"
                         "0\tA        1\t2\t7\t\t\t\t\t\t\t\t\t\n"
                         "1\tLongDeviceName(x)\t\t\t\t\t\t\t\t\t\t\t\n"
                         "2\tB\xEF\xBF\xBD[2J    \t\t\t\t\t\t\t\t\t\t\t\n");
}

// --json: one object whose texts come back exactly, escape sequences included.
TEST(DevicesCommand, JsonCarriesEveryEntryAndField) {
    CliRun r = runCli("--json devices");
    ASSERT_EQ(r.status, 0) << r.err;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(r.out), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << r.out;
    const QJsonObject top = doc.object();
    EXPECT_EQ(top["version"].toString(), QStringLiteral("Ver 1.00 2026/12/18"));
    const QJsonArray devices = top["devices"].toArray();
    ASSERT_EQ(devices.size(), 16);
    const QJsonObject first = devices[0].toObject();
    EXPECT_EQ(first["index"].toInt(), 0);
    // name is the bare device name; device is the padded text of the table. The fields copied from
    // the file are strings even when they hold digits, and only index is a number.
    EXPECT_EQ(first["name"].toString(), QStringLiteral("24C01"));
    EXPECT_EQ(first["device"].toString(), QStringLiteral("24C01    (1Kbit)"));
    EXPECT_EQ(first["DevFamily"].toString(), QStringLiteral("2"));
    EXPECT_EQ(first["MemSize"].toString(), QStringLiteral("7"));
    EXPECT_EQ(first["DevNote"].toString(), QString::fromUtf8("I2C・128バイト・8バイトページ"));
    EXPECT_EQ(first["ClockSpeed"].toString(), QStringLiteral("400kHz"));
    EXPECT_EQ(devices[15].toObject()["AddrBits93"].toString(), QStringLiteral("11"));

    const std::string path =
        testing::TempDir() + "zanto-devices-json-" + std::to_string(::getpid()) + ".ini";
    // The table replaces the escape byte, but JSON has to carry it and the backslash in escaped
    // form, so that a parser gets back the very same name.
    std::ofstream(path, std::ios::binary) << "Q\\\x1b[2J 1 2 7\n";
    r = runCli("devices --json --ini=" + path);
    std::remove(path.c_str());
    ASSERT_EQ(r.status, 0) << r.err;
    const QJsonDocument own = QJsonDocument::fromJson(QByteArray::fromStdString(r.out), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << r.out;
    EXPECT_EQ(own.object()["devices"].toArray()[0].toObject()["name"].toString(),
              QStringLiteral("Q\\\x1b[2J"));
}

TEST(DevicesCommand, UsageErrorsExitWithTwo) {
    struct Case {
        const char* args;
        const char* says;
    } cases[] = {
        {"devices --bogus", "--bogus"},
        {"frobnicate", "frobnicate"},
        {"", "no command"},
        {"devices extra", "extra"},
        {"devices --ini", "--ini"},
        {"devices --ini /nonexistent/zanto.ini", "/nonexistent/zanto.ini"},
    };
    // A usage error leaves stdout empty, so a script reading the output never takes a message for
    // data. A device file that cannot be read counts as a usage error too.
    for (const Case& c : cases) {
        CliRun r = runCli(c.args);
        EXPECT_EQ(r.status, 2) << c.args;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.args << ": " << r.err;
        EXPECT_TRUE(r.out.empty()) << c.args;
    }
}

TEST(DevicesCommand, HelpAndVersion) {
    CliRun help = runCli("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("devices"), std::string::npos);
    CliRun version = runCli("--version");
    EXPECT_EQ(version.status, 0);
    // rfind with position 0 can match only at the very start, so this is a test for the prefix.
    EXPECT_EQ(version.out.rfind("zanto-cli ", 0), 0u) << version.out;
}

}  // namespace
