#pragma once
// zv-cli's file commands: `export KIND OUTFILE [RACE]` and `import ARCHIVE.lzh`.

#include "archive/ImportArchive.h"

#include <ostream>
#include <string>
#include <vector>

namespace zv {

int RunExportCommand(const std::string& home, const std::vector<std::string>& args,
                     std::ostream& out, std::ostream& err);
int RunImportCommand(const std::string& home, const std::vector<std::string>& args,
                     std::ostream& out, std::ostream& err);

// The archive import as the window runs it, into the program folder `home` (made when missing):
// its messages on err, the batch run when the day's GAP data file is missing (its output on out
// and err). The import's outcome; the folder that cannot be made is NotLoaded, told on err.
ImportResult ImportIntoProgramFolder(const std::string& home, const std::string& archive,
                                     std::ostream& out, std::ostream& err);

} // namespace zv
