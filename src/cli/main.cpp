// zanto-cli: the main window's operations from a shell.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "app/DataFolder.h"
#include "cli/CliOptions.h"

namespace zanto::cli {

std::string iniPathFor(const CliOptions& opts) {
    if (!opts.iniPath.empty()) return opts.iniPath;
    return DataFilePath(opts.programDir, "zanto.ini");
}

namespace {

const char* kUsage =
    "usage: zanto-cli [options] COMMAND [ARGS]\n"
    "\n"
    "commands:\n"
    "  devices                       list the device table of the device definition file\n"
    "  identify                      connection check: print the board's identification\n"
    "  read OUT.hex                  Block Read, then save the buffer as Intel HEX\n"
    "  write IN.hex                  load Intel HEX into the buffer, then Block Write\n"
    "  read-byte ADDR                Byte Read; prints the byte as 0xNN\n"
    "  write-byte ADDR VAL           Byte Write of VAL at ADDR\n"
    "  checksum IN.hex               load into a device-sized buffer, print result and checksum\n"
    "\n"
    "options:\n"
    "  --ini FILE        device definition file (default: zanto.ini beside the program)\n"
    "  --device NAME     device name (field 0 of an entry) or its index\n"
    "  --port N|PATH     COM port number or device path (default 1)\n"
    "  --dtr, --no-dtr   DTR line level (default off)\n"
    "  --rts, --no-rts   RTS line level (default on)\n"
    "  --size BYTES      block access size, a power of two 16..131072 (default: whole chip)\n"
    "  --help, --version\n"
    "\n"
    "ADDR and VAL take decimal or 0x-hex. Exit status: 0 success, 1 failure, 2 usage error.\n";

std::string programDirOf(const char* argv0) {
    std::error_code ec;
    auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) self = std::filesystem::absolute(argv0, ec);
    return self.parent_path().string();
}

long parseSize(const std::string& text) {
    char* end = nullptr;
    long v = std::strtol(text.c_str(), &end, 0);
    if (text.empty() || *end != '\0' || v < 16 || v > 131072 || (v & (v - 1)) != 0)
        throw UsageError{"--size takes a power of two from 16 to 131072: " + text};
    return v;
}

}  // namespace

int run(int argc, char** argv) {
    CliOptions opts;
    opts.programDir = programDirOf(argv[0]);
    std::string command;
    auto value = [&](int& i, const std::string& name) -> std::string {
        if (i + 1 >= argc) throw UsageError{name + " needs a value"};
        return argv[++i];
    };
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (a == "--version") {
            std::puts("zanto-cli 1.2.10");
            return 0;
        } else if (a == "--ini") {
            opts.iniPath = value(i, a);
        } else if (a == "--device") {
            opts.device = value(i, a);
        } else if (a == "--port") {
            opts.port = value(i, a);
        } else if (a == "--size") {
            opts.sizeBytes = parseSize(value(i, a));
        } else if (a == "--dtr") {
            opts.dtr = true;
        } else if (a == "--no-dtr") {
            opts.dtr = false;
        } else if (a == "--rts") {
            opts.rts = true;
        } else if (a == "--no-rts") {
            opts.rts = false;
        } else if (a.size() > 1 && a[0] == '-') {
            throw UsageError{"unknown option: " + a};
        } else if (command.empty()) {
            command = a;
        } else {
            opts.args.push_back(a);
        }
    }
    static const std::map<std::string, std::function<int(const CliOptions&)>> commands = {
        {"devices", cmdDevices},      {"identify", cmdIdentify},
        {"checksum", cmdChecksum},    {"read", cmdRead},
        {"write", cmdWrite},          {"read-byte", cmdReadByte},
        {"write-byte", cmdWriteByte},
    };
    if (command.empty()) throw UsageError{"no command given"};
    auto it = commands.find(command);
    if (it == commands.end()) throw UsageError{"unknown command: " + command};
    return it->second(opts);
}

}  // namespace zanto::cli

int main(int argc, char** argv) {
    try {
        return zanto::cli::run(argc, argv);
    } catch (const zanto::cli::UsageError& e) {
        std::fprintf(stderr, "zanto-cli: %s\n(see zanto-cli --help)\n", e.message.c_str());
        return 2;
    }
}
