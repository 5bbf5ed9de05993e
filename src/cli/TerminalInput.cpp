/*
 * Gives main() the process's terminal: whether stdin and stderr are terminals, and a line reader
 * that can hide what is typed.
 */
#include "cli/TerminalInput.h"

#include <iostream>
#include <termios.h>
#include <unistd.h>

namespace zv {
namespace {

std::optional<std::string> readLine(bool echo) {
    termios saved{};
    // Echo goes off only when asked and stdin is a terminal. TCSAFLUSH drops input typed before
    // each switch, and the saved settings come back whether or not a line was read.
    const bool quiet = !echo && ::tcgetattr(STDIN_FILENO, &saved) == 0;
    if (quiet) {
        termios silent = saved;
        silent.c_lflag &= static_cast<tcflag_t>(~ECHO);
        silent.c_lflag |= ECHONL; // the line feed still shows, so the next message starts anew
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &silent);
    }
    std::string line;
    const bool got = static_cast<bool>(std::getline(std::cin, line));
    if (quiet)
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    if (!got)
        return std::nullopt;
    // A trailing CR from a CR LF line is dropped; end of input gives nullopt.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

} // namespace

Terminal ProcessTerminal() {
    Terminal terminal;
    terminal.input = ::isatty(STDIN_FILENO) == 1;
    terminal.progress = ::isatty(STDERR_FILENO) == 1;
    terminal.readLine = readLine;
    return terminal;
}

} // namespace zv
