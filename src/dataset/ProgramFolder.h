#pragma once

#include <optional>
#include <string>

namespace zv {

// The program folder: the `--home` option when given, else the environment variable ZV_HOME,
// else the folder of the running executable. Data set files, Data/, DATA/ZV.FDB, Gap/,
// UserOdds/ and kakin.log live there.
std::string ResolveProgramFolder(const std::optional<std::string>& homeOption);

} // namespace zv
