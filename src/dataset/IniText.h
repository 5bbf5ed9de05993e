#pragma once
// Ini-style text as the program's own small files hold it (the option file, the popularity
// file): "[section]" lines, then "name=value" lines. Section and key names compare without regard
// to ASCII case; lines starting with ";" or "#" are comments. Changing a value keeps every other
// line of the file as it was.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zv {

struct IniLine {
    std::string_view text; // without its line end (LF or CR LF)
    size_t begin;          // offset of its first byte
    size_t end;            // offset after its line end
};
std::vector<IniLine> SplitIniLines(std::string_view file);

// The name of the section a line opens (blanks trimmed), none for another line.
std::optional<std::string> IniSectionOf(std::string_view line);

// The name (blanks trimmed) and the value as written after the first "=" of a key line; none for
// a comment, a section line or a line without a name.
std::optional<std::pair<std::string, std::string>> IniKeyValue(std::string_view line);

bool SameIniName(std::string_view a, std::string_view b);

// A name in ASCII lower case, as names are compared.
std::string LowerIniName(std::string_view name);

// The file with `key` of `section` set to `value`: its line replaced where it stands, else added
// after the section's last non-blank line, else a new section at the end; `value` none removes
// the key's line. New lines end with `lineEnd`.
std::string SetIniValue(std::string_view file, std::string_view section, std::string_view key,
                        std::optional<std::string_view> value, std::string_view lineEnd);

} // namespace zv
