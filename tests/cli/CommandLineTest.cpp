// zanto-cli's command line: where options may stand, their forms, the help and the refusals.
#include "cli/CommandLine.h"

#include <gtest/gtest.h>

#include "cli/Commands.h"

#include <string>
#include <vector>

namespace zanto::cli {
namespace {

using Args = std::vector<std::string>;

// Puts the program name at index 0, where parseCommandLine expects it, so an empty list still
// arrives as one element. `args` is taken by value, so the caller's list stays as it was; the
// table test below relies on that when it compares its own list afterwards. A UsageError passes
// through to the caller.
CommandLine parse(Args args) {
    args.insert(args.begin(), "zanto-cli");
    return parseCommandLine(args);
}

// The message of the usage error `args` give, "" when they parse.
UsageError refusal(const Args& args) {
    try {
        parse(args);
    } catch (const UsageError& e) {
        return e;
    }
    // Each `says` text in the error table is non-empty, so a case that wrongly parses fails there:
    // nothing can be found in this empty message.
    return UsageError("");
}

TEST(CommandLine, OptionsStandBeforeOrAfterTheCommandInEitherForm) {
    // All four forms must give one and the same result. 0x1000 is 4096, so the hexadecimal size
    // meets the decimal one, and the last form gives --device on both sides of the command.
    const Args forms[] = {
        {"--port", "3", "--device", "24C64", "--size", "4096", "read", "out.hex"},
        {"read", "out.hex", "--port", "3", "--device", "24C64", "--size", "4096"},
        {"--port=3", "read", "--device=24C64", "out.hex", "--size=0x1000"},
        {"--device", "24C02", "read", "--device", "24C64", "--port=3", "--size", "4096", "out.hex"},
    };
    for (const Args& args : forms) {
        SCOPED_TRACE(args.front() + " " + args[1]);
        const CommandLine line = parse(args);
        EXPECT_EQ(line.action, CommandLine::Action::Run);
        EXPECT_EQ(line.command, "read");
        EXPECT_EQ(line.opts.ports, Args{"3"});
        EXPECT_EQ(line.opts.port, "3");
        EXPECT_EQ(line.opts.device, "24C64");  // the last one given counts
        // sizeBytes is an optional: the comparison also fails when no size was stored.
        EXPECT_EQ(line.opts.sizeBytes, 4096);
        EXPECT_EQ(line.opts.args, Args{"out.hex"});
    }
}

TEST(CommandLine, DefaultsAndFlags) {
    CommandLine line = parse({"identify"});
    EXPECT_EQ(line.opts.ports, Args{"1"});
    EXPECT_TRUE(line.opts.rts);
    EXPECT_FALSE(line.opts.dtr);
    EXPECT_TRUE(line.opts.verify);
    EXPECT_FALSE(line.opts.json);
    EXPECT_FALSE(line.opts.quiet);
    // Without --size the value stays empty instead of taking some default number, so "not given"
    // can be told from a size.
    EXPECT_FALSE(line.opts.sizeBytes.has_value());

    // Each assignment replaces the whole result, so no flag carries over from the parse before.
    line = parse({"--dtr", "--no-rts", "--no-verify", "--json", "-q", "write", "in.hex"});
    EXPECT_TRUE(line.opts.dtr);
    EXPECT_FALSE(line.opts.rts);
    EXPECT_FALSE(line.opts.verify);
    EXPECT_TRUE(line.opts.json);
    EXPECT_TRUE(line.opts.quiet);

    // The later of a pair counts, on either side of the command.
    line = parse({"--dtr", "identify", "--no-dtr", "--no-rts", "--rts"});
    EXPECT_FALSE(line.opts.dtr);
    EXPECT_TRUE(line.opts.rts);
    line = parse({"write", "--no-verify", "in.hex", "--quiet"});
    EXPECT_FALSE(line.opts.verify);
    EXPECT_TRUE(line.opts.quiet);

    // The format is kept as typed and is not checked against the file name: "hex" stands beside
    // x.bin in the next line.
    EXPECT_EQ(parse({"read", "x", "--format=bin"}).opts.format, "bin");
    EXPECT_EQ(parse({"--format", "hex", "read", "x.bin"}).opts.format, "hex");
    EXPECT_TRUE(parse({"read", "x", "--fast"}).opts.fast);
    // The window is 32 unless --fast-window names another.
    EXPECT_EQ(parse({"read", "x", "--fast"}).opts.fastWindow, 32);
    EXPECT_EQ(parse({"read", "x", "--fast", "--fast-window", "128"}).opts.fastWindow, 128);
    EXPECT_EQ(parse({"--lang", "en", "devices"}).opts.lang, "en");
    EXPECT_EQ(parse({"devices", "--lang=ja"}).opts.lang, "ja");
}

TEST(CommandLine, SeveralPortsInTheOrderGiven) {
    // Unlike --device, a repeated --port adds to the list instead of replacing it. Commas split
    // one value into several ports, and numbers and paths may be mixed.
    struct Case {
        Args args;
        Args ports;
    } cases[] = {
        {{"--port", "1,2,3", "identify"}, {"1", "2", "3"}},
        {{"--port", "2", "identify", "--port", "1"}, {"2", "1"}},
        {{"--port=/dev/ttyUSB0,4", "identify", "--port=/dev/pts/7"},
         {"/dev/ttyUSB0", "4", "/dev/pts/7"}},
    };
    for (const Case& c : cases) {
        const CommandLine line = parse(c.args);
        EXPECT_EQ(line.opts.ports, c.ports) << c.args[1];
        // `port` is the first one given, not the lowest: "2" then "1" leaves "2".
        EXPECT_EQ(line.opts.port, c.ports.front());
    }
}

TEST(CommandLine, PositionalsKeepTheirOrderAmongOptions) {
    // The values of options that stand between the positionals (93C46, 2) must not be taken for
    // positionals, and 0x10 and 0x5A stay text as typed.
    const CommandLine line = parse({"write-byte", "--device", "93C46", "0x10", "--port=2", "0x5A"});
    EXPECT_EQ(line.command, "write-byte");
    EXPECT_EQ(line.opts.args, (Args{"0x10", "0x5A"}));
}

TEST(CommandLine, UsageErrorsNameWhatWasWrong) {
    // `says` is looked for inside the message, so a fragment is enough, while `command` must match
    // whole and is "" when no known command was given. An unknown option in front of the command,
    // as in "--bogus devices", must still lead to that command's help.
    struct Case {
        Args args;
        const char* says;
        const char* command;  // whose help the message points at
    } cases[] = {
        {{}, "no command given", ""},
        {{"frobnicate"}, "unknown command: frobnicate", ""},
        {{"--bogus", "devices"}, "--bogus", "devices"},
        {{"devices", "extra"}, "extra", "devices"},
        {{"read"}, "OUT.hex", "read"},
        {{"write-byte", "1"}, "VAL", "write-byte"},
        {{"read-byte", "1", "2"}, "2", "read-byte"},
        {{"devices", "--ini"}, "--ini", "devices"},
        {{"--size", "100", "read", "x.hex"},
         "--size takes a power of two from 16 to 131072: 100",
         "read"},
        {{"--size", "262144", "read", "x.hex"}, "262144", "read"},
        {{"--port", "21", "identify"}, "--port takes a number from 1 to 20: 21", "identify"},
        {{"--port", "COM1", "identify"}, "COM1", "identify"},
        {{"--port", "1,2,01", "identify"}, "--port names 01 twice", "identify"},
        {{"--port", "/dev/x", "--port", "/dev/x", "identify"}, "twice", "identify"},
        {{"--format", "ihex", "read", "x"}, "--format takes hex, bin or srec: ihex", "read"},
        {{"devices", "--lang", "fr"}, "--lang takes ja or en: fr", "devices"},
        {{"read", "x", "--fast-window", "3"}, "--fast-window", "read"},
        {{"read", "x", "--fast-window", "2048"}, "--fast-window", "read"},
    };
    // The size cases fail for different reasons: 100 lies within the range but is no power of two,
    // while 262144 is a power of two above the limit of 131072. Ports are compared by number, so
    // 01 repeats 1.
    for (const Case& c : cases) {
        // front() on the empty first case would be undefined behaviour.
        const std::string shown = c.args.empty() ? "(nothing)" : c.args.front();
        const UsageError e = refusal(c.args);
        EXPECT_NE(e.message.find(c.says), std::string::npos) << shown << ": " << e.message;
        EXPECT_EQ(e.command, c.command) << shown;
    }
}

TEST(CommandLine, HelpForTheProgramAndForEachCommand) {
    // Help needs no command and is also given after other options.
    for (const Args& args : {Args{"-h"}, Args{"--help"}, Args{"--port", "2", "--help"}}) {
        const CommandLine line = parse(args);
        ASSERT_EQ(line.action, CommandLine::Action::Help);
        EXPECT_NE(line.text.find("Usage: zanto-cli"), std::string::npos);
        // The line break, the two spaces and the space behind the name pin a whole entry of the
        // list. Without the last space "read" would also be found in the line of "read-byte".
        for (const char* command : {"devices", "identify", "read", "write", "verify", "erase",
                                    "blank-check", "read-byte", "write-byte", "checksum"})
            EXPECT_NE(line.text.find(std::string("\n  ") + command + " "), std::string::npos)
                << command;
        // Where a COM number leads.
        EXPECT_NE(line.text.find("[Ports]"), std::string::npos);
        EXPECT_NE(line.text.find("zanto.conf"), std::string::npos);
        EXPECT_NE(line.text.find("/dev/ttyUSB(N-1)"), std::string::npos);
    }

    // Help comes before the check for missing positionals: "read" alone is a usage error, but
    // "read --help" is not. `hides` holds options that the command does not take, which its help
    // must not offer.
    struct Case {
        Args args;
        std::vector<const char*> shows;
        std::vector<const char*> hides;
    } cases[] = {
        {{"read", "--help"},
         {"zanto-cli read", "OUT.hex", "--size", "--port", "--json"},
         {"--no-verify"}},
        {{"write", "-h"}, {"zanto-cli write", "IN.hex", "--no-verify", "--size"}, {}},
        {{"devices", "--help"}, {"zanto-cli devices", "--ini", "--json"}, {"--port", "--size"}},
        {{"--device", "24C02", "write-byte", "-h"}, {"ADDR", "VAL", "--port"}, {"--size"}},
    };
    for (const Case& c : cases) {
        const CommandLine line = parse(c.args);
        ASSERT_EQ(line.action, CommandLine::Action::Help) << c.args.front();
        for (const char* text : c.shows)
            EXPECT_NE(line.text.find(text), std::string::npos) << c.args.front() << ": " << text;
        for (const char* text : c.hides)
            EXPECT_EQ(line.text.find(text), std::string::npos) << c.args.front() << ": " << text;
        EXPECT_EQ(line.text.find("{false}"), std::string::npos) << line.text;
    }
}

// Every row of the command table: the command line takes it with its positionals, refuses it
// without them, and its help shows them and the options the row names.
TEST(CommandLine, EveryCommandOfTheTableParsesAndHasItsHelp) {
    const CommandLine program = parse({"--help"});
    for (const Command& c : commands()) {
        SCOPED_TRACE(c.name);
        // Compares addresses: findCommand must return the row of the very table that commands()
        // gives, not a copy of it.
        EXPECT_EQ(findCommand(c.name), &c);
        EXPECT_NE(program.text.find(c.description), std::string::npos);

        Args args{c.name};
        for (const Positional& p : c.positionals)
            args.push_back(std::string("x-") + p.name);
        const CommandLine line = parse(args);
        EXPECT_EQ(line.action, CommandLine::Action::Run);
        EXPECT_EQ(line.command, c.name);
        // Skips the command name in front. For a command without positionals both sides are empty.
        EXPECT_EQ(line.opts.args, Args(args.begin() + 1, args.end()));
        // A command without positionals is complete by its name alone, so there is nothing to
        // refuse. For the others, the error must also point at the command's own help.
        if (!c.positionals.empty()) {
            EXPECT_EQ(refusal({c.name}).command, c.name);
        }

        const CommandLine help = parse({c.name, "--help"});
        ASSERT_EQ(help.action, CommandLine::Action::Help);
        EXPECT_NE(help.text.find(std::string("zanto-cli ") + c.name), std::string::npos);
        for (const Positional& p : c.positionals) {
            EXPECT_NE(help.text.find(p.name), std::string::npos) << p.name;
            EXPECT_NE(help.text.find(p.help), std::string::npos) << p.name;
        }
        // The names in the row must stand in the help letter for letter.
        for (const char* option : c.options)
            EXPECT_NE(help.text.find(option), std::string::npos) << option;
    }
    EXPECT_EQ(findCommand("no-such-command"), nullptr);
}

TEST(CommandLine, VersionIsTheProjectVersion) {
    const CommandLine line = parse({"--version"});
    EXPECT_EQ(line.action, CommandLine::Action::Version);
    // The macro has to be a string literal, since it is joined to its neighbours at compile time.
    // The parsed text ends in a line break, versionText() does not.
    EXPECT_EQ(line.text, "zanto-cli " ZANTO_PROJECT_VERSION "\n");
    EXPECT_EQ(versionText(), "zanto-cli " ZANTO_PROJECT_VERSION);
}

}  // namespace
}  // namespace zanto::cli
