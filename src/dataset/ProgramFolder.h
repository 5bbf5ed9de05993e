#pragma once

#include <optional>
#include <string>

namespace zv {

// The program folder: the `--home` option when given, else the environment variable ZV_HOME,
// else the folder of the running executable. Data set files, Data/, DATA/ZV.FDB, Gap/,
// UserOdds/ and kakin.log live there. The program and zv-cli both decide it here.
std::string ChooseProgramFolder(const std::optional<std::string>& homeOption,
                                const std::string& environmentHome,
                                const std::string& executableFolder);

// The same for this process: ZV_HOME from the environment, the executable's own folder.
std::string ResolveProgramFolder(const std::optional<std::string>& homeOption);

} // namespace zv
