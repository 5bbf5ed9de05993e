#pragma once
// The program's version: the project's VERSION in the top-level CMakeLists.txt, the one number the
// about window, `zv-cli --version` and the Debian package all show.

namespace zv {

// "0.1": major.minor as the build was configured.
const char* ProgramVersion();

} // namespace zv
