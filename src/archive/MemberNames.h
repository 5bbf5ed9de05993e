#pragma once
// Where an archive member may be written. Members land in the program folder under their own file
// name only: a harmless directory part ("sub/x") is dropped, as the archive tools of the data
// service's platform do, but a member whose name reaches outside the folder (an absolute path, a
// drive letter, "..") or is not a plain file name is refused. Names are judged as the header
// stores them: liblhasa cleans "../x" into "x" or ".._x" and splits CP932 names at a 0x5C trail
// byte, which would hide both the danger and the real name.

#include <optional>
#include <string>
#include <string_view>

namespace zv {

// A member's name as its header stores it, before any cleaning. Separators ('/', a '\' that is
// not the trail byte of a CP932 character, 0xFF) become '/'; a leading separator is kept.
struct StoredMemberName {
    std::string directory; // "" or parts each followed by '/'; "/etc/" for an absolute one
    std::string fileName;  // the last part; for level 2 and 3 the file name header as stored
    bool link = false;     // "name|target": how LHA stores a symbolic link
};

// Reads the name from the raw bytes of a member header of level 0, 1, 2 or 3 (the whole header
// with its extended headers); nothing when they do not hold one.
std::optional<StoredMemberName> ReadStoredMemberName(std::string_view rawHeader);

// True when a folder path (as StoredMemberName::directory) stays inside the target folder.
bool IsSafeMemberFolder(std::string_view directory);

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
