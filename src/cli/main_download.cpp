// zv-cli-download: zv-cli with its `download` command, the one that talks to the data service.
// zv-cli starts it for that command, so that only this program loads libcurl and OpenSSL.
#include "cli/CliCommands.h"
#include "cli/DownloadCommand.h"
#include "cli/TerminalInput.h"

#include <clocale>
#include <iostream>

int main(int argc, char** argv) {
    // As zv-cli: the system's and libcurl's reasons in the user's language and encoding.
    std::setlocale(LC_CTYPE, "");
    std::setlocale(LC_MESSAGES, "");
    std::vector<std::string> args(argv + 1, argv + argc);
    zv::CliEnvironment environment;
    environment.terminal = zv::ProcessTerminal();
    environment.download = zv::RunDownloadCommand;
    return zv::RunCli(args, std::cout, std::cerr, environment);
}
