/*
 * Finds the option files a process reads, merges their [Option] sections into one name-to-value
 * map, and writes values back into the user's file. LocateOptionFiles picks the layers: an
 * explicit file, the file beside a build's executable, or the machine file followed by the user's.
 * OptionValues::Read passes each layer in order through Merge, so a later file's value replaces an
 * earlier one, and Value, RawValue and Has look names up in lower case. WriteOptionValues reads
 * the user's file, rewrites it through SetOptionValue once per pair and writes it back owner-only.
 */
#include "download/OptionFiles.h"

#include "dataset/Cp932.h"
#include "dataset/IniText.h"
#include "dataset/ProgramFolder.h"
#include "dataset/TextHelpers.h"
#include "export/TextFile.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sys/stat.h>

namespace zv {
namespace {

constexpr std::string_view kSection = "Option";
// Above this size readSmallFile returns empty text, so an oversized layer merges as nothing.
constexpr std::uintmax_t kMaxOptionFileBytes = 1024 * 1024;

// A size that cannot be read, as for a missing file, also gives empty text, and empty text adds no
// values.
std::string readSmallFile(const std::string& path) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec || size > kMaxOptionFileBytes)
        return {};
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    // A std::string cannot be built from a null pointer, so an unset variable becomes empty and
    // looks the same as an empty one.
    return value ? value : "";
}

} // namespace

std::string UserOptionFile(const std::string& xdgConfigHome, const std::string& home) {
    // Only an absolute XDG_CONFIG_HOME counts; a relative one such as "cfg" falls through to HOME.
    if (!xdgConfigHome.empty() && xdgConfigHome.front() == '/')
        return (std::filesystem::path(xdgConfigHome) / "mrzv/MrZV.ini").string();
    if (!home.empty())
        return (std::filesystem::path(home) / ".config/mrzv/MrZV.ini").string();
    // With neither variable there is no user file, and LocateOptionFiles then leaves the user
    // layer out.
    return {};
}

std::string UserSettingsFile(const std::string& xdgConfigHome, const std::string& home) {
    namespace fs = std::filesystem;
    fs::path config;
    if (!xdgConfigHome.empty() && xdgConfigHome.front() == '/')
        config = xdgConfigHome;
    else if (!home.empty())
        config = fs::path(home) / ".config";
    else
        return {};
    const fs::path file = config / "mrzv/zv.ini";
    const fs::path legacy = config / "zv.ini";
    std::error_code ec;
    // The move runs only while the new file is absent and the legacy file is a regular file, so
    // once it has moved the condition is false on every later call; an error from exists counts as
    // absent.
    if (!fs::exists(file, ec) && fs::is_regular_file(legacy, ec)) {
        // The mode is set only when this call made the folder, so an existing folder keeps its
        // own.
        if (!fs::exists(file.parent_path(), ec) && fs::create_directories(file.parent_path(), ec))
            ::chmod(file.parent_path().c_str(), 0700);
        fs::rename(legacy, file, ec); // a failed move leaves the old file; it is read no more
    }
    return file.string();
}

OptionFiles LocateOptionFiles(const std::string& executableFolder, bool installed,
                              const std::string& explicitFile, const std::string& xdgConfigHome,
                              const std::string& home) {
    // The named file is both the only layer and the file that is written.
    if (!explicitFile.empty())
        return {{explicitFile}, explicitFile};
    if (!installed) {
        const std::string beside = (std::filesystem::path(executableFolder) / "MrZV.ini").string();
        return {{beside}, beside};
    }
    // The machine file comes first so the user's values, read later, override it: machine X=1 and
    // user X=2 give Value("x") == "2".
    OptionFiles files{{kMachineOptionFile}, UserOptionFile(xdgConfigHome, home)};
    // Without HOME or XDG_CONFIG_HOME only the machine layer is read and userFile stays empty.
    if (!files.userFile.empty())
        files.layers.push_back(files.userFile);
    return files;
}

OptionFiles LocateOptionFiles(const std::string& executableFolder,
                              const std::string& explicitFile) {
    // zv-cli-download runs from the package's libexec folder, which has no sample beside it.
    const bool installed =
        IsInstalledCopy(executableFolder) || executableFolder.starts_with("/usr/");
    return LocateOptionFiles(executableFolder, installed, explicitFile,
                             environment("XDG_CONFIG_HOME"), environment("HOME"));
}

OptionValues OptionValues::Read(const OptionFiles& files) {
    OptionValues values;
    for (const std::string& file : files.layers)
        values.Merge(readSmallFile(file));
    return values;
}

OptionValues OptionValues::Parse(std::string_view fileText) {
    OptionValues values;
    values.Merge(fileText);
    return values;
}

// A key counts only between an [Option] header, matched in any case, and the next header; several
// [Option] sections all count, and a repeated key within the text keeps its last value.
void OptionValues::Merge(std::string_view fileText) {
    bool inSection = false;
    for (const IniLine& line : SplitIniLines(fileText)) {
        if (const auto section = IniSectionOf(line.text)) {
            inSection = SameIniName(*section, kSection);
            continue;
        }
        if (!inSection)
            continue;
        if (auto entry = IniKeyValue(line.text))
            values_[LowerIniName(entry->first)] = std::move(entry->second);
    }
}

std::string OptionValues::Value(std::string_view name) const {
    // For example, stored `  "a b"  ` is trimmed to `"a b"` and returned as `a b`; a lone `"`
    // stays because it is shorter than two, and `""` becomes empty.
    std::string value = Trim(RawValue(name));
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        value = value.substr(1, value.size() - 2);
    return value;
}

std::string OptionValues::RawValue(std::string_view name) const {
    const auto found = values_.find(LowerIniName(name));
    return found == values_.end() ? std::string() : found->second;
}

bool OptionValues::Has(std::string_view name) const {
    return values_.contains(LowerIniName(name));
}

std::string SetOptionValue(std::string_view fileText, std::string_view name,
                           std::string_view value) {
    // An empty value is passed as nullopt, which removes the line instead of writing "name=".
    return SetIniValue(fileText, kSection, name,
                       value.empty() ? std::nullopt : std::optional<std::string_view>(value), "\n");
}

} // namespace zv

namespace zv {

Result<bool> WriteOptionValues(const std::string& file,
                               const std::vector<std::pair<std::string, std::string>>& values) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(file).parent_path();
    std::error_code ec;
    // A bare file name has an empty folder, and then nothing is created.
    if (!folder.empty() && !fs::exists(folder, ec)) {
        fs::create_directories(folder, ec);
        // The folder is made owner-only only when its creation succeeded.
        if (!ec)
            ::chmod(folder.c_str(), 0700);
    }
    // A missing or oversized file gives empty text, so the values go into a new [Option] section
    // of a new file.
    std::string text = readSmallFile(file);
    for (const auto& [name, value] : values)
        text = SetOptionValue(text, name, value);
    if (!WriteFileBytes(file, text))
        return Error{ErrorCode::IoError,
                     ZV_SJ("オプションファイルに書き込めません: ") + toCp932(file)};
    ::chmod(file.c_str(), 0600);
    return true;
}

} // namespace zv
