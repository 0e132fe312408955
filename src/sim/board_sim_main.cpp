// zanto-board-sim: the simulated programmer board behind a pseudo terminal.

#include <iostream>
#include <string>
#include <vector>

#include "sim/BoardServer.h"

// Parses the arguments after the program name and runs the server with them, returning its result
// as the exit status. Help goes to standard output with status 0, a parse error to standard error
// with status 2; neither starts the server.
int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    zanto::sim::ServerOptions options;
    std::string message;
    switch (zanto::sim::parseServerOptions(args, options, message)) {
        case zanto::sim::ParseOutcome::Help:
            std::cout << zanto::sim::serverUsage();
            return 0;
        case zanto::sim::ParseOutcome::Error:
            std::cerr << "zanto-board-sim: " << message << "\n"
                      << "Try zanto-board-sim --help\n";
            return 2;
        case zanto::sim::ParseOutcome::Run:
            break;
    }
    return zanto::sim::runServer(options, std::cout, std::cerr);
}
