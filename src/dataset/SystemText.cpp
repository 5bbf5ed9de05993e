#include "dataset/SystemText.h"

#include "dataset/Cp932.h"

#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <langinfo.h>

namespace zv {

namespace {

// The encoding of the system's texts. The C locale's is ASCII, whose messages never leave it: a
// byte beyond ASCII there comes from a file name, which is UTF-8 on this system.
std::string_view LocaleCodeset() {
    const char* codeset = nl_langinfo(CODESET);
    if (!codeset || !*codeset || std::strcmp(codeset, "ANSI_X3.4-1968") == 0)
        return "UTF-8";
    return codeset;
}

// `text` from the locale's encoding to `target`; what cannot be converted becomes "?".
std::string FromLocale(std::string_view text, const char* target) {
    // ASCII needs no conversion, whatever the locale calls its encoding.
    bool ascii = true;
    for (const char c : text)
        ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    if (ascii)
        return std::string(text);
    const iconv_t cd = iconv_open(target, std::string(LocaleCodeset()).c_str());
    if (cd == reinterpret_cast<iconv_t>(-1))
        return std::string(text);
    std::string out;
    char* src = const_cast<char*>(text.data());
    size_t srcLeft = text.size();
    char buffer[512];
    while (srcLeft > 0) {
        char* dst = buffer;
        size_t dstLeft = sizeof buffer;
        const size_t rc = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        out.append(buffer, static_cast<size_t>(dst - buffer));
        if (rc == static_cast<size_t>(-1) && errno != E2BIG) {
            // Not text in the locale's encoding, or a character the target cannot hold.
            out += '?';
            ++src;
            --srcLeft;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    iconv_close(cd);
    return out;
}

} // namespace

std::string LocaleTextToCp932(std::string_view text) {
    if (LocaleCodeset() == "UTF-8")
        return toCp932(text); // the common case, by the program's own table
    return FromLocale(text, "CP932");
}

std::string LocaleTextToUtf8(std::string_view text) {
    if (LocaleCodeset() == "UTF-8")
        return std::string(text);
    return FromLocale(text, "UTF-8");
}

std::string SystemReason(int errnum) {
    char buffer[256];
    // The GNU strerror_r: returns the text, which may or may not be in `buffer`.
    return LocaleTextToCp932(strerror_r(errnum, buffer, sizeof buffer));
}

std::string SystemReason(const std::error_code& ec) {
    return LocaleTextToCp932(ec.message());
}

} // namespace zv
