#include "dataset/Cp932.h"

#include "dataset/Cp932Tables.h"

#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <iconv.h>
#include <optional>
#include <stdexcept>

namespace zv {
namespace {

// One iconv conversion; `replacement` stands in for every byte sequence the target cannot take.
// The descriptor is opened once per thread and reset before each use.
std::string convert(iconv_t cd, std::string_view in, std::string_view replacement) {
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    std::string out;
    out.reserve(in.size() * 3 / 2 + 8);
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char buffer[1024];
    while (srcLeft > 0) {
        char* dst = buffer;
        size_t dstLeft = sizeof buffer;
        size_t rc = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        out.append(buffer, static_cast<size_t>(dst - buffer));
        if (rc == static_cast<size_t>(-1)) {
            if (errno == E2BIG)
                continue;
            // EILSEQ or EINVAL (a lone lead byte at the end): skip one byte, mark it, go on.
            out.append(replacement);
            ++src;
            --srcLeft;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    return out;
}

struct IconvHandle {
    iconv_t cd;
    IconvHandle(const char* to, const char* from) : cd(iconv_open(to, from)) {
        if (cd == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error(std::string("iconv cannot convert ") + from + " to " + to);
    }
    ~IconvHandle() { iconv_close(cd); }
    IconvHandle(const IconvHandle&) = delete;
    IconvHandle& operator=(const IconvHandle&) = delete;
};

// CP932 from the generated table when every character of `utf8` is well-formed UTF-8 below
// U+10000 that CP932 holds (always so for the program's own literals); nothing otherwise.
std::optional<std::string> toCp932ByTable(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        std::uint32_t c;
        size_t length;
        if (b < 0x80) {
            c = b;
            length = 1;
        } else if (b >= 0xC2 && b <= 0xDF) {
            c = b & 0x1Fu;
            length = 2;
        } else if (b >= 0xE0 && b <= 0xEF) {
            c = b & 0x0Fu;
            length = 3;
        } else {
            return std::nullopt;
        }
        if (i + length > utf8.size())
            return std::nullopt;
        for (size_t k = 1; k < length; ++k) {
            const auto t = static_cast<unsigned char>(utf8[i + k]);
            if ((t & 0xC0) != 0x80)
                return std::nullopt;
            c = c << 6 | (t & 0x3Fu);
        }
        if ((length == 3 && c < 0x800) || (c >= 0xD800 && c <= 0xDFFF))
            return std::nullopt; // overlong or a surrogate: not a character
        const std::uint16_t bytes = kCp932FromBmp[c];
        if (bytes == kNoCp932)
            return std::nullopt;
        if (bytes > 0xFF)
            out += static_cast<char>(bytes >> 8);
        out += static_cast<char>(bytes & 0xFF);
        i += length;
    }
    return out;
}

} // namespace

std::string toCp932(std::string_view utf8) {
    if (auto converted = toCp932ByTable(utf8))
        return std::move(*converted);
    // What the table does not hold, iconv converts with its own rules for what it cannot take.
    thread_local const IconvHandle handle("CP932", "UTF-8");
    return convert(handle.cd, utf8, "?");
}

void AppendFromCp932(std::string& out, std::string_view cp932) {
    out.reserve(out.size() + cp932.size() * 3 / 2 + 8);
    // Characters beyond ASCII are written into a piece of the stack and appended a piece at a
    // time: an append per character was most of the cost of converting.
    char piece[256];
    for (size_t i = 0; i < cp932.size();) {
        const auto b = static_cast<unsigned char>(cp932[i]);
        if (b < 0x80) {
            // Runs of ASCII are the common case and copy as they are.
            size_t j = i + 1;
            // Eight bytes at a time while none of them has its high bit set.
            for (std::uint64_t w; j + 8 <= cp932.size(); j += 8) {
                std::memcpy(&w, cp932.data() + j, sizeof w);
                if (w & 0x8080808080808080)
                    break;
            }
            while (j < cp932.size() && static_cast<unsigned char>(cp932[j]) < 0x80)
                ++j;
            out.append(cp932.data() + i, j - i);
            i = j;
            continue;
        }
        out.append(piece, Cp932Utf8Run(cp932, i, piece, sizeof piece));
    }
}

std::string fromCp932(std::string_view cp932) {
    std::string out;
    AppendFromCp932(out, cp932);
    return out;
}

} // namespace zv
