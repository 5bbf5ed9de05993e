#pragma once
// zv-cli run in process: its exit status and what it printed.

#include "cli/CliCommands.h"

#include <sstream>
#include <string>
#include <vector>

namespace zv::test {

struct CliRun {
    int status;
    std::string out;
    std::string err;
};

inline CliRun cli(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int status = RunCli(args, out, err);
    return {status, out.str(), err.str()};
}

} // namespace zv::test
