#include "archive/MemberNames.h"

#include "dataset/Cp932.h"

#include <vector>

namespace zv {
namespace {

constexpr size_t kMaxFileNameLength = 255;

bool isControl(unsigned char b) {
    return b < 0x20 || b == 0x7F;
}

// A name part that is a plain file name: not empty, not "." or "..", no separator, drive colon or
// control byte. A backslash counts only as a whole character, not as the trail byte of a
// double-byte character (such as "ソ", 0x83 0x5C).
bool isPlainName(std::string_view part) {
    if (part.empty() || part == "." || part == ".." || part.size() > kMaxFileNameLength)
        return false;
    for (size_t i = 0; i < part.size(); ++i) {
        const auto b = static_cast<unsigned char>(part[i]);
        if (isLeadByte(b) && i + 1 < part.size()) {
            ++i;
            continue;
        }
        if (b == '/' || b == '\\' || b == ':' || isControl(b))
            return false;
    }
    return true;
}

std::vector<std::string_view> splitDirectory(std::string_view directory) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (size_t i = 0; i <= directory.size(); ++i) {
        if (i == directory.size() || directory[i] == '/') {
            if (i > start)
                parts.push_back(directory.substr(start, i - start));
            start = i + 1;
        }
    }
    return parts;
}

} // namespace

std::optional<std::string> SafeMemberFileName(std::string_view directory,
                                              std::string_view fileName) {
    if (!isPlainName(fileName))
        return std::nullopt;
    if (!directory.empty() && (directory.front() == '/' || directory.front() == '\\'))
        return std::nullopt;
    for (std::string_view part : splitDirectory(directory))
        if (!isPlainName(part))
            return std::nullopt;
    return std::string(fileName);
}

std::string FoldCase(std::string_view name) {
    std::string out(name);
    for (size_t i = 0; i < out.size(); ++i) {
        const auto b = static_cast<unsigned char>(out[i]);
        if (isLeadByte(b)) {
            ++i;
        } else if (b >= 'A' && b <= 'Z') {
            out[i] = static_cast<char>(b - 'A' + 'a');
        }
    }
    return out;
}

bool SameFileName(std::string_view a, std::string_view b) {
    return FoldCase(a) == FoldCase(b);
}

std::string PrintableMemberName(std::string_view name) {
    std::string out(name);
    for (char& c : out)
        if (isControl(static_cast<unsigned char>(c)))
            c = '?';
    return out;
}

} // namespace zv
