#include "dataset/Cp932.h"

#include <array>
#include <atomic>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <iconv.h>
#include <mutex>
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

// Writes the UTF-8 of `c` at `out` (at most 4 bytes); returns the end.
char* writeUtf8(char* out, char32_t c) {
    if (c < 0x80) {
        *out++ = static_cast<char>(c);
    } else if (c < 0x800) {
        *out++ = static_cast<char>(0xC0 | c >> 6);
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        *out++ = static_cast<char>(0xE0 | c >> 12);
        *out++ = static_cast<char>(0x80 | (c >> 6 & 0x3F));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
    } else {
        *out++ = static_cast<char>(0xF0 | c >> 18);
        *out++ = static_cast<char>(0x80 | (c >> 12 & 0x3F));
        *out++ = static_cast<char>(0x80 | (c >> 6 & 0x3F));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

// A character's UTF-8 packed for copying: its bytes from the low end, then its length in the
// fifth byte; 0 for no character. Four bytes stored at once then write the character (the
// bytes past its length are overwritten by whatever comes next).
std::uint64_t packedUtf8(char32_t c) {
    unsigned char bytes[4] = {};
    const auto length = static_cast<std::uint64_t>(writeUtf8(reinterpret_cast<char*>(bytes), c) -
                                                   reinterpret_cast<char*>(bytes));
    return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<std::uint64_t>(bytes[3]) << 24 |
           length << 32;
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

// CP932 → Unicode, asked of iconv (glibc's mapping, its vendor extensions and its gaps), so the
// table says exactly what iconv would. The single bytes are asked when the table is made; the
// pairs of a lead byte when a text first holds that lead byte, in one iconv call for the row,
// since a race day uses only a few dozen of the 60 lead bytes.
class Cp932Table {
public:
    static constexpr char32_t kInvalid = 0xFFFFFFFF;
    using Row = std::array<char32_t, 256>;

    Cp932Table() {
        cd_ = iconv_open("UTF-32LE", "CP932");
        if (cd_ == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error("iconv cannot convert CP932 to UTF-32LE");
        for (unsigned b = 0; b < 256; ++b) {
            const char in[1] = {static_cast<char>(b)};
            size_t consumed = 0;
            const char32_t c = one(in, 1, consumed);
            single_[b] = consumed == 1 ? c : kInvalid;
            lead_[b] = consumed == 0 && errno == EINVAL;
            packedSingle_[b] = packedUtf8(consumed == 1 ? c : char32_t{0xFFFD});
        }
    }
    ~Cp932Table() { iconv_close(cd_); }
    Cp932Table(const Cp932Table&) = delete;
    Cp932Table& operator=(const Cp932Table&) = delete;

    bool isLead(unsigned char b) const { return lead_[b]; }
    char32_t single(unsigned char b) const { return single_[b]; }
    char32_t pair(unsigned char l, unsigned char t) {
        // A flag read, not call_once: call_once is a library call for every double-byte
        // character, and the JSON output converts tens of thousands of them.
        if (!rowMade_[l].load(std::memory_order_acquire)) {
            std::lock_guard lock(iconvMutex_);
            if (!rowMade_[l].load(std::memory_order_relaxed)) {
                makeRow(l);
                rowMade_[l].store(true, std::memory_order_release);
            }
        }
        return rows_[l][t];
    }
    // The same as packed UTF-8 (0 for no character); a single byte always gives a character,
    // U+FFFD when it starts none.
    std::uint64_t packedPair(unsigned char l, unsigned char t) {
        pair(l, t); // makes the row
        return packedRows_[l][t];
    }
    std::uint64_t packedSingle(unsigned char b) const { return packedSingle_[b]; }

private:
    // Converts `size` bytes that should make one character; `consumed` is 0 when they do not
    // (errno then tells EINVAL, an incomplete character, from EILSEQ).
    char32_t one(const char* in, size_t size, size_t& consumed) {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char* src = const_cast<char*>(in);
        size_t srcLeft = size;
        unsigned char out[8];
        char* dst = reinterpret_cast<char*>(out);
        size_t dstLeft = sizeof out;
        const size_t rc = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
        consumed = 0;
        if (rc == static_cast<size_t>(-1) || srcLeft != 0 || sizeof out - dstLeft != 4)
            return kInvalid;
        consumed = size;
        return static_cast<char32_t>(out[0] | out[1] << 8 | out[2] << 16 |
                                     static_cast<unsigned>(out[3]) << 24);
    }

    // Called with iconvMutex_ held.
    void makeRow(unsigned char lead) {
        makeRowOfCodePoints(lead);
        for (unsigned t = 0; t < 256; ++t)
            packedRows_[lead][t] = rows_[lead][t] == kInvalid ? 0 : packedUtf8(rows_[lead][t]);
    }

    void makeRowOfCodePoints(unsigned char lead) {
        Row& row = rows_[lead];
        row.fill(kInvalid);
        // All 256 pairs in one call; a pair iconv rejects is marked and stepped over.
        char in[512];
        for (unsigned t = 0; t < 256; ++t) {
            in[2 * t] = static_cast<char>(lead);
            in[2 * t + 1] = static_cast<char>(t);
        }
        unsigned char out[256 * 4];
        unsigned t = 0;
        while (t < 256) {
            iconv(cd_, nullptr, nullptr, nullptr, nullptr);
            char* src = in + 2 * t;
            size_t srcLeft = 2 * (256 - t);
            char* dst = reinterpret_cast<char*>(out);
            size_t dstLeft = sizeof out;
            const size_t rc = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
            const auto converted = static_cast<unsigned>(src - (in + 2 * t));
            if (converted % 2 != 0 || (sizeof out - dstLeft) != 2 * converted) {
                // Not one character per pair: ask pair by pair from here.
                for (; t < 256; ++t) {
                    size_t consumed = 0;
                    row[t] = one(in + 2 * t, 2, consumed);
                }
                return;
            }
            for (unsigned k = 0; k < converted / 2; ++k, ++t) {
                const unsigned char* c = out + 4 * k;
                row[t] = static_cast<char32_t>(c[0] | c[1] << 8 | c[2] << 16 |
                                               static_cast<unsigned>(c[3]) << 24);
            }
            if (rc == static_cast<size_t>(-1))
                ++t; // the rejected pair stays invalid
        }
    }

    iconv_t cd_;
    std::mutex iconvMutex_;
    std::array<char32_t, 256> single_{};
    std::array<bool, 256> lead_{};
    std::array<Row, 256> rows_{};
    std::array<std::array<std::uint64_t, 256>, 256> packedRows_{};
    std::array<std::uint64_t, 256> packedSingle_{};
    std::array<std::atomic<bool>, 256> rowMade_{};
};

Cp932Table& table() {
    static Cp932Table t;
    return t;
}

} // namespace

std::string toCp932(std::string_view utf8) {
    thread_local const IconvHandle handle("CP932", "UTF-8");
    return convert(handle.cd, utf8, "?");
}

static_assert(std::endian::native == std::endian::little,
              "packed UTF-8 is stored with its first byte lowest");

size_t Cp932Utf8Run(std::string_view cp932, size_t& i, char* out, size_t room) {
    Cp932Table& t = table();
    char* end = out;
    while (i < cp932.size() && static_cast<size_t>(end - out) + 4 <= room) {
        const auto b = static_cast<unsigned char>(cp932[i]);
        if (b < 0x80)
            break;
        // As iconv does: a byte that starts no character, or a lead byte without a valid trail
        // byte, becomes U+FFFD and only that one byte is skipped.
        std::uint64_t packed = 0;
        if (t.isLead(b) && i + 1 < cp932.size())
            packed = t.packedPair(b, static_cast<unsigned char>(cp932[i + 1]));
        if (packed) {
            i += 2;
        } else {
            ++i;
            packed = t.packedSingle(b);
        }
        std::memcpy(end, &packed, 4);
        end += packed >> 32;
    }
    return static_cast<size_t>(end - out);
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
