#pragma once
// The option file: section [Option] of an ini file, read by the window, zv-cli and
// zv-cli-download alike. Where it lives follows the XDG rule for an installed copy: the machine's
// defaults in /etc/mrzv/MrZV.ini, the user's own values over them in
// $XDG_CONFIG_HOME/mrzv/MrZV.ini (~/.config/mrzv/MrZV.ini). A copy that can write beside its
// executable (a build folder) keeps the file there, as ever. An option file named on the command
// line (--options FILE) is the only one read.

#include "dataset/Result.h"

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zv {

inline constexpr const char* kMachineOptionFile = "/etc/mrzv/MrZV.ini";

struct OptionFiles {
    std::vector<std::string> layers; // read in this order; a later file's value wins
    std::string userFile;            // where the user's own values are written
};

// $XDG_CONFIG_HOME/mrzv/MrZV.ini, or ~/.config/mrzv/MrZV.ini when XDG_CONFIG_HOME is unset, empty
// or relative; empty without either.
std::string UserOptionFile(const std::string& xdgConfigHome, const std::string& home);

// The option files of an executable in `executableFolder`: `explicitFile` alone when given;
// else, for an installed copy (`installed`), the machine's file then the user's; else the file
// beside the executable.
OptionFiles LocateOptionFiles(const std::string& executableFolder, bool installed,
                              const std::string& explicitFile, const std::string& xdgConfigHome,
                              const std::string& home);
// The same for this process: its environment, and whether `executableFolder` is installed.
OptionFiles LocateOptionFiles(const std::string& executableFolder,
                              const std::string& explicitFile = {});

// The [Option] values of the files, later files over earlier ones. Names compare without regard
// to ASCII case. A file that is missing or larger than 1 MiB adds nothing.
class OptionValues {
public:
    static OptionValues Read(const OptionFiles& files);
    static OptionValues Parse(std::string_view fileText); // one file's text

    // The value trimmed, without the double quotes around it if any; empty when no file sets it.
    std::string Value(std::string_view name) const;
    // The value as written after "=" (a password's blanks may be its own).
    std::string RawValue(std::string_view name) const;
    bool Has(std::string_view name) const;

private:
    void Merge(std::string_view fileText);
    std::map<std::string, std::string> values_; // by lower-case name
};

// The file's text with [Option] `name`=`value` set: an existing line of the name is replaced, a
// new one is added at the end of the section, a missing section at the end of the file. An
// empty value removes the line. Other lines stay as they are.
std::string SetOptionValue(std::string_view fileText, std::string_view name,
                           std::string_view value);

// The window's settings file (positions, display options, the login): mrzv/zv.ini in the user's
// configuration folder ($XDG_CONFIG_HOME, else ~/.config); empty without either. A settings file
// an earlier version left at zv.ini directly in that folder is moved there first, once.
std::string UserSettingsFile(const std::string& xdgConfigHome, const std::string& home);

// Sets the values in the user's option file `file` (SetOptionValue for each, in order), making
// its folder when missing. The file may hold a password, so it is the user's alone (0600, its
// new folder 0700). The error names the file (CP932).
Result<bool> WriteOptionValues(const std::string& file,
                               const std::vector<std::pair<std::string, std::string>>& values);

} // namespace zv
