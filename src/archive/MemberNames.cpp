#include "archive/MemberNames.h"

#include "dataset/Cp932.h"

#include <cstdint>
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

std::uint32_t le(std::string_view raw, size_t at, size_t width) {
    std::uint32_t v = 0;
    for (size_t i = width; i-- > 0;)
        v = (v << 8) | static_cast<unsigned char>(raw[at + i]);
    return v;
}

// A stored path with every separator as '/'. A byte that follows a CP932 lead byte is part of
// its character, whatever its value.
std::string unifySeparators(std::string_view path) {
    std::string out;
    out.reserve(path.size());
    for (size_t i = 0; i < path.size(); ++i) {
        const auto b = static_cast<unsigned char>(path[i]);
        if (isLeadByte(b) && i + 1 < path.size()) {
            out += path.substr(i, 2);
            ++i;
        } else if (b == '\\' || b == '/' || b == 0xFF) {
            out += '/';
        } else {
            out += static_cast<char>(b);
        }
    }
    return out;
}

// Where a CP932 name holds the byte `c` as a character of its own, or npos.
size_t findCharacter(std::string_view name, char c) {
    for (size_t i = 0; i < name.size(); ++i) {
        if (isLeadByte(static_cast<unsigned char>(name[i])) && i + 1 < name.size())
            ++i;
        else if (name[i] == c)
            return i;
    }
    return std::string_view::npos;
}

// A link is stored as "name|target": the member's name is the part before the bar.
bool cutLinkTarget(std::string& name) {
    const size_t bar = findCharacter(name, '|');
    if (bar == std::string_view::npos)
        return false;
    name.resize(bar);
    return true;
}

// The extended headers of levels 1-3: a type byte, the data, and the size of the next header
// (`width` bytes), each size counting the whole header. Calls `use` with each type and data.
template <class Use>
bool readExtendedHeaders(std::string_view raw, size_t at, size_t width, std::uint32_t size,
                         Use use) {
    for (int count = 0; size != 0; ++count) {
        if (count > 1000 || size < 1 + width || at > raw.size() || size > raw.size() - at)
            return false;
        use(static_cast<unsigned char>(raw[at]), raw.substr(at + 1, size - 1 - width));
        const size_t next = at + size - width;
        at += size;
        size = le(raw, next, width);
    }
    return true;
}

} // namespace

std::optional<StoredMemberName> ReadStoredMemberName(std::string_view raw) {
    if (raw.size() < 22)
        return std::nullopt;
    const int level = static_cast<unsigned char>(raw[20]);
    std::optional<std::string> baseName, fileName, directory;
    bool ok = true;
    auto use = [&](unsigned type, std::string_view data) {
        if (type == 0x01)
            fileName = std::string(data);
        else if (type == 0x02)
            directory = std::string(data);
    };
    if (level == 0 || level == 1) {
        const size_t length = static_cast<unsigned char>(raw[21]);
        if (raw.size() < 22 + length)
            return std::nullopt;
        baseName = std::string(raw.substr(22, length));
        // Level 1: CRC and OS id after the name, then the size of the first extended header.
        if (level == 1 && raw.size() >= 22 + length + 5)
            ok = readExtendedHeaders(raw, 22 + length + 5, 2, le(raw, 22 + length + 3, 2), use);
    } else if (level == 2 && raw.size() >= 26) {
        ok = readExtendedHeaders(raw, 26, 2, le(raw, 24, 2), use);
    } else if (level == 3 && raw.size() >= 32) {
        ok = readExtendedHeaders(raw, 32, 4, le(raw, 28, 4), use);
    } else {
        return std::nullopt;
    }
    if (!ok || (!baseName && !fileName && !directory))
        return std::nullopt;

    StoredMemberName name;
    if (fileName)
        name.link = cutLinkTarget(*fileName);
    else if (baseName)
        name.link = cutLinkTarget(*baseName);
    std::string path = directory ? unifySeparators(*directory) : std::string();
    if (!path.empty() && path.back() != '/')
        path += '/';
    if (fileName) {
        // A file name header is one name: a separator in it is not split off but refused later.
        name.fileName = *fileName;
    } else if (baseName) {
        // Levels 0 and 1 store the whole path in the name field.
        path += unifySeparators(*baseName);
        const size_t slash = path.rfind('/');
        name.fileName = slash == std::string::npos ? path : path.substr(slash + 1);
        path.resize(slash == std::string::npos ? 0 : slash + 1);
    }
    name.directory = std::move(path);
    return name;
}

bool IsSafeMemberFolder(std::string_view directory) {
    if (!directory.empty() && (directory.front() == '/' || directory.front() == '\\'))
        return false;
    for (std::string_view part : splitDirectory(directory))
        if (!isPlainName(part))
            return false;
    return true;
}

std::optional<std::string> SafeMemberFileName(std::string_view directory,
                                              std::string_view fileName) {
    if (!isPlainName(fileName) || !IsSafeMemberFolder(directory))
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
