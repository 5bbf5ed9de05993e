#pragma once
// zv-cli: the headless interface. Each command takes its parsed arguments and output streams and
// returns the exit status; main() is a thin wrapper so tests run commands in-process.

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace zv {

enum ExitStatus : int {
    kExitOk = 0,
    kExitFailure = 1,     // the command could not do its work (no data set, unreadable file …)
    kExitUsage = 2,       // wrong arguments
    kExitRaceSkipped = 3, // a race could not be shown; the others were printed
    kExitNothingNew = 4,  // download: the service offers nothing that is not saved already
    kExitPartlyDone = 5,  // download: files were bought and logged, but not all, or not imported
};

// What zv-cli knows of the terminal it runs in. main() fills it; in-process callers leave it
// empty (no terminal: nothing is asked, no progress is shown) or answer as a user would.
struct Terminal {
    bool input = false;    // stdin is a terminal: questions can be asked
    bool progress = false; // stderr is a terminal: progress is shown there
    // One line typed at the terminal (the prompt is already on stderr), without echo when
    // `echo` is false; nullopt at the end of input.
    std::function<std::optional<std::string>(bool echo)> readLine;
};

// A command given its program folder, its arguments and streams.
using CliCommand =
    std::function<int(const std::string& home, const std::vector<std::string>& args,
                      std::ostream& out, std::ostream& err, const Terminal& terminal)>;

struct CliEnvironment {
    Terminal terminal;
    // `download`: the data service client loads libcurl and OpenSSL, which every other command
    // would pay for at start, so it is a program of its own (zv-cli-download) that zv-cli
    // starts; that program and the tests give the command itself here.
    CliCommand download;
};

int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
           const CliEnvironment& environment = {});

} // namespace zv
