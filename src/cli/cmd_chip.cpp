// zanto-cli read, write, verify, erase, blank-check, read-byte, write-byte: the main window's
// chip commands, on one port or on several at once.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/DeviceFile.h"
#include "buffer/DeviceState.h"
#include "cli/ChipStack.h"
#include "cli/CliOptions.h"
#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "cli/DeviceLookup.h"
#include "cli/FileFormat.h"
#include "cli/ImageInput.h"
#include "cli/Interrupt.h"
#include "cli/PortSetup.h"
#include "cli/Runner.h"
#include "cli/TerminalHost.h"
#include "commands/ChipCommands.h"
#include "hexfile/BinImage.h"
#include "i18n/Language.h"
#include "i2c/Access24.h"
#include "link/Clock.h"
#include "link/Link.h"
#include "microwire/Access93.h"
#include "transfer/TransferRules.h"

namespace zanto::cli {

namespace {

// The columns of verify's differences: the byte of the file (the buffer it was loaded into),
// then the chip's.
const char* const kMismatchHeader = "ADDRESS FILE CHIP";

// What every port of a run shares, settled before any port is opened so that a usage error
// stops the run before it starts: the device and the buffer to begin with.
struct Prepared {
    explicit Prepared(const CliOptions& opts) {
        const DeviceTable table = loadDeviceTable(opts);
        const int index = setupDevice(opts, table, state);
        device = table.DevTable[static_cast<std::size_t>(index)].Name;
        if (state.DevFamily != kFamily24Cxx && state.DevFamily != kFamily93Cxx)
            throw UsageError{"--device " + opts.device + ": no chip access for its family (" +
                             std::to_string(state.DevFamily) + ")"};
    }

    DeviceState state;
    std::string device;
};

// Everything one chip command on one port needs, and its result.
struct ChipSession : ChipStack {
    ChipSession(const CliOptions& opts, const PortContext& ctx, const Prepared& prepared,
                PortResult& result)
        : ChipStack(opts, ctx, prepared.state), r(result) {
        r.device = prepared.device;
    }

    // The command's exit status (130 when a signal stopped it); a failure shows what a quiet
    // run kept back.
    int finish() {
        host.finish();
        int status = link.ErrFlag == 0 ? 0 : 1;
        // A transfer the signal stopped ends as stopped; one that had completed (its verify
        // too) before the signal came stands.
        if (commands.cancelled() || (status != 0 && interruptRequested()))
            status = 130;
        else if (status != 0 && commands.writeProtected())
            status = 3;
        if (status != 0) {
            host.showHeldLines();
            if (!setup.port().isOpen() && !setup.port().errorText().empty())
                host.error("zanto-cli: " + setup.port().errorText());
        }
        r.status = status;
        return status;
    }

    // The block commands' figures: the access range and the buffer's checksum.
    void blockFigures(bool checksum = true) {
        r.bytes = std::int64_t{1} << std::min(state.AccessSize, state.MemSize);
        if (checksum) r.checksum = state.CheckSumDigits();
    }

    // The differences the last verify found, a line each: "0x00012 5A FF" (address, buffer,
    // chip), in address order, under a line that names the columns.
    void mismatchLines() {
        r.mismatches = static_cast<std::int64_t>(state.VerifyMismatches.size());
        if (!state.VerifyMismatches.empty()) r.lines.emplace_back(kMismatchHeader);
        for (const DeviceState::VerifyMismatch& m : state.VerifyMismatches) {
            char text[32];
            std::snprintf(text, sizeof text, "0x%05X %02X %02X", static_cast<unsigned>(m.address),
                          m.buffer, m.chip);
            r.lines.emplace_back(text);
        }
    }

    PortResult& r;
};

long parseNumber(const std::string& text, const char* what) {
    long v = 0;
    if (!parseDecimalOrHex(text, v))
        throw UsageError{std::string(what) + " must be a number (decimal or 0x-hex): " + text};
    return v;
}

// ADDR of read-byte / write-byte, checked against the device's buffer.
int addressFor(const DeviceState& state, const std::string& text) {
    long address = parseNumber(text, "ADDR");
    if (address >= static_cast<long>(state.DataBuf.size()))
        throw UsageError{"ADDR " + text + " is outside the device (" +
                         std::to_string(state.DataBuf.size()) + " bytes)"};
    return static_cast<int>(address);
}

void selectCell(ChipSession& s, int address) {
    const GridCell cell = AddressCell(address);
    s.host.setGridCell(cell.row, cell.col);
}

void needArgs(const CliOptions& opts, std::size_t n, const char* usage) {
    if (opts.args.size() != n) throw UsageError{std::string("usage: zanto-cli ") + usage};
}

// The file a port's read saves to: OUT as given, with "{port}" replaced by the port (a path's
// slashes made underscores) so that several boards read into files of their own.
std::string outputFor(const std::string& pattern, const std::string& port) {
    std::string name = port;
    for (char& c : name)
        if (c == '/') c = '_';
    std::string out = pattern;
    for (std::size_t at; (at = out.find("{port}")) != std::string::npos;)
        out.replace(at, 6, name);
    return out;
}

// What each command does on one port.

void readOnPort(const CliOptions& o, const PortContext& ctx, const Prepared& prepared,
                PortResult& r) {
    ChipSession s(o, ctx, prepared, r);
    s.commands.blockRead();
    if (s.finish() != 0) return;  // a failed or stopped read writes no file
    s.blockFigures();
    const std::string file = outputFor(o.args[0], o.port);
    r.extra.add("file", file);
    ImageSaveResult saved = SaveImageFile(file, s.state, formatFor(o, file));
    if (!saved.saved) {
        s.host.error(saved.message);
        const std::string reason = FileReasonLine(saved.message, file, saved.osError);
        if (!reason.empty()) s.host.error(reason);
        r.status = 1;
        return;
    }
    s.host.status(saved.message);
    r.lines.push_back("CheckSum:" + r.checksum);
}

void writeOnPort(const CliOptions& o, const PortContext& ctx, const Prepared& prepared,
                 PortResult& r) {
    ChipSession s(o, ctx, prepared, r);
    r.extra.add("file", o.args[0]).add("verified", o.verify);
    s.commands.setVerifyAfterWrite(o.verify);
    s.commands.blockWrite();
    const int status = s.finish();
    s.blockFigures(status == 0);
    if (o.verify && status != 130) s.mismatchLines();
    if (status == 0) r.lines.push_back("CheckSum:" + r.checksum);
}

void verifyOnPort(const CliOptions& o, const PortContext& ctx, const Prepared& prepared,
                  PortResult& r) {
    ChipSession s(o, ctx, prepared, r);
    r.extra.add("file", o.args[0]);
    s.commands.verify();
    const int status = s.finish();
    s.blockFigures();
    if (status != 130) s.mismatchLines();
}

void eraseOnPort(const CliOptions& o, const PortContext& ctx, const Prepared& prepared,
                 PortResult& r) {
    ChipSession s(o, ctx, prepared, r);
    s.commands.erase();
    s.finish();
    s.blockFigures(false);
}

void blankCheckOnPort(const CliOptions& o, const PortContext& ctx, const Prepared& prepared,
                      PortResult& r) {
    ChipSession s(o, ctx, prepared, r);
    s.commands.blankCheck();
    s.finish();
    s.blockFigures(false);
}

void byteText(PortResult& r, int address, int value) {
    r.lines.push_back(HexByteText(static_cast<std::uint8_t>(value)));
    r.extra.add("address", std::int64_t{address}).add("value", std::int64_t{value});
}

void readByteOnPort(const CliOptions& o, const PortContext& ctx, const Prepared& prepared,
                    int address, PortResult& r) {
    ChipSession s(o, ctx, prepared, r);
    selectCell(s, address);
    s.commands.byteRead();
    if (s.finish() != 0) return;
    byteText(r, address, s.state.DataBuf[static_cast<std::size_t>(address)]);
}

void writeByteOnPort(const CliOptions& o, const PortContext& ctx, const Prepared& prepared,
                     int address, PortResult& r) {
    ChipSession s(o, ctx, prepared, r);
    selectCell(s, address);
    s.commands.byteWrite();
    s.finish();
    r.extra.add("address", std::int64_t{address})
        .add("value", std::int64_t{prepared.state.DataBuf[static_cast<std::size_t>(address)]});
}

using OnPort = void (*)(const CliOptions&, const PortContext&, const Prepared&, PortResult&);

int onEveryPort(const CliOptions& opts, const char* command, const Prepared& prepared,
                OnPort body) {
    return runOnPorts(opts, command,
                      [&](const CliOptions& o, const PortContext& ctx, PortResult& r) {
                          body(o, ctx, prepared, r);
                      });
}

}  // namespace

int cmdRead(const CliOptions& opts) {
    needArgs(opts, 1, "--device NAME read OUT.hex");
    if (opts.ports.size() > 1 && opts.args[0].find("{port}") == std::string::npos)
        throw UsageError{"reading several ports needs {port} in the file name: " + opts.args[0]};
    return onEveryPort(opts, "read", Prepared(opts), readOnPort);
}

int cmdWrite(const CliOptions& opts) {
    needArgs(opts, 1, "--device NAME write IN.hex");
    Prepared prepared(opts);
    if (!LoadInputImage(opts, opts.args[0], prepared.state, true)) return 1;
    return onEveryPort(opts, "write", prepared, writeOnPort);
}

int cmdVerify(const CliOptions& opts) {
    needArgs(opts, 1, "--device NAME verify IN.hex");
    Prepared prepared(opts);
    if (!LoadInputImage(opts, opts.args[0], prepared.state, false)) return 1;
    return onEveryPort(opts, "verify", prepared, verifyOnPort);
}

int cmdErase(const CliOptions& opts) {
    needArgs(opts, 0, "--device NAME erase");
    return onEveryPort(opts, "erase", Prepared(opts), eraseOnPort);
}

int cmdBlankCheck(const CliOptions& opts) {
    needArgs(opts, 0, "--device NAME blank-check");
    return onEveryPort(opts, "blank-check", Prepared(opts), blankCheckOnPort);
}

int cmdReadByte(const CliOptions& opts) {
    needArgs(opts, 1, "--device NAME read-byte ADDR");
    const Prepared prepared(opts);
    const int address = addressFor(prepared.state, opts.args[0]);
    return runOnPorts(opts, "read-byte",
                      [&](const CliOptions& o, const PortContext& ctx, PortResult& r) {
                          readByteOnPort(o, ctx, prepared, address, r);
                      });
}

int cmdWriteByte(const CliOptions& opts) {
    needArgs(opts, 2, "--device NAME write-byte ADDR VAL");
    Prepared prepared(opts);
    const int address = addressFor(prepared.state, opts.args[0]);
    long value = parseNumber(opts.args[1], "VAL");
    if (value > 0xFF) throw UsageError{"VAL must be 0..255: " + opts.args[1]};
    prepared.state.DataBuf[static_cast<std::size_t>(address)] = static_cast<std::uint8_t>(value);
    return runOnPorts(opts, "write-byte",
                      [&](const CliOptions& o, const PortContext& ctx, PortResult& r) {
                          writeByteOnPort(o, ctx, prepared, address, r);
                      });
}

}  // namespace zanto::cli
