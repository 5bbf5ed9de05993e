#pragma once
// Where an archive member may be written. Members land in the program folder under their own file
// name only: a harmless directory part ("sub/x") is dropped, as the archive tools of the data
// service's platform do, but a member whose name reaches outside the folder (an absolute path, a
// drive letter, "..") or is not a plain file name is refused.

#include <optional>
#include <string>
#include <string_view>

namespace zv {

// The file name a member is written under, or nothing when the member must be refused.
// `directory` is the stored directory part with '/' separators (may be empty), `fileName` the
// stored file name; both CP932 bytes.
std::optional<std::string> SafeMemberFileName(std::string_view directory,
                                              std::string_view fileName);

// ASCII letters folded to lower case; the trail bytes of double-byte CP932 characters are kept,
// since many of them are ASCII letters.
std::string FoldCase(std::string_view name);

// File names compare as on the original platform: case-insensitively ("VXD_DEN1.QZ2" is
// "vxd_den1.qz2").
bool SameFileName(std::string_view a, std::string_view b);

// A member name for messages: control bytes shown as "?".
std::string PrintableMemberName(std::string_view name);

} // namespace zv
