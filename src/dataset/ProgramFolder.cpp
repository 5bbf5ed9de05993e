/*
 * Decides which folder the program keeps its data in. The sources, in order of precedence, are a
 * command-line value, the ZV_HOME variable, the user's data folder for an installed copy, and the
 * executable's own folder. ResolveProgramFolder gathers the inputs from the process (environment,
 * /proc/self/exe) and hands them to ChooseProgramFolder, which only compares strings.
 * InstalledProgramFolder supplies the installed choice through IsInstalledCopy and
 * UserProgramFolder, and is empty for a copy that is not installed.
 */
#include "dataset/ProgramFolder.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

#ifndef ZV_BUNDLED_DATA_FROM_BIN
// Relative to the executable's folder; a build may define it beforehand to place the bundled data
// elsewhere.
#define ZV_BUNDLED_DATA_FROM_BIN "../share/mrzv"
#endif

namespace zv {

std::string ChooseProgramFolder(const std::optional<std::string>& homeOption,
                                const std::string& environmentHome,
                                const std::string& executableFolder,
                                const std::string& installedFolder) {
    // An empty option counts as not given, as does an empty ZV_HOME below, so `--home ""` falls
    // through to the next source.
    if (homeOption && !homeOption->empty())
        return *homeOption;
    if (!environmentHome.empty())
        return environmentHome;
    if (!installedFolder.empty())
        return installedFolder;
    return executableFolder;
}

std::string BundledDataFolder(const std::string& executableFolder) {
    // lexically_normal folds the `..` without touching the disk: "/opt/zv/bin" gives
    // "/opt/zv/share/mrzv".
    return (std::filesystem::path(executableFolder) / ZV_BUNDLED_DATA_FROM_BIN)
        .lexically_normal()
        .string();
}

bool IsInstalledCopy(const std::string& executableFolder) {
    std::error_code ec;
    if (executableFolder.empty() || !std::filesystem::is_directory(executableFolder, ec))
        return false;
    if (std::filesystem::is_directory(BundledDataFolder(executableFolder) + "/sample", ec))
        return true;
    // errno is read right after access fails; only a denial or a read-only file system marks the
    // copy as installed, and a writable folder returns false.
    return ::access(executableFolder.c_str(), W_OK) != 0 && (errno == EACCES || errno == EROFS);
}

std::string UserProgramFolder(const std::string& xdgDataHome, const std::string& home) {
    if (!xdgDataHome.empty() && xdgDataHome.front() == '/')
        return (std::filesystem::path(xdgDataHome) / "mrzv").string();
    if (!home.empty())
        return (std::filesystem::path(home) / ".local/share/mrzv").string();
    return {};
}

std::string InstalledProgramFolder(const std::string& executableFolder) {
    if (!IsInstalledCopy(executableFolder))
        return {};
    const char* xdg = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    return UserProgramFolder(xdg ? xdg : "", home ? home : "");
}

std::string ExecutableFolder() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    // Falls back to the working folder when the link cannot be read; if that fails too, the result
    // is empty.
    return !ec ? exe.parent_path().string() : std::filesystem::current_path(ec).string();
}

std::string ResolveProgramFolder(const std::optional<std::string>& homeOption) {
    const char* env = std::getenv("ZV_HOME");
    const std::string executableFolder = ExecutableFolder();
    return ChooseProgramFolder(homeOption, env ? env : "", executableFolder,
                               InstalledProgramFolder(executableFolder));
}

} // namespace zv
