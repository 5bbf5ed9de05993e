#pragma once
// zv-cli: the headless interface. Each command takes its parsed arguments and output streams and
// returns the exit status; main() is a thin wrapper so tests run commands in-process.

#include <ostream>
#include <string>
#include <vector>

namespace zv {

enum ExitStatus : int {
    kExitOk = 0,
    kExitFailure = 1,     // the command could not do its work (no data set, unreadable file …)
    kExitUsage = 2,       // wrong arguments
    kExitRaceSkipped = 3, // a race could not be shown; the others were printed
};

int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace zv
