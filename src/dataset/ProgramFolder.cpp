#include "dataset/ProgramFolder.h"

#include <cstdlib>
#include <filesystem>

namespace zv {

std::string ChooseProgramFolder(const std::optional<std::string>& homeOption,
                                const std::string& environmentHome,
                                const std::string& executableFolder) {
    if (homeOption && !homeOption->empty())
        return *homeOption;
    if (!environmentHome.empty())
        return environmentHome;
    return executableFolder;
}

std::string ResolveProgramFolder(const std::optional<std::string>& homeOption) {
    const char* env = std::getenv("ZV_HOME");
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    const std::string executableFolder =
        !ec ? exe.parent_path().string() : std::filesystem::current_path(ec).string();
    return ChooseProgramFolder(homeOption, env ? env : "", executableFolder);
}

} // namespace zv
