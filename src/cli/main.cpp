#include "cli/CliCommands.h"

#include <csignal>
#include <iostream>
#include <unistd.h>

namespace {

// The commands view the race-day files where they are mapped. Another program cutting a file
// short meanwhile makes reading a line past its new end raise SIGBUS: say so, instead of the
// shell's bare "Bus error".
extern "C" void onFileCutShort(int) {
    static const char kMessage[] =
        "zv-cli: a race-day file was cut short by another program while it was being read\n";
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, kMessage, sizeof kMessage - 1);
    ::_exit(zv::kExitFailure);
}

} // namespace

int main(int argc, char** argv) {
    struct sigaction action {};
    action.sa_handler = onFileCutShort;
    sigemptyset(&action.sa_mask);
    sigaction(SIGBUS, &action, nullptr);

    std::vector<std::string> args(argv + 1, argv + argc);
    return zv::RunCli(args, std::cout, std::cerr);
}
