// zanto-cli read, write, read-byte, write-byte: the main window's four chip commands.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/DeviceFile.h"
#include "buffer/DeviceState.h"
#include "cli/CliOptions.h"
#include "cli/DeviceLookup.h"
#include "cli/PortSetup.h"
#include "cli/TerminalHost.h"
#include "commands/ChipCommands.h"
#include "hexfile/IntelHex.h"
#include "i2c/Access24.h"
#include "link/Clock.h"
#include "link/Link.h"

namespace zanto::cli {

namespace {

// Everything one chip command needs, built in the order the parts depend on each other.
struct ChipSession {
    explicit ChipSession(const CliOptions& opts) : table(loadDeviceTable(opts)), setup(opts) {
        setupDevice(opts, table, state);
        ChipAccess* family = state.DevFamily == 2 ? &i2c : nullptr;
        if (family == nullptr)
            throw UsageError{"--device " + opts.device + ": no chip access for its family (" +
                             std::to_string(state.DevFamily) + ")"};
    }

    int finish() {
        host.finish();
        if (link.ErrFlag != 0 && !setup.port().isOpen() && !setup.port().errorText().empty())
            std::fprintf(stderr, "zanto-cli: %s\n", setup.port().errorText().c_str());
        return link.ErrFlag == 0 ? 0 : 1;
    }

    DeviceTable table;
    DeviceState state;
    PortSetup setup;
    TerminalHost host{state, setup.settings()};
    SteadyClock clock;
    Link link{setup.port(), clock, host};
    Access24 i2c{link, state, host, setup.settings()};
    ChipCommands commands{link, state, host, &i2c, nullptr};
};

long parseNumber(const std::string& text, const char* what) {
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(text.c_str(), &end, 0);
    if (text.empty() || *end != '\0' || errno != 0 || v < 0)
        throw UsageError{std::string(what) + " must be a number (decimal or 0x-hex): " + text};
    return v;
}

// ADDR of read-byte / write-byte, checked against the device's buffer; sets the grid cell.
int cellFor(ChipSession& s, const std::string& text) {
    long address = parseNumber(text, "ADDR");
    if (address >= static_cast<long>(s.state.DataBuf.size()))
        throw UsageError{"ADDR " + text + " is outside the device (" +
                         std::to_string(s.state.DataBuf.size()) + " bytes)"};
    s.host.setGridCell(static_cast<int>(address / 16 + 1), static_cast<int>(address % 16 + 1));
    return static_cast<int>(address);
}

void needArgs(const CliOptions& opts, std::size_t n, const char* usage) {
    if (opts.args.size() != n) throw UsageError{std::string("usage: zanto-cli ") + usage};
}

}  // namespace

int cmdRead(const CliOptions& opts) {
    needArgs(opts, 1, "--device NAME read OUT.hex");
    ChipSession s(opts);
    s.commands.blockRead();
    if (s.finish() != 0) return 1;  // a failed read writes no file
    HexSaveResult saved = SaveHexFile(opts.args[0], s.state);
    std::fprintf(stderr, "%s\n", saved.message.c_str());
    if (!saved.saved) {
        if (!saved.osError.empty()) std::fprintf(stderr, "zanto-cli: %s\n", saved.osError.c_str());
        return 1;
    }
    std::printf("%s\n", s.state.CheckSumText().c_str());
    return 0;
}

int cmdWrite(const CliOptions& opts) {
    needArgs(opts, 1, "--device NAME write IN.hex");
    ChipSession s(opts);
    HexLoadResult loaded = LoadHexFile(opts.args[0], s.state);
    std::fprintf(stderr, "%s\n", loaded.message.c_str());
    if (!loaded.loaded) {
        if (!loaded.osError.empty())
            std::fprintf(stderr, "zanto-cli: %s\n", loaded.osError.c_str());
        return 1;  // nothing is sent to the chip
    }
    if (loaded.bytesBeyond != 0)
        std::fprintf(stderr, "zanto-cli: %zu bytes lie beyond the device and were skipped\n",
                     loaded.bytesBeyond);
    if (loaded.badLines != 0)
        std::fprintf(stderr, "zanto-cli: %zu malformed records, the first in line %zu\n",
                     loaded.badLines, loaded.firstBadLine);
    s.commands.blockWrite();
    int status = s.finish();
    if (status == 0) std::printf("%s\n", s.state.CheckSumText().c_str());
    return status;
}

int cmdReadByte(const CliOptions& opts) {
    needArgs(opts, 1, "--device NAME read-byte ADDR");
    ChipSession s(opts);
    int address = cellFor(s, opts.args[0]);
    s.commands.byteRead();
    if (s.finish() != 0) return 1;
    std::printf("0x%02X\n", s.state.DataBuf[static_cast<std::size_t>(address)]);
    return 0;
}

int cmdWriteByte(const CliOptions& opts) {
    needArgs(opts, 2, "--device NAME write-byte ADDR VAL");
    ChipSession s(opts);
    int address = cellFor(s, opts.args[0]);
    long value = parseNumber(opts.args[1], "VAL");
    if (value > 0xFF) throw UsageError{"VAL must be 0..255: " + opts.args[1]};
    s.state.DataBuf[static_cast<std::size_t>(address)] = static_cast<std::uint8_t>(value);
    s.commands.byteWrite();
    return s.finish();
}

}  // namespace zanto::cli
