// Writes the CP932 conversion tables as C++ source, asked of this machine's iconv at build time,
// so that the program converts with the same mapping (glibc's, its vendor extensions and its
// gaps) without opening iconv at run time.
//
// Usage: zv-cp932-tables OUTPUT.cpp
//
// The tables (see Cp932Tables.h):
//   kCp932Lead[256]         whether a byte starts a double-byte character
//   kCp932SingleUtf8[256]   the UTF-8 of each single byte, U+FFFD for one that starts none
//   kCp932PairUtf8[65536]   the UTF-8 of each pair lead * 256 + trail, 0 where there is none
//   kCp932FromBmp[65536]    the CP932 bytes of each code point below U+10000 (lead * 256 +
//                           trail, or the single byte), kNoCp932 where there is none
// UTF-8 is packed with its bytes from the low end and its length in the top byte.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <iconv.h>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t kNone = 0xFFFFFFFF;

// `in` converted whole in one call; nothing when iconv stops short of its end. `incomplete`
// tells an input that only starts a character.
std::optional<std::string> convertWhole(iconv_t cd, const std::string& in,
                                        bool* incomplete = nullptr) {
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char out[16];
    char* dst = out;
    size_t dstLeft = sizeof out;
    const size_t rc = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    if (incomplete)
        *incomplete = rc == static_cast<size_t>(-1) && errno == EINVAL;
    if (rc == static_cast<size_t>(-1) || srcLeft != 0)
        return std::nullopt;
    return std::string(out, static_cast<size_t>(dst - out));
}

// The one character `in` converts to (UTF-32LE), or kNone when it is not one whole character.
std::uint32_t toUnicode(iconv_t cd, const std::string& in, bool* incomplete = nullptr) {
    const auto out = convertWhole(cd, in, incomplete);
    if (!out || out->size() != 4)
        return kNone;
    const auto byte = [&](size_t k) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>((*out)[k]));
    };
    return byte(0) | byte(1) << 8 | byte(2) << 16 | byte(3) << 24;
}

std::uint32_t packedUtf8(std::uint32_t c) {
    if (c < 0x80)
        return c | 1u << 24;
    if (c < 0x800)
        return (0xC0 | c >> 6) | (0x80 | (c & 0x3F)) << 8 | 2u << 24;
    return (0xE0 | c >> 12) | (0x80 | (c >> 6 & 0x3F)) << 8 | (0x80 | (c & 0x3F)) << 16 | 3u << 24;
}

std::string utf8(std::uint32_t c) {
    const std::uint32_t packed = packedUtf8(c);
    std::string s;
    for (unsigned k = 0; k < packed >> 24; ++k)
        s += static_cast<char>(packed >> 8 * k & 0xFF);
    return s;
}

void writeArray(std::FILE* f, const char* declaration, const std::vector<std::uint32_t>& values) {
    std::fprintf(f, "%s = {", declaration);
    for (size_t i = 0; i < values.size(); ++i)
        std::fprintf(f, "%s0x%X,", i % 12 == 0 ? "\n    " : " ", values[i]);
    std::fprintf(f, "\n};\n\n");
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: zv-cp932-tables OUTPUT.cpp\n");
        return 2;
    }
    const iconv_t decode = iconv_open("UTF-32LE", "CP932");
    const iconv_t encode = iconv_open("CP932", "UTF-8");
    if (decode == reinterpret_cast<iconv_t>(-1) || encode == reinterpret_cast<iconv_t>(-1)) {
        std::fprintf(stderr, "zv-cp932-tables: iconv cannot convert between CP932 and Unicode\n");
        return 1;
    }

    std::vector<std::uint32_t> lead(256), single(256), pairs(65536), fromBmp(65536, 0xFFFF);
    for (unsigned b = 0; b < 256; ++b) {
        bool incomplete = false;
        const std::uint32_t c =
            toUnicode(decode, std::string(1, static_cast<char>(b)), &incomplete);
        lead[b] = c == kNone && incomplete;
        single[b] = packedUtf8(c == kNone || c >= 0x10000 ? 0xFFFD : c);
        if (c != kNone && c >= 0x10000) {
            std::fprintf(stderr, "zv-cp932-tables: byte %02X maps beyond U+FFFF\n", b);
            return 1;
        }
    }
    for (unsigned l = 0; l < 256; ++l) {
        if (!lead[l])
            continue;
        for (unsigned t = 0; t < 256; ++t) {
            const std::uint32_t c =
                toUnicode(decode, std::string{static_cast<char>(l), static_cast<char>(t)});
            if (c == kNone)
                continue;
            if (c >= 0x10000) {
                std::fprintf(stderr, "zv-cp932-tables: %02X%02X maps beyond U+FFFF\n", l, t);
                return 1;
            }
            pairs[l * 256 + t] = packedUtf8(c);
        }
    }
    for (std::uint32_t c = 0; c < 0x10000; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF)
            continue; // surrogates are no characters
        const auto out = convertWhole(encode, utf8(c));
        if (!out)
            continue;
        const auto byte = [&](size_t k) { return static_cast<unsigned char>((*out)[k]); };
        if (out->size() == 1)
            fromBmp[c] = byte(0);
        else if (out->size() == 2)
            fromBmp[c] = static_cast<std::uint32_t>(byte(0)) << 8 | byte(1);
    }

    std::FILE* f = std::fopen(argv[1], "w");
    if (!f) {
        std::perror(argv[1]);
        return 1;
    }
    std::fprintf(f, "// Generated at build time by zv-cp932-tables from this machine's iconv.\n"
                    "#include \"dataset/Cp932Tables.h\"\n\nnamespace zv {\n\n");
    writeArray(f, "const bool kCp932Lead[256]", lead);
    writeArray(f, "const std::uint32_t kCp932SingleUtf8[256]", single);
    writeArray(f, "const std::uint32_t kCp932PairUtf8[65536]", pairs);
    writeArray(f, "const std::uint16_t kCp932FromBmp[65536]", fromBmp);
    std::fprintf(f, "} // namespace zv\n");
    if (std::fclose(f) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    iconv_close(decode);
    iconv_close(encode);
    return 0;
}
