#pragma once
// Writing the text files the program produces: CP932 lines, each ended by CR LF, the last one
// included, written in one go.

#include "dataset/Result.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zv {

// The file's bytes: every line followed by CR LF.
std::string JoinLines(const std::vector<std::string>& lines);

// Writes `bytes` to `path`, replacing the file. The file is written beside its final name and
// moved over it, so a failed write never leaves half a file. The error names the file.
Result<bool> WriteFileBytes(const std::string& path, std::string_view bytes);

// Writes the lines to `path`, replacing the file. The file is written beside its final name and
// moved over it, so a failed write never leaves half a file. The error names the file.
Result<bool> WriteLinesFile(const std::string& path, const std::vector<std::string>& lines);

// The question asked before an export replaces a file.
std::string OverwriteQuestion();

// True when `path` may be written: it does not exist, or `ask` (shown the overwrite question,
// Yes/Cancel) answers yes.
bool ConfirmOverwrite(const std::string& path,
                      const std::function<bool(const std::string& question)>& ask);

} // namespace zv
