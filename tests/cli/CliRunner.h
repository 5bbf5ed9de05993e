#pragma once
// zv-cli run in process: its exit status and what it printed.

#include "cli/CliCommands.h"

#include <gtest/gtest.h>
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

// A command line that must fail: its exit status and a part of what it says on stderr.
struct CliErrorCase {
    std::vector<std::string> args;
    int status;
    const char* errorText;
};

inline void ExpectCliErrors(const std::vector<CliErrorCase>& cases) {
    for (const CliErrorCase& c : cases) {
        SCOPED_TRACE(c.errorText);
        const CliRun r = cli(c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_NE(r.err.find(c.errorText), std::string::npos) << r.err;
    }
}

} // namespace zv::test
