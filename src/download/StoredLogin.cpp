/*
 * Reads the desktop program's login settings from ini text. ReadStoredLogin parses the text and
 * takes four values from group "Data". Each value passes through IniValueText, which trims blanks,
 * drops quotes, resolves backslash escapes (hex and octal ones become code points written as
 * UTF-8) and turns a leading "@@" into "@". Provider "0" or "1" picks a provider constant, and the
 * user ID is converted to CP932.
 */
#include "download/StoredLogin.h"

#include "dataset/Cp932.h"
#include "download/OptionFiles.h"
#include "download/RequestSettings.h"
#include "download/ServiceConfig.h"

#include <cstdint>

namespace zv {
namespace {

// Writes cp in one to four UTF-8 bytes; for example 0xE9 gives 0xC3 0xA9.
void AppendUtf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | cp >> 6);
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | cp >> 12);
        out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        // Masking with 0x07 keeps the first byte between 0xF0 and 0xF7 for any cp.
        out += static_cast<char>(0xF0 | (cp >> 18 & 0x07));
        out += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Returns -1 for a non-hex character, which ends the digit loop of a "\x" escape.
int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

std::string IniValueText(std::string_view raw) {
    while (!raw.empty() && (raw.front() == ' ' || raw.front() == '\t'))
        raw.remove_prefix(1);
    // A CR is trimmed only at the end, where a CRLF line ending leaves it.
    while (!raw.empty() && (raw.back() == ' ' || raw.back() == '\t' || raw.back() == '\r'))
        raw.remove_suffix(1);
    std::string out;
    bool quoted = false;
    for (size_t i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        // Quote characters are dropped wherever they stand.
        if (c == '"') {
            quoted = !quoted;
            continue;
        }
        // A backslash that is the last character is kept as itself.
        if (c != '\\' || i + 1 == raw.size()) {
            out += c;
            continue;
        }
        const char e = raw[++i];
        switch (e) {
        case 'a':
            out += '\a';
            break;
        case 'b':
            out += '\b';
            break;
        case 'f':
            out += '\f';
            break;
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        case 't':
            out += '\t';
            break;
        case 'v':
            out += '\v';
            break;
        case 'x': {
            std::uint32_t cp = 0;
            size_t n = 0;
            // Takes at most six hex digits; "\x263a" gives 0x263A, written as E2 98 BA. A "\x"
            // with no digits appends a zero byte.
            while (i + 1 < raw.size() && HexDigit(raw[i + 1]) >= 0 && n < 6) {
                cp = cp << 4 | static_cast<std::uint32_t>(HexDigit(raw[++i]));
                ++n;
            }
            AppendUtf8(out, cp);
            break;
        }
        default:
            if (e >= '0' && e <= '7') {
                std::uint32_t cp = static_cast<std::uint32_t>(e - '0');
                // Octal digits are read with no count limit.
                while (i + 1 < raw.size() && raw[i + 1] >= '0' && raw[i + 1] <= '7')
                    cp = cp << 3 | static_cast<std::uint32_t>(raw[++i] - '0');
                AppendUtf8(out, cp);
            } else {
                out += e; // "\\", "\"", "\'", "\?" and anything else: the character itself
            }
        }
    }
    // QSettings marks its own typed values with "@" and writes a text beginning with "@" as "@@".
    if (out.rfind("@@", 0) == 0)
        out.erase(0, 1);
    return out;
}

StoredLogin ReadStoredLogin(std::string_view settingsText) {
    const ServiceConfig ini = ServiceConfig::Parse(settingsText);
    StoredLogin login;
    const std::string provider = IniValueText(ini.Value("Data", "Provider"));
    // Any other provider text, including a missing one, leaves provider empty.
    if (provider == "0")
        login.provider = kProviderBiglobe;
    else if (provider == "1")
        login.provider = kProviderNifty;
    login.userId = toCp932(IniValueText(ini.Value("Data", "UserID")));
    login.enciphered = IniValueText(ini.Value("Data", "Password"));
    login.saveFolder = IniValueText(ini.Value("Data", "Dir"));
    return login;
}

std::string DefaultSettingsFile(const std::string& xdgConfigHome, const std::string& home) {
    return UserSettingsFile(xdgConfigHome, home);
}

} // namespace zv
