#include "dataset/DataFileLines.h"

#include "support/TestSupport.h"

#include <functional>
#include <gtest/gtest.h>

namespace zv {
namespace {

using test::TempDir;
using test::texts;
using test::writeFileBytes;

std::string numberedLines(int count, const char* prefix) {
    std::string bytes;
    for (int i = 0; i < count; ++i)
        bytes += prefix + std::to_string(i) + (i % 2 ? "\r" : "\r\n");
    return bytes;
}

std::vector<std::string> numbered(int count, const char* prefix) {
    std::vector<std::string> lines;
    for (int i = 0; i < count; ++i)
        lines.push_back(prefix + std::to_string(i));
    return lines;
}

// Splits `bytes` in memory, and as a file both read and mapped, and checks each result.
void splitEveryWay(const std::string& bytes, int capacity,
                   const std::function<void(const DataFileLines&)>& check) {
    {
        SCOPED_TRACE("in memory");
        check(SplitDataFileLines(bytes, capacity));
    }
    TempDir dir;
    writeFileBytes(dir.path() / "f", bytes);
    for (const FileAccess access : {FileAccess::Copy, FileAccess::Map}) {
        SCOPED_TRACE(access == FileAccess::Copy ? "read" : "mapped");
        const auto file = ReadDataFileLines(dir.path() / "f", capacity, access);
        ASSERT_TRUE(file.has_value()) << file.error().message;
        check(*file);
    }
}

// Bytes in memory, a file read into memory and a mapped file are split alike: line ends of every
// kind, empty lines that count only before a line with bytes, lines beyond the capacity counted
// (empty ones among them), a CR LF split between two reads, and reading past the capacity in an
// oversized file.
TEST(DataFileLines, SplitAlikeInMemoryReadAndMapped) {
    // A file larger than any day's is read in pieces (a first of 1 MiB, then 64 KiB) once its
    // lines are only counted; the CR of a line ends one piece and its LF begins the next.
    const std::string oversized =
        "a\r\n" + std::string((size_t{16} << 20) - 4, 'x') + "\r\nb\r\n\r\n";
    struct Case {
        const char* name;
        std::string bytes;
        int capacity;
        std::vector<std::string> lines;
        int dropped;
    } cases[] = {
        {"CR LF, LF, CR", "a\r\nb\nc\rd\r\n", 10, {"a", "b", "c", "d"}, 0},
        {"no final line end", "a\r\nb", 10, {"a", "b"}, 0},
        {"empty line inside", "a\r\n\r\nb", 10, {"a", "", "b"}, 0},
        {"empty last lines are no records", "a\r\n\r\n\n\r", 10, {"a"}, 0},
        {"zero bytes", "", 10, {}, 0},
        {"only a line end", "\r\n", 10, {}, 0},
        {"beyond the capacity", "a\r\nb\r\nc\r\nd", 2, {"a", "b"}, 2},
        {"empty lines at the capacity", "a\r\n\r\n\r\nb\r\n", 2, {"a", ""}, 2},
        {"empty last lines beyond the capacity", "a\r\nb\r\n\r\n\r\n", 2, {"a", "b"}, 0},
        {"CR LF split between reads", oversized, 1, {"a"}, 2},
        {"oversized", numberedLines(30000, "E") + "\r\n\r\n", 1000, numbered(1000, "E"), 29000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        splitEveryWay(c.bytes, c.capacity, [&](const DataFileLines& file) {
            EXPECT_EQ(texts(file.lines), c.lines);
            EXPECT_EQ(file.dropped, c.dropped);
        });
    }
}

// A line longer than any record is cut to its first kMaxDataLineLength bytes, alike in memory, read
// and mapped, and counted with its place; the lines after it are read as they stand. A line of
// far more than a day file's size is skipped while it is read, not held.
TEST(DataFileLines, OverlongLinesAreCutAndCounted) {
    const size_t max = kMaxDataLineLength;
    const std::string longest(max, 'L');
    const std::string huge = std::string(size_t{20} << 20, 'h'); // read, not mapped
    struct Case {
        const char* name;
        std::string bytes;
        int capacity;
        std::vector<std::string> lines;
        int overlong;
        int first;
    } cases[] = {
        {"at the limit", "a\r\n" + longest + "\r\nb", 10, {"a", longest, "b"}, 0, -1},
        {"one byte over", "a\r\n" + longest + "x\r\nb", 10, {"a", longest, "b"}, 1, 1},
        {"last, without a line end", "a\r\n" + longest + "xyz", 10, {"a", longest}, 1, 1},
        {"huge, then CR LF and lines",
         "a\r\n" + huge + "\r\nb\r\n" + huge + "\nc",
         10,
         {"a", std::string(max, 'h'), "b", std::string(max, 'h'), "c"},
         2,
         1},
        {"huge and last", huge, 10, {std::string(max, 'h')}, 1, 0},
        {"beyond the capacity, not counted", "a\r\n" + huge + "\r\n", 1, {"a"}, 0, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        splitEveryWay(c.bytes, c.capacity, [&](const DataFileLines& file) {
            EXPECT_EQ(texts(file.lines), c.lines);
            EXPECT_EQ(file.overlong, c.overlong);
            EXPECT_EQ(file.firstOverlongLine, c.first);
        });
    }
}

// A window holds its day for hours: lines read with FileAccess::Copy stay as they were when the
// file is rewritten, or removed, by another program.
TEST(DataFileLines, ReadLinesOutliveTheirFile) {
    TempDir dir;
    const auto path = dir.path() / "f";
    writeFileBytes(path, "first\r\nsecond\r\n");
    const auto file = ReadDataFileLines(path, 10, FileAccess::Copy);
    ASSERT_TRUE(file.has_value());
    writeFileBytes(path, "x");
    std::filesystem::remove(path);
    EXPECT_EQ(texts(file->lines), (std::vector<std::string>{"first", "second"}));

    const auto missing = ReadDataFileLines(path, 10, FileAccess::Map);
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error().code, ErrorCode::IoError);
}

// Copies of a list share its bytes; a line set in one copy is not seen in the other.
TEST(DataFileLines, ListCopiesKeepTheirOwnLines) {
    LineList lines = SplitDataFileLines("a\r\nb\r\n", 10).lines;
    LineList copy = lines;
    copy.set(0, "changed");
    copy.push_back(copy.back());
    lines = LineList();
    EXPECT_EQ(texts(copy), (std::vector<std::string>{"changed", "b", "b"}));
}

} // namespace
} // namespace zv
