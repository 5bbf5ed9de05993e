#include "dataset/ProgramFolder.h"

#include <cstdlib>
#include <filesystem>

namespace zv {

std::string ResolveProgramFolder(const std::optional<std::string>& homeOption) {
    if (homeOption && !homeOption->empty())
        return *homeOption;
    if (const char* env = std::getenv("ZV_HOME"); env && *env)
        return env;
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec)
        return exe.parent_path().string();
    return std::filesystem::current_path(ec).string();
}

} // namespace zv
