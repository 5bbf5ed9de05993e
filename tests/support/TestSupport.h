#pragma once

#include "dataset/LineList.h"

#include <filesystem>
#include <string>
#include <vector>

namespace zv::test {

// A fresh empty folder, removed with its contents when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::string str() const { return path_.string(); }

private:
    std::filesystem::path path_;
};

std::string readFileBytes(const std::filesystem::path& path);
void writeFileBytes(const std::filesystem::path& path, const std::string& bytes);

// A line of `length` blanks with `value` placed at 1-based position `pos` (grown as needed).
void put(std::string& line, size_t pos, const std::string& value);
// The same on line i of a day's file.
void put(LineList& lines, size_t i, size_t pos, const std::string& value);
// The lines as strings, for comparisons and for writing files.
std::vector<std::string> texts(const LineList& lines);

} // namespace zv::test

namespace zv::test {
// A race name field: the text padded with blanks to 30 bytes.
inline std::string padRight30(std::string s) {
    s.resize(30 > s.size() ? 30 : s.size(), ' ');
    return s;
}
} // namespace zv::test
