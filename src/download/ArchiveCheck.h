#pragma once
// Whether a downloaded archive is whole before it counts as bought: a body cut short, an error
// page sent with status 200 or a length that lied all leave a file that the transfer alone
// cannot tell from a good one.

#include <optional>
#include <string>

namespace zv {

// nullopt when the file is an LHA archive that lists at least one member and whose every member
// decodes to its stored length and CRC; otherwise what is wrong with it (CP932).
std::optional<std::string> ArchiveProblem(const std::string& path);

} // namespace zv
