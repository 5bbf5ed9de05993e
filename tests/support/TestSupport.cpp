/*
 * Test helpers for a temporary folder, whole-file byte reads and writes, and placing text into
 * fixed-width lines at 1-based positions.
 */
#include "support/TestSupport.h"

#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace zv::test {

TempDir::TempDir() {
    std::random_device rd;
    // create_directory returns false when the name exists, so up to 100 random names are tried
    // before giving up.
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto candidate = std::filesystem::temp_directory_path() /
                         ("zvtest-" + std::to_string(rd()) + std::to_string(attempt));
        if (std::filesystem::create_directory(candidate)) {
            path_ = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot create a temporary folder");
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code overload keeps the destructor from throwing when removal fails.
    std::filesystem::remove_all(path_, ec);
}

std::string readFileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void writeFileBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

void put(std::string& line, size_t pos, const std::string& value) {
    // Grows with blanks when the value runs past the end: a 10-byte line with pos 9 and a 3-byte
    // value becomes 11 bytes.
    if (line.size() < pos - 1 + value.size())
        line.resize(pos - 1 + value.size(), ' ');
    line.replace(pos - 1, value.size(), value);
}

void put(LineList& lines, size_t i, size_t pos, const std::string& value) {
    std::string line(lines.at(i));
    put(line, pos, value);
    lines.set(i, line);
}

std::vector<std::string> texts(const LineList& lines) {
    return {lines.begin(), lines.end()};
}

} // namespace zv::test
