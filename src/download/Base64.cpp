/*
 * Encodes three bytes at a time into four alphabet characters, padding the last group with "=".
 * Decodes by pushing each known character's six bits into a bit buffer and giving out a byte
 * whenever eight bits are waiting.
 */
#include "download/Base64.h"

namespace zv {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int SextetOf(unsigned char c) {
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

} // namespace

std::string Base64Encode(std::string_view bytes) {
    std::string out;
    // Room for 4 characters per started group of 3 bytes: 4 bytes give (4 + 2) / 3 * 4 = 8.
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const unsigned v = static_cast<unsigned char>(bytes[i]) << 16 |
                           static_cast<unsigned char>(bytes[i + 1]) << 8 |
                           static_cast<unsigned char>(bytes[i + 2]);
        out += kAlphabet[v >> 18 & 63];
        out += kAlphabet[v >> 12 & 63];
        out += kAlphabet[v >> 6 & 63];
        out += kAlphabet[v & 63];
    }
    // One leftover byte makes two characters and "==", two leftover bytes make three characters
    // and "=": "M" (0x4D) gives "TQ==".
    const size_t rest = bytes.size() - i;
    if (rest > 0) {
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        if (rest == 2)
            v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        out += kAlphabet[v >> 18 & 63];
        out += kAlphabet[v >> 12 & 63];
        out += rest == 2 ? kAlphabet[v >> 6 & 63] : '=';
        out += '=';
    }
    return out;
}

std::string Base64Decode(std::string_view text) {
    std::string out;
    out.reserve(text.size() / 4 * 3 + 3);
    unsigned buffer = 0;
    int bits = 0;
    for (char c : text) {
        const int sextet = SextetOf(static_cast<unsigned char>(c));
        if (sextet < 0)
            continue;
        // The mask keeps the shift from overflowing; fewer than 14 bits are ever pending, so no
        // bit still owed is cut.
        buffer = (buffer << 6 | static_cast<unsigned>(sextet)) & 0xFFFFFF;
        bits += 6;
        if (bits >= 8) {
            // After each byte goes out, 0, 2 or 4 bits stay at the bottom of the buffer; whatever
            // is left when the text ends is dropped.
            bits -= 8;
            out += static_cast<char>(buffer >> bits & 0xFF);
        }
    }
    return out;
}

} // namespace zv
