/*
 * Holds the table that ties each zanto-cli subcommand to its positionals, its help line, the
 * options that matter to it and the function that runs it. commands() builds the table on first
 * use and hands out the same object from then on; findCommand() searches it by name, and its
 * caller reaches the function through the row's run pointer. Positionals and options shared
 * between rows are constants at the top, and chipOptions() joins the option lists for commands
 * that work on a chip.
 */
#include "cli/Commands.h"

namespace zanto::cli {

namespace {

const Positional kOutFile{"OUT.hex", "image file to save (written only when the read succeeded)"};
const Positional kInFile{
    "IN.hex",
    "image file to load (Intel HEX, raw for .bin, S-record for .s19 .s28 .s37 .srec .mot)"};
const Positional kAddress{"ADDR", "address, decimal or 0x-hex"};
const Positional kByteValue{"VAL", "byte value 0..255, decimal or 0x-hex"};
const Positional kImage{
    "IMAGE",
    "image file for every chip (Intel HEX, raw for .bin, S-record for .s19 .s28 .s37 .srec .mot)"};

// chipOptions() copies this list and identify uses it as it stands, so an entry added here reaches
// both. The rows of devices, probe, checksum and diff spell out their own lists and need a
// separate edit.
const std::vector<const char*> kPortOptions = {"--port", "--dtr",   "--rts",
                                               "--json", "--quiet", "--lang"};

// The options of a command that works on the chip of a device entry, and `extra`.
std::vector<const char*> chipOptions(std::initializer_list<const char*> extra) {
    // The shared options come first and `extra` last: chipOptions({"--size"}) gives 2 + 6 + 3 + 1
    // = 12 entries, with --size at the end.
    std::vector<const char*> v = {"--ini", "--device"};
    v.insert(v.end(), kPortOptions.begin(), kPortOptions.end());
    v.push_back("--fast");
    v.push_back("--fast-window");
    v.push_back("--i2c-khz");
    v.insert(v.end(), extra.begin(), extra.end());
    return v;
}

}  // namespace

const std::vector<Command>& commands() {
    // The rows copy kPortOptions, so the first call must come after this file's constants are
    // constructed, as holds for calls made from main() on.
    static const std::vector<Command> list = {
        {"devices",
         {},
         "list the device table of the device definition file",
         {"--ini", "--json"},
         cmdDevices},
        {"identify",
         {},
         "connection check: print the board's identification",
         kPortOptions,
         cmdIdentify},
        {"probe",
         {},
         "tell which device of the device table is in the socket, without writing: its name, "
         "ambiguous: NAME, NAME... or none",
         {"--ini", "--port", "--dtr", "--rts", "--json", "--quiet", "--lang", "--i2c-khz"},
         cmdProbe},
        {"read",
         {kOutFile},
         "Block Read, then save the buffer (Intel HEX; raw for .bin, S-records for .s19 .srec ...)",
         chipOptions({"--size", "--format", "--no-check"}),
         cmdRead},
        {"write",
         {kInFile},
         "load the file into the buffer, then Block Write and verify",
         chipOptions({"--size", "--format", "--no-verify", "--force", "--no-check"}),
         cmdWrite},
        {"verify",
         {kInFile},
         "read the chip back and compare with IN.hex; prints each difference",
         chipOptions({"--size", "--format"}),
         cmdVerify},
        {"erase",
         {},
         "fill the access range with 0xFF, then verify (no question asked)",
         chipOptions({"--size", "--no-check"}),
         cmdErase},
        {"blank-check",
         {},
         "read the access range and tell whether every byte is 0xFF",
         chipOptions({"--size"}),
         cmdBlankCheck},
        {"read-byte",
         {kAddress},
         "Byte Read; prints the byte as 0xNN",
         chipOptions({}),
         cmdReadByte},
        {"write-byte",
         {kAddress, kByteValue},
         "Byte Write of VAL at ADDR",
         chipOptions({"--no-check"}),
         cmdWriteByte},
        {"checksum",
         {kInFile},
         "load IN.hex into a buffer of the device's size, print its checksum",
         {"--ini", "--device", "--format", "--json", "--quiet", "--lang"},
         cmdChecksum},
        {"diff",
         {{"A", "first image file"}, {"B", "second image file"}},
         "compare two image files; prints each differing range as 0xFIRST-0xLAST COUNT (exit 0 "
         "equal, 1 different, 2 not comparable)",
         {"--ini", "--device", "--format", "--json", "--lang"},
         cmdDiff},
        {"program",
         {kImage},
         "production run: write, verify and number chip after chip, a log line each",
         chipOptions({"--size", "--format", "--force", "--no-check", "--blank-check", "--serial",
                      "--serial-start", "--serial-step", "--log", "--count"}),
         cmdProgram},
    };
    return list;
}

const Command* findCommand(const std::string& name) {
    // The match is exact and case-sensitive: "read" finds its row, "Read" finds none. The pointer
    // returned stays valid because the static table does not change once it is built.
    for (const Command& c : commands())
        if (name == c.name) return &c;
    return nullptr;
}

}  // namespace zanto::cli
