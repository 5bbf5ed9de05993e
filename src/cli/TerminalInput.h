#pragma once
// The terminal zv-cli runs in, for main(): whether stdin and stderr are terminals, and a line
// read from stdin, with the echo switched off for a password.

#include "cli/CliCommands.h"

namespace zv {

Terminal ProcessTerminal();

} // namespace zv
