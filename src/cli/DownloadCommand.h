#pragma once
// zv-cli download: the download window without a window. It signs in with the window's stored
// login (or --user), lists the offers, or buys the newest day's archives or the named ones
// after the total is confirmed, logs them in kakin.log and imports the day, through the same
// session code as the window.

#include "cli/CliCommands.h"

namespace zv {

int RunDownloadCommand(const std::string& home, const std::vector<std::string>& args,
                       std::ostream& out, std::ostream& err, const Terminal& terminal);

} // namespace zv
