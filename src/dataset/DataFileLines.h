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

// The longest line kept whole. The longest record layout (a horse with five past runs) uses about
// 4,000 bytes; a longer line is damage, and holding it whole would let one line of a damaged or
// hostile file take as much memory as the file is long.
inline constexpr size_t kMaxDataLineLength = 16 * 1024;

struct DataFileLines {
    LineList lines;
    int dropped = 0;            // lines beyond the capacity
    int overlong = 0;           // kept lines cut to kMaxDataLineLength
    int firstOverlongLine = -1; // 0-based index of the first of them, -1 when none
};

// Reads the file at `path` into at most `capacity` lines. Memory holds the kept lines only, each
// cut to kMaxDataLineLength: the rest of an oversized file, and of an over-long line, is read a
// piece at a time and only scanned.
Result<DataFileLines> ReadDataFileLines(const std::filesystem::path& path, int capacity,
                                        FileAccess access);

// The same split of bytes already in memory; the kept lines are copied into the list.
DataFileLines SplitDataFileLines(std::string_view bytes, int capacity);

} // namespace zv
