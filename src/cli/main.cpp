// zanto-cli: the main window's operations from a shell.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <QCoreApplication>

#include "cli/CliOptions.h"
#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "cli/Interrupt.h"
#include "cli/PortSetup.h"
#include "i18n/Language.h"

namespace zanto::cli {

namespace {

// Parses the command line, prepares what the commands need and runs the one named. Text-only
// actions are printed and end early; otherwise run() completes the options, creates the Qt
// application object, then sets the language and the interrupt handlers before the command starts,
// and returns the command's status. A UsageError from any of these steps reaches main, which
// prints it with a help hint and returns 2.
std::string programDirOf(const char* argv0) {
    std::error_code ec;
    auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) self = std::filesystem::absolute(argv0, ec);
    return self.parent_path().string();
}

}  // namespace

int run(int argc, char** argv) {
    CommandLine line = parseCommandLine(std::vector<std::string>(argv, argv + argc));
    if (line.action != CommandLine::Action::Run) {
        std::fputs(line.text.c_str(), stdout);
        // Output is buffered, so a failed write may show up only at the flush.
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    CliOptions& opts = line.opts;
    opts.programDir = programDirOf(argv[0]);

    // The serial ports need an application object; every port's thread shares this one.
    int appArgc = 1;
    // QCoreApplication keeps referring to the count and the array it is given, so both are locals
    // declared before it and outlive it. Qt sees only this name, none of the user's arguments.
    char appName[] = "zanto-cli";
    char* appArgv[] = {appName, nullptr};
    QCoreApplication app(appArgc, appArgv);
    opts.portPaths = readWindowPortPaths();
    // --lang over ZANTO_LANG over Japanese; checked while parsing.
    const auto language = opts.lang.empty()
                              ? i18n::ChosenLanguage(QString())
                              : *i18n::ParseLanguage(QString::fromStdString(opts.lang));
    // A failed install only warns; the command still runs.
    if (!i18n::Install(language))
        std::fputs("zanto-cli: the English texts could not be loaded\n", stderr);
    installInterruptHandlers();

    const Command* command = findCommand(line.command);
    if (command == nullptr) throw UsageError{"unknown command: " + line.command};
    try {
        return command->run(opts);
    } catch (UsageError& e) {
        // Fills in the command's name where the thrower left it empty, so that main's hint reads,
        // for example, "see zanto-cli probe --help". The catch is by reference and the bare throw
        // passes on the same object, so the name reaches main.
        if (e.command.empty()) e.command = line.command;
        throw;
    }
}

}  // namespace zanto::cli

int main(int argc, char** argv) {
    try {
        return zanto::cli::run(argc, argv);
    } catch (const zanto::cli::UsageError& e) {
        const std::string help = e.command.empty() ? "" : e.command + " ";
        std::fprintf(stderr, "zanto-cli: %s\n(see zanto-cli %s--help)\n", e.message.c_str(),
                     help.c_str());
        return 2;
    }
}
