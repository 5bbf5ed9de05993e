#pragma once

#include <optional>
#include <string>

namespace zv {

// The program folder: the `--home` option when given, else the environment variable ZV_HOME,
// else, for an installed copy (`installedFolder` not empty), that folder in the user's data
// folder, else the folder of the running executable. Data set files, Data/, DATA/ZV.FDB, Gap/,
// UserOdds/ and kakin.log live there. The program and zv-cli both decide it here.
std::string ChooseProgramFolder(const std::optional<std::string>& homeOption,
                                const std::string& environmentHome,
                                const std::string& executableFolder,
                                const std::string& installedFolder = {});

// Where an installed copy keeps its bundled files (the sample day under sample/): the data folder
// beside the executable's, /usr/share/mrzv for /usr/bin.
std::string BundledDataFolder(const std::string& executableFolder);

// An installed copy cannot write beside its executable (a system folder), or has its bundled
// files installed beside it (root can write everywhere). A build folder is neither, nor is a
// folder that does not exist.
bool IsInstalledCopy(const std::string& executableFolder);

// The program folder of an installed copy: $XDG_DATA_HOME/mrzv, or ~/.local/share/mrzv when
// XDG_DATA_HOME is unset, empty or relative (the XDG rule). Empty without either.
std::string UserProgramFolder(const std::string& xdgDataHome, const std::string& home);

// The same as UserProgramFolder for this process's environment, when `executableFolder` is an
// installed copy; empty otherwise.
std::string InstalledProgramFolder(const std::string& executableFolder);

// The folder of the running executable.
std::string ExecutableFolder();

// The program folder for this process: ZV_HOME from the environment, the executable's own
// folder or, installed, the user's.
std::string ResolveProgramFolder(const std::optional<std::string>& homeOption);

} // namespace zv
