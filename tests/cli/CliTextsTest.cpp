// What zanto-cli tells a user, in both languages: files and ports named as given, a reason
// given once, identify on one line, verify's columns named, and a damaged image refused.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "support/BoardSimProcess.h"
#include "support/CliRun.h"
#include "support/Files.h"
#include "support/Images.h"

namespace zanto::test {
namespace {

namespace fs = std::filesystem;

// The system's reasons ("No such file or directory") follow the locale the program runs in, so
// only their place is checked: the text after `lead` up to the end of its line.
std::string reasonAfter(const std::string& text, const std::string& lead) {
    const std::size_t at = text.find(lead);
    if (at == std::string::npos) return {};
    const std::size_t from = at + lead.size();
    return text.substr(from, text.find('\n', from) - from);
}

std::size_t countOf(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// One language of the run: the option that chooses it and the core texts as shown in it.
struct Language {
    const char* option;
    const char* openFailed;
    const char* notConnected;  // after the port
    const char* saveFailed;    // before the path
    const char* damaged;       // the loader's report of one bad line, line 2
};
const Language kLanguages[] = {
    {"--lang ja", "ファイルをオープンできませんでした。", " : ライター未接続",
     "ファイルを保存できませんでした: ", "誤りのある行が 1 行あります (最初は 2 行目)。"},
    {"--lang en", "The file could not be opened.", " : programmer not connected",
     "The file could not be saved: ", "a checksum or format error (the first is line 2)."},
};

class CliTexts : public CliBoardTest {
protected:
    CliTexts() : CliBoardTest("zanto-cli-texts") {}
    std::string path(const std::string& name) const { return "'" + (dir / name).string() + "'"; }
};

TEST_F(CliTexts, AFileThatCannotBeOpenedIsNamed) {
    for (const Language& l : kLanguages) {
        SCOPED_TRACE(l.option);
        for (const char* command : {"write", "verify", "checksum"}) {
            const CliRun r =
                cli(std::string(l.option) + " --device 24C02 " + command + " " + path("gone.hex"));
            EXPECT_EQ(r.status, 1) << command;
            EXPECT_NE(r.err.find(l.openFailed), std::string::npos) << command << ": " << r.err;
            if (std::string(command) == "checksum") continue;  // the checksum's own texts
            EXPECT_FALSE(
                reasonAfter(r.err, "zanto-cli: " + (dir / "gone.hex").string() + ": ").empty())
                << command << ": " << r.err;
        }
    }
}

TEST_F(CliTexts, APortGivenAsAPathIsNamedSo) {
    const std::string port = (dir / "no-such-tty").string();
    for (const Language& l : kLanguages) {
        SCOPED_TRACE(l.option);
        // identify shows the connection state; a chip command only why it failed.
        const CliRun id = cli(std::string(l.option) + " --port " + port + " identify");
        EXPECT_EQ(id.status, 1);
        EXPECT_NE(id.err.find(port + l.notConnected), std::string::npos) << id.err;
        const CliRun chip =
            cli(std::string(l.option) + " --port " + port + " --device 24C02 read-byte 0");
        EXPECT_EQ(chip.status, 1);
        EXPECT_FALSE(reasonAfter(chip.err, "zanto-cli: " + port + ": ").empty()) << chip.err;
        for (const CliRun* r : {&id, &chip})
            EXPECT_EQ(r->err.find("COM1"), std::string::npos) << r->err;
    }
    // A number stays the COM port it stands for.
    const CliRun r = cli("--port 4 identify");
    EXPECT_NE(r.err.find("COM4 : ライター未接続"), std::string::npos) << r.err;
}

TEST_F(CliTexts, AReadSavedIntoAMissingFolderSaysWhyOnce) {
    BoardSimProcess board({"--chip", "24C02", "--com", "1"}, dir);
    ASSERT_TRUE(board.ok());
    for (const Language& l : kLanguages) {
        SCOPED_TRACE(l.option);
        for (const char* quiet : {"", " --quiet"}) {
            const CliRun r = cli(std::string(l.option) + quiet + " --port 1 --device 24C02 read " +
                                 path("missing/dump.hex"));
            EXPECT_EQ(r.status, 1);
            // "... dump.hex (REASON)", and REASON nowhere else.
            std::string reason =
                reasonAfter(r.err, l.saveFailed + (dir / "missing/dump.hex").string() + " (");
            ASSERT_GT(reason.size(), 1u) << r.err;
            reason.pop_back();  // the closing parenthesis
            EXPECT_EQ(countOf(r.err, reason), 1u) << r.err;
        }
    }
}

TEST_F(CliTexts, IdentifyPrintsOneLineAndJsonTheVersion) {
    for (const char* fw : {"5.00", "4.10"}) {
        SCOPED_TRACE(fw);
        BoardSimProcess board({"--chip", "24C02", "--com", "1", "--fw", fw}, dir);
        ASSERT_TRUE(board.ok());
        for (const Language& l : kLanguages) {
            const CliRun r = cli(std::string(l.option) + " --port 1 identify");
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(r.out, std::string("MOXTEL Ver ") + fw + "\n") << l.option;
        }
        const CliRun j = cli("--port 1 --json identify");
        const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(j.out)).object();
        EXPECT_EQ(o["ident"].toString().toStdString(), std::string("MOXTEL Ver ") + fw);
        EXPECT_DOUBLE_EQ(o["version"].toDouble(), std::stod(fw)) << j.out;
    }
}

TEST_F(CliTexts, HelpLinesAreWhole) {
    const CliRun r = cli("--help");
    EXPECT_NE(r.out.find("print this help (COMMAND --help: that command's options)\n"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.find("the command's\n"), std::string::npos) << r.out;
}

// The differences come under a line that names the columns, the same in either language (the
// results on stdout are for scripts); no differences, no lines at all.
TEST_F(CliTexts, VerifyNamesItsColumns) {
    std::vector<std::uint8_t> chip(256, 0xFF);
    chip[0x10] = 0x5A;
    writeFile(dir / "chip.bin", std::string(chip.begin(), chip.end()));
    writeFile(dir / "same.hex", hexImage(chip));
    chip[0x10] = 0x00;
    writeFile(dir / "file.hex", hexImage(chip));
    BoardSimProcess board({"--chip", "24C02", "--com", "1", "--image", (dir / "chip.bin").string()},
                          dir);
    ASSERT_TRUE(board.ok());
    for (const Language& l : kLanguages) {
        SCOPED_TRACE(l.option);
        const CliRun r =
            cli(std::string(l.option) + " --port 1 --device 24C02 verify " + path("file.hex"));
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_EQ(r.out, "ADDRESS FILE CHIP\n0x00010 00 5A\n");
        const CliRun same =
            cli(std::string(l.option) + " --port 1 --device 24C02 verify " + path("same.hex"));
        EXPECT_EQ(same.status, 0) << same.err;
        EXPECT_EQ(same.out, "");
    }
}

// A damaged image (bad digits, a wrong record checksum, in Intel HEX or S-records) is not
// written unless --force says so: exit 1, the loader's report, and the chip untouched.
TEST_F(CliTexts, WriteRefusesADamagedImageUnlessForced) {
    const std::string good = rec(0, 0x00, {1, 2, 3, 4});
    std::string badSum = rec(0, 0x10, {5, 6, 7, 8});
    badSum.back() = badSum.back() == '0' ? '1' : '0';
    std::string badDigit = rec(0, 0x10, {5, 6, 7, 8});
    badDigit[10] = 'G';
    std::string srecBadSum = srec('1', 0x10, {5, 6, 7, 8});
    srecBadSum.back() = srecBadSum.back() == '0' ? '1' : '0';
    struct Case {
        const char* file;
        std::string text;
    };
    const Case cases[] = {
        {"sum.hex", good + "\r\n" + badSum + "\r\n:00000001FF\r\n"},
        {"digit.hex", good + "\r\n" + badDigit + "\r\n:00000001FF\r\n"},
        {"sum.s19",
         srec('1', 0x00, {1, 2, 3, 4}) + "\r\n" + srecBadSum + "\r\n" + srec('9', 0, {}) + "\r\n"},
    };
    const std::vector<std::uint8_t> blank(256, 0xFF);
    writeFile(dir / "blank.hex", hexImage(blank));
    BoardSimProcess board({"--chip", "24C02", "--com", "1"}, dir);
    ASSERT_TRUE(board.ok());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        writeFile(dir / c.file, c.text);
        for (const Language& l : kLanguages) {
            SCOPED_TRACE(l.option);
            for (const char* quiet : {"", " --quiet"}) {
                const CliRun r = cli(std::string(l.option) + quiet + " --port 1 --device 24C02 " +
                                     "write " + path(c.file));
                EXPECT_EQ(r.status, 1) << r.err;
                EXPECT_EQ(r.out, "");
                EXPECT_NE(r.err.find(l.damaged), std::string::npos) << r.err;
                EXPECT_NE(r.err.find("nothing was written (--force writes it as loaded)"),
                          std::string::npos)
                    << r.err;
            }
        }
        // Nothing reached the chip: it is still blank.
        const CliRun still = cli("--quiet --port 1 --device 24C02 verify " + path("blank.hex"));
        EXPECT_EQ(still.status, 0) << still.out << still.err;

        const CliRun forced = cli("--quiet --force --port 1 --device 24C02 write " + path(c.file));
        EXPECT_EQ(forced.status, 0) << forced.err;
        EXPECT_NE(forced.err.find("malformed records"), std::string::npos) << forced.err;
        const CliRun after = cli("--quiet --port 1 --device 24C02 verify " + path("blank.hex"));
        EXPECT_EQ(after.status, 1) << "the forced write did not reach the chip";
        ASSERT_EQ(cli("--quiet --port 1 --device 24C02 erase").status, 0);
    }
    // A whole image is written as before, without --force.
    writeFile(dir / "whole.hex", good + "\r\n:00000001FF\r\n");
    EXPECT_EQ(cli("--quiet --port 1 --device 24C02 write " + path("whole.hex")).status, 0);
}

}  // namespace
}  // namespace zanto::test
