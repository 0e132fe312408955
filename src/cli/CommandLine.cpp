/*
 * Turns the program's arguments into a CommandLine: text ready to print for help or version, else
 * the command's name with its CliOptions filled in. parseCommandLine declares the shared options
 * on a CLI11 app, adds one subcommand for each entry of commands(), parses, and then applies the
 * checks made here, such as those of parseSize and checkPorts. CLI11's parse errors are rethrown
 * as UsageError, with the command's name once one was recognised. The remaining helpers shape the
 * help text. Nothing is printed or run here.
 */
#include "cli/CommandLine.h"

#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <set>

#include "cli/Commands.h"
#include "cli/PortSetup.h"
#include "i18n/Language.h"
#include "serial/ComPortPath.h"

namespace zanto::cli {

namespace {

// Two of the paths are asked for at run time, so the text is built on each call. A paragraph is
// one long line here, because folded() does the line breaking.
std::string footerText() {
    return "COM port N is the device path set for the key COMN in section [Ports] of the "
           "window's settings file (" +
           windowSettingsFile() + "), else the link COMN in " + comLinkDir() +
           " (zanto-board-sim makes it for its COM number), else /dev/ttyUSB(N-1). A PATH (text "
           "with a "
           "\"/\") is used as it is.\n\n"
           "Several ports (--port 1,2,3 or --port repeated) run the command on every board at "
           "once, each on its own, and end with one line per port: PORT ok|failed|stopped "
           "CheckSum:XXXX (or - without one) SECONDSs. With read, {port} in OUT.hex gives each "
           "port its own file.\n\n"
           "ADDR and VAL take decimal or 0x-hex. Exit status: 0 success, 1 failure, 2 usage "
           "error, 3 the chip is write-protected (write, erase), 130 stopped by SIGINT or SIGTERM.";
}

// Paragraphs folded at blanks to lines of at most `width` characters (counted in bytes, which
// the ASCII help text is).
std::string folded(const std::string& text, std::size_t width = 96) {
    std::string out;
    std::size_t lineStart = 0;
    std::size_t lastBlank = std::string::npos;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '\n') {
            out += c;
            lineStart = out.size();
            lastBlank = std::string::npos;
            continue;
        }
        // The index of this blank in out, taken before the blank is appended, so that it can be
        // overwritten with a line end later.
        if (c == ' ') lastBlank = out.size();
        out += c;
        // Turning a blank into '\n' keeps the length, so indexes into out stay valid. What follows
        // the blank becomes the new line and holds no blank yet, hence the reset. A word longer
        // than width stays whole, and its line is broken at the next blank after it.
        if (out.size() - lineStart > width && lastBlank != std::string::npos) {
            out[lastBlank] = '\n';
            lineStart = lastBlank + 1;
            lastBlank = std::string::npos;
        }
    }
    return out;
}

// CLI11's layout, with a negatable flag shown as "--dtr, --no-dtr" rather than with the value
// its negation stores.
class HelpFormatter final : public CLI::Formatter {
public:
    // CLI11 gives a name such as "--dtr,--no-dtr{false}". The first loop drops the seven
    // characters of "{false}", the second puts a blank after each comma before a long name.
    // Stepping by 2 goes past the comma and the new blank. "-q,--quiet" becomes "-q, --quiet" the
    // same way.
    std::string make_option_name(const CLI::Option* opt, bool positional) const override {
        std::string name = CLI::Formatter::make_option_name(opt, positional);
        for (std::size_t at; (at = name.find("{false}")) != std::string::npos;)
            name.erase(at, 7);
        for (std::size_t at = 0; (at = name.find(",--", at)) != std::string::npos; at += 2)
            name.insert(at + 1, 1, ' ');
        return name;
    }
};

long parseSize(const std::string& text) {
    long v = 0;
    // A power of two has a single bit set, so v & (v - 1) clears it to 0: 4096 & 4095 is 0 and
    // passes, while 48 & 47 is 32 and is refused. The range test comes first and keeps out 0,
    // which would pass the bit test.
    if (!parseDecimalOrHex(text, v) || v < 16 || v > 131072 || (v & (v - 1)) != 0)
        throw UsageError{"--size takes a power of two from 16 to 131072: " + text};
    return v;
}

// "--port 1,2 --port /dev/x": every port once, in the order given.
std::vector<std::string> checkPorts(const std::vector<std::string>& given) {
    // Duplicates are found by what parsePortOption makes of the text: a number n gives the key
    // "COMn", a path is its own key. The list returned keeps the text as the user gave it.
    std::vector<std::string> ports;
    std::set<std::string> seen;
    for (const std::string& p : given) {
        std::string path;
        const int n = parsePortOption(p, path);
        const std::string key = path.empty() ? "COM" + std::to_string(n) : path;
        if (!seen.insert(key).second) throw UsageError{"--port names " + p + " twice"};
        ports.push_back(p);
    }
    return ports;
}

}  // namespace

// Takes the whole text or nothing. Signs, blanks and a bare "0x" are refused by the digit check,
// before strtol could skip or accept them. The base is explicit, so "010" is ten and not octal
// eight. On false the caller must not use value: an overflow has already stored strtol's limit in
// it.
bool parseDecimalOrHex(const std::string& text, long& value) {
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const std::string digits = hex ? text.substr(2) : text;
    if (digits.empty() || digits.find_first_not_of(hex ? "0123456789abcdefABCDEF" : "0123456789") !=
                              std::string::npos)
        return false;
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an older error would
    // otherwise refuse a good number.
    errno = 0;
    value = std::strtol(digits.c_str(), &end, hex ? 16 : 10);
    return errno == 0 && *end == '\0';
}

std::string versionText() {
    return std::string("zanto-cli ") + ZANTO_VERSION;
}

// args must start with the program's name, as argv does, because CLI11 skips the first element.
CommandLine parseCommandLine(const std::vector<std::string>& args) {
    CommandLine result;
    CliOptions& o = result.opts;

    CLI::App app{
        "zanto-cli: the main window's chip operations from a shell.\nResults go to "
        "stdout; status texts and progress to stderr.",
        "zanto-cli"};
    app.set_help_flag("-h,--help", "print this help (COMMAND --help: that command's options)");
    app.set_version_flag("--version", versionText(), "print the version");
    app.footer(folded(footerText()));
    // None is allowed here so that a line without a command gets through to the "no command given"
    // error below.
    app.require_subcommand(0, 1);
    // Set before the subcommands are added, since each takes over its parent's formatter when it
    // is created.
    auto formatter = std::make_shared<HelpFormatter>();
    formatter->column_width(28);
    formatter->label("SUBCOMMAND", "COMMAND");
    app.formatter(formatter);

    // These take what needs a check or a reversal before it goes into o. If ports or size stays
    // empty, the default in o is left alone.
    std::vector<std::string> ports;
    std::string size;
    bool noVerify = false;
    bool noCheck = false;
    // With TakeLast a repeated option overrides the earlier one, where CLI11 would otherwise
    // report an error.
    app.add_option("--ini", o.iniPath,
                   "device file (default: zanto.ini beside the program or in "
                   "../share/zanto)")
        ->type_name("FILE")
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    app.add_option("--device", o.device, "device name (field 0 of an entry) or its index")
        ->type_name("NAME")
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    // One argument for each --port, split at commas. Without allow_extra_args(false) the list
    // would also swallow the words after it, so "--port 1 read" would take "read" as a port.
    app.add_option("--port", ports,
                   "COM port 1..20, device path, or USB adapter ch341a / ch341a:BUS:DEV "
                   "(default 1); a list runs on each at once")
        ->type_name("N|PATH")
        ->delimiter(',')
        ->allow_extra_args(false);
    app.add_flag("--dtr,!--no-dtr", o.dtr, "DTR line level (default off)");
    app.add_flag("--rts,!--no-rts", o.rts, "RTS line level (default on)");
    app.add_option("--size", size,
                   "block access size, a power of two 16..131072 (default: the chip)")
        ->type_name("BYTES")
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    app.add_flag("--no-verify", noVerify, "write without reading the chip back");
    app.add_flag("--force", o.force,
                 "write an image with malformed records as loaded (refused otherwise)");
    app.add_flag("--no-check", noCheck,
                 "no look at the socket first (a chip of the family answering, not a smaller "
                 "one) and no read-back of the first page or byte written");
    app.add_flag("--fast", o.fast, "fast link mode: commands sent ahead of their replies");
    app.add_option("--fast-window", o.fastWindow,
                   "with --fast: bytes sent ahead of the board, 4..1024 (default 32); more than "
                   "the board's receive buffer holds loses commands")
        ->type_name("N")
        ->check(CLI::Range(4, 1024))
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    app.add_option("--i2c-khz", o.i2cKHz, "I2C clock of a USB adapter: 400 (default) or 100")
        ->type_name("400|100")
        ->check(CLI::IsMember({100, 400}))
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    app.add_option("--format", o.format,
                   "image file format (default: .bin files raw, .s19 .s28 .s37 .srec .mot "
                   "S-records, every other Intel HEX)")
        ->type_name("hex|bin|srec")
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    app.add_option("--lang", o.lang,
                   "language of the status texts: ja (default) or en; else ZANTO_LANG says")
        ->type_name("ja|en")
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    app.add_flag("--json", o.json, "print the result as one JSON object");
    app.add_flag("-q,--quiet", o.quiet, "no progress; status texts only when the command fails");
    app.add_flag("--blank-check", o.blankCheck, "program: each chip must be blank first");
    app.add_option("--serial", o.serial,
                   "program: stamp a serial number, BYTES bytes at ADDR (default bin, be)")
        ->type_name("ADDR:BYTES[:bin|bcd|ascii][:be|le]")
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    app.add_option("--serial-start", o.serialStart,
                   "program: the first serial number (default: after the highest in the log)")
        ->type_name("N")
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    app.add_option("--serial-step", o.serialStep, "program: from one serial number to the next")
        ->type_name("K")
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    app.add_option("--log", o.logPath, "program: the production log (JSON lines, appended)")
        ->type_name("FILE")
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    app.add_option("--count", o.count,
                   "program: chips per port, asking for each next one on the terminal")
        ->type_name("N")
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);

    for (const Command& c : commands()) {
        CLI::App* sub = app.add_subcommand(c.name, c.description);
        // Hands options the subcommand does not know up to the program, which lets shared options
        // follow the command's name.
        sub->fallthrough();
        sub->group("Commands");
        sub->set_help_flag("-h,--help", "print this help");
        for (const Positional& p : c.positionals)
            sub->add_option_function<std::string>(
                   p.name, [&o](const std::string& v) { o.args.push_back(v); }, p.help)
                ->required()
                ->type_name("");
        // The program's options that apply, shown in the command's own help.
        std::vector<const CLI::Option*> shown;
        // get_option throws for a name that was not added, so every name in c.options must match
        // an option declared above, and this loop must stay after those declarations.
        for (const char* name : c.options)
            shown.push_back(app.get_option(name));
        sub->footer(formatter->make_group("Options (before or after the command)", false, shown));
    }

    // Holds pointers into args, which must stay unchanged until the parse is done.
    std::vector<const char*> argv;
    for (const std::string& a : args)
        argv.push_back(a.c_str());
    try {
        // Help and version requests arrive as exceptions derived from ParseError, so their
        // handlers must come before the general one.
        app.parse(static_cast<int>(argv.size()), argv.data());
    } catch (const CLI::CallForHelp&) {
        result.action = CommandLine::Action::Help;
        // Once a subcommand is selected, CLI11 returns that subcommand's help from this call.
        result.text = app.help();
        return result;
    } catch (const CLI::CallForVersion&) {
        result.action = CommandLine::Action::Version;
        result.text = versionText() + "\n";
        return result;
    } catch (const CLI::ParseError& e) {
        const auto subs = app.get_subcommands();
        if (subs.empty()) {
            // A leftover first word without a dash is taken as a mistyped command: "raed" gives
            // "unknown command: raed" in place of CLI11's own message.
            const auto rest = app.remaining();
            if (!rest.empty() && !rest.front().empty() && rest.front()[0] != '-')
                throw UsageError{"unknown command: " + rest.front()};
            throw UsageError{e.what()};
        }
        throw UsageError{e.what(), subs.front()->get_name()};
    }
    const auto subs = app.get_subcommands();
    if (subs.empty()) throw UsageError{"no command given"};
    result.command = subs.front()->get_name();
    try {
        if (!ports.empty()) o.ports = checkPorts(ports);
        if (!size.empty()) o.sizeBytes = parseSize(size);
        if (!o.format.empty() && o.format != "hex" && o.format != "bin" && o.format != "srec")
            throw UsageError{"--format takes hex, bin or srec: " + o.format};
        if (!o.lang.empty() && !i18n::ParseLanguage(QString::fromStdString(o.lang)))
            throw UsageError{"--lang takes ja or en: " + o.lang};
    } catch (UsageError& e) {
        // The checks above throw without a command. It is added to the caught object itself, and
        // the bare throw passes that same object on.
        e.command = result.command;
        throw;
    }
    // The list is never empty here: it is either the default "1" or what checkPorts made of at
    // least one --port.
    o.port = o.ports.front();
    o.verify = !noVerify;
    o.checkChip = !noCheck;
    return result;
}

}  // namespace zanto::cli
