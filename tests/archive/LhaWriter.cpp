#include "archive/LhaWriter.h"

#include "archive/Crc16.h"

namespace zv::test {
namespace {

void put16(std::string& s, std::uint32_t v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
}
void put32(std::string& s, std::uint32_t v) {
    put16(s, v & 0xFFFF);
    put16(s, v >> 16);
}

// Method, sizes, time stamp, attribute, level: bytes 2-20 of every header. `extra`: bytes that
// the compressed size counts besides the data (the extended headers of level 1).
std::string commonFields(const LhaEntry& e, size_t extra = 0) {
    std::string s = e.method;
    put32(s, static_cast<std::uint32_t>(e.bytes.size() + extra));
    put32(s, e.length.value_or(static_cast<std::uint32_t>(e.bytes.size())));
    put32(s, 0x3A210000u); // a fixed time stamp
    s += '\x20';
    s += static_cast<char>(e.level);
    return s;
}

std::uint16_t dataCrc(const LhaEntry& e) {
    return e.crc.value_or(LhaCrc16(e.bytes));
}

std::string level0(const LhaEntry& e) {
    std::string body = commonFields(e);
    body += static_cast<char>(e.name.size());
    body += e.name;
    put16(body, dataCrc(e));
    unsigned sum = 0;
    for (unsigned char c : body)
        sum += c;
    std::string h;
    h += static_cast<char>(body.size());
    h += static_cast<char>(sum & 0xFF);
    return h + body;
}

std::string directoryHeader(const LhaEntry& e) {
    std::string dir = e.directory;
    for (char& c : dir)
        if (c == '/')
            c = '\xFF';
    return dir;
}

// Level 1: the level-0 fields with the OS id, then extended headers that count as data.
std::string level1(const LhaEntry& e) {
    std::string ext;
    if (!e.directory.empty()) {
        const std::string dir = directoryHeader(e);
        ext += '\x02';
        ext += dir;
        put16(ext, 0);
    }
    std::string body = commonFields(e, ext.size());
    body += static_cast<char>(e.name.size());
    body += e.name;
    put16(body, dataCrc(e));
    body += e.os;
    put16(body, ext.empty() ? 0u : static_cast<std::uint32_t>(ext.size()));
    unsigned sum = 0;
    for (unsigned char c : body)
        sum += c;
    std::string h;
    h += static_cast<char>(body.size());
    h += static_cast<char>(sum & 0xFF);
    return h + body + ext;
}

// Level 3: 32-bit sizes throughout, extended headers as at level 2.
std::string level3(const LhaEntry& e) {
    std::vector<std::pair<char, std::string>> ext;
    ext.push_back({'\x00', std::string(2, '\0')}); // header CRC, filled below
    ext.push_back({'\x01', e.name});
    if (!e.directory.empty())
        ext.push_back({'\x02', directoryHeader(e)});
    std::string h;
    put16(h, 4); // the word size
    h += commonFields(e);
    put16(h, dataCrc(e));
    h += e.os;
    put32(h, 0); // total size, filled below
    put32(h, static_cast<std::uint32_t>(1 + ext.front().second.size() + 4));
    size_t crcAt = 0;
    for (size_t i = 0; i < ext.size(); ++i) {
        h += ext[i].first;
        if (i == 0)
            crcAt = h.size();
        h += ext[i].second;
        put32(h, i + 1 < ext.size() ? static_cast<std::uint32_t>(1 + ext[i + 1].second.size() + 4)
                                    : 0u);
    }
    for (int i = 0; i < 4; ++i)
        h[24 + i] = static_cast<char>((h.size() >> (8 * i)) & 0xFF);
    const std::uint16_t crc = LhaCrc16(h);
    h[crcAt] = static_cast<char>(crc & 0xFF);
    h[crcAt + 1] = static_cast<char>(crc >> 8);
    return h;
}

std::string level2(const LhaEntry& e) {
    // Extended headers: type, data, then the size of the next one (0 ends the list).
    std::vector<std::pair<char, std::string>> ext;
    ext.push_back({'\x00', std::string(2, '\0')}); // header CRC, filled below
    ext.push_back({'\x01', e.name});
    if (!e.directory.empty())
        ext.push_back({'\x02', directoryHeader(e)});
    std::string h;
    put16(h, 0); // total size, filled below
    h += commonFields(e);
    put16(h, dataCrc(e));
    h += e.os;
    put16(h, static_cast<std::uint32_t>(1 + ext.front().second.size() + 2));
    size_t crcAt = 0;
    for (size_t i = 0; i < ext.size(); ++i) {
        h += ext[i].first;
        if (i == 0)
            crcAt = h.size();
        h += ext[i].second;
        put16(h, i + 1 < ext.size() ? static_cast<std::uint32_t>(1 + ext[i + 1].second.size() + 2)
                                    : 0u);
    }
    // A total size whose low byte is 0 would read as the end mark: pad by one byte.
    if ((h.size() & 0xFF) == 0)
        h += '\0';
    h[0] = static_cast<char>(h.size() & 0xFF);
    h[1] = static_cast<char>((h.size() >> 8) & 0xFF);
    const std::uint16_t crc = LhaCrc16(h);
    h[crcAt] = static_cast<char>(crc & 0xFF);
    h[crcAt + 1] = static_cast<char>(crc >> 8);
    return h;
}

} // namespace

std::string LhaMember(const LhaEntry& entry) {
    switch (entry.level) {
    case 0:
        return level0(entry) + entry.bytes;
    case 1:
        return level1(entry) + entry.bytes;
    case 3:
        return level3(entry) + entry.bytes;
    default:
        return level2(entry) + entry.bytes;
    }
}

std::string LhaArchiveBytes(const std::vector<LhaEntry>& entries) {
    std::string out;
    for (const LhaEntry& e : entries)
        out += LhaMember(e);
    out += '\0';
    return out;
}

} // namespace zv::test
