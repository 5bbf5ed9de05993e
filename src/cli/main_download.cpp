// zv-cli-download: zv-cli with its `download` command, the one that talks to the data service.
// zv-cli starts it for that command, so that only this program loads libcurl and OpenSSL.
#include "cli/CliCommands.h"
#include "cli/DownloadCommand.h"
#include "cli/TerminalInput.h"

#include <iostream>

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    zv::CliEnvironment environment;
    environment.terminal = zv::ProcessTerminal();
    environment.download = zv::RunDownloadCommand;
    return zv::RunCli(args, std::cout, std::cerr, environment);
}
