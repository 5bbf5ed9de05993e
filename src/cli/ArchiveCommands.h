#pragma once
// zv-cli's file commands: `export KIND OUTFILE [RACE]` and `import ARCHIVE.lzh`.

#include <ostream>
#include <string>
#include <vector>

namespace zv {

int RunExportCommand(const std::string& home, const std::vector<std::string>& args,
                     std::ostream& out, std::ostream& err);
int RunImportCommand(const std::string& home, const std::vector<std::string>& args,
                     std::ostream& out, std::ostream& err);

} // namespace zv
