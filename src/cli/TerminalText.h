#pragma once
// Text from the data files on its way to a terminal: control bytes (NUL, ESC, CR …) would cut,
// hide or rewrite what the user reads, so they are shown as escapes instead.

#include <string>
#include <string_view>

namespace zv {

// UTF-8 text with every C0 control byte, DEL and C1 control character written as "\xNN"
// ("\u0085" for C1); a line feed stays when `keepLineFeeds` is set.
std::string TerminalSafe(std::string_view utf8, bool keepLineFeeds = false);

} // namespace zv
