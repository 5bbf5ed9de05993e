#pragma once
// Reading a data set file into lines: CR LF, lone CR or lone LF end a line, a last line without an
// end counts, empty last lines do not, and lines beyond a capacity are only counted.

#include "dataset/LineList.h"
#include "dataset/Result.h"

#include <filesystem>
#include <string_view>

namespace zv {

// How a file's bytes are held once its lines are found.
enum class FileAccess {
    // Read into the program's own memory: safe to hold for hours while other programs (or the
    // program's own download) rewrite the file.
    Copy,
    // Mapped read-only and viewed in place: no copy and no fresh pages, for a command that ends
    // in moments. A file cut short by another program while it is mapped raises SIGBUS when a
    // line past its new end is read.
    Map,
};

struct DataFileLines {
    LineList lines;
    int dropped = 0; // lines beyond the capacity
};

// Reads the file at `path` into at most `capacity` lines. Memory holds the kept lines only: the
// rest of an oversized file is read a piece at a time to count its lines.
Result<DataFileLines> ReadDataFileLines(const std::filesystem::path& path, int capacity,
                                        FileAccess access);

// The same split of bytes already in memory; the kept lines are copied into the list.
DataFileLines SplitDataFileLines(std::string_view bytes, int capacity);

} // namespace zv
