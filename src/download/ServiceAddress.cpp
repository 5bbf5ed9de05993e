/*
 * Parses and checks addresses of the data service, and asks libcurl how it would read a URL.
 * ParseServiceAddress splits the text into query, path, port and host and checks each with
 * IsSafePath, the port rules and IsHostText. It then rebuilds the URL with AddressUrl and rejects
 * it unless CurlHost reads back the same host. AppendPath extends a checked address and checks the
 * path again. CurlHost, CurlOrigin and WithoutUserInformation work on libcurl's own parse through
 * ParsedByCurl and Part, and ShownAddress masks control bytes for display.
 */
#include "download/ServiceAddress.h"

#include <curl/curl.h>
#include <memory>

namespace zv {
namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsHex(char c) {
    return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

int HexValue(char c) {
    // Valid only after IsHex: OR-ing 0x20 lowers an ASCII letter, so 'B' becomes 'b' and gives 11.
    return IsDigit(c) ? c - '0' : (c | 0x20) - 'a' + 10;
}

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

// Labels of letters, digits, "-" and "_" between single dots (an IPv4 address is such a name),
// or an IPv6 address in brackets.
bool IsHostText(std::string_view host) {
    // 253 characters is the longest DNS name.
    if (host.empty() || host.size() > 253)
        return false;
    if (host.front() == '[') {
        // "[::]" is the shortest bracketed form at four characters; inside the brackets only the
        // characters are checked, not their layout.
        if (host.size() < 4 || host.back() != ']')
            return false;
        for (const char c : host.substr(1, host.size() - 2))
            if (!IsHex(c) && c != ':' && c != '.')
                return false;
        return true;
    }
    size_t label = 0;
    for (const char c : host) {
        if (c == '.') {
            if (label == 0)
                return false;
            label = 0;
        } else if (IsDigit(c) || (Lower(c) >= 'a' && Lower(c) <= 'z') || c == '-' || c == '_') {
            // A DNS label holds at most 63 characters.
            if (++label > 63)
                return false;
        } else {
            return false;
        }
    }
    return label > 0; // no empty label, no trailing dot
}

// Letters, digits, "/" and the listed marks; "%", "?", "#", "@", ":" and "\" are not path bytes
// here.
bool IsPathByte(char c) {
    if (IsDigit(c) || (Lower(c) >= 'a' && Lower(c) <= 'z'))
        return true;
    for (const char allowed : std::string_view("/-._~!$&'()*+,;="))
        if (c == allowed)
            return true;
    return false;
}

using Url = std::unique_ptr<CURLU, decltype(&curl_url_cleanup)>;

// libcurl's reading of the address; null when it refuses it.
Url ParsedByCurl(const std::string& url) {
    Url parsed(curl_url(), curl_url_cleanup);
    if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK)
        return Url(nullptr, curl_url_cleanup);
    return parsed;
}

std::string Part(CURLU* url, CURLUPart which, unsigned flags = 0) {
    char* text = nullptr;
    // A failed lookup and a missing part both give empty text.
    if (curl_url_get(url, which, &text, flags) != CURLUE_OK || !text)
        return {};
    std::string out(text);
    curl_free(text);
    return out;
}

} // namespace

bool IsSafePath(std::string_view path) {
    // An empty segment is refused anywhere, as in "/a//b".
    if (path.find("//") != std::string_view::npos)
        return false;
    for (size_t i = 0; i < path.size(); ++i) {
        const char c = path[i];
        if (c == '%') {
            if (i + 2 >= path.size() || !IsHex(path[i + 1]) || !IsHex(path[i + 2]))
                return false;
            const int decoded = HexValue(path[i + 1]) * 16 + HexValue(path[i + 2]);
            // Escapes that decode to control bytes or to any of these characters are refused, so
            // "%2e" or "%2F" cannot turn into a dot segment or a separator once libcurl or the
            // server decodes them.
            if (decoded < 0x20 || decoded == 0x7F ||
                std::string_view("/\\@:?#%.").find(static_cast<char>(decoded)) !=
                    std::string_view::npos)
                return false;
            i += 2;
        } else if (!IsPathByte(c)) {
            return false;
        }
    }
    // "." and ".." segments: libcurl removes them, and the path asked would not be the one given.
    size_t start = 0;
    // Using `<=` also checks the segment after the last "/": "/a/.." splits into "", "a" and "..".
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos)
            end = path.size();
        const std::string_view segment = path.substr(start, end - start);
        if (segment == "." || segment == "..")
            return false;
        start = end + 1;
    }
    return true;
}

std::optional<ServiceAddress> ParseServiceAddress(std::string_view scheme, std::string_view text) {
    if (scheme != "https" && scheme != "http")
        return std::nullopt;
    ServiceAddress address;
    address.scheme = std::string(scheme);
    // The query starts at the first "?"; later "?" and "%" are allowed inside it.
    const size_t question = text.find('?');
    if (question != std::string_view::npos) {
        const std::string_view query = text.substr(question + 1);
        for (const char c : query)
            if (!IsPathByte(c) && c != '?' && c != '%')
                return std::nullopt;
        address.query = std::string(query);
        text = text.substr(0, question);
    }
    const size_t slash = text.find('/');
    // The authority is everything before the first "/", and the path keeps that leading "/".
    std::string_view authority = text.substr(0, slash);
    if (slash != std::string_view::npos) {
        address.path = std::string(text.substr(slash));
        if (!IsSafePath(address.path))
            return std::nullopt;
    }
    // The port: digits after the last ":" outside an IPv6 address's brackets.
    const size_t colon = authority.rfind(':');
    const size_t bracket = authority.rfind(']');
    // In "[::1]:8080" the last colon follows "]" and starts a port; in "[::1]" it lies inside the
    // brackets and there is no port.
    if (colon != std::string_view::npos && (bracket == std::string_view::npos || colon > bracket)) {
        const std::string_view digits = authority.substr(colon + 1);
        // At most five digits keeps the int from overflowing; "0" still fails the range check
        // below.
        if (digits.empty() || digits.size() > 5)
            return std::nullopt;
        int port = 0;
        for (const char c : digits) {
            if (!IsDigit(c))
                return std::nullopt;
            port = port * 10 + (c - '0');
        }
        if (port < 1 || port > 65535)
            return std::nullopt;
        address.port = port;
        authority = authority.substr(0, colon);
    }
    if (!IsHostText(authority))
        return std::nullopt;
    for (const char c : authority)
        address.host += Lower(c);
    // What libcurl reads must be what was checked: it rewrites some hosts (a number such as
    // "2130706433" is 127.0.0.1 to it).
    if (CurlHost(AddressUrl(address)) != address.host)
        return std::nullopt;
    return address;
}

std::optional<ServiceAddress> AppendPath(const ServiceAddress& address, std::string_view path) {
    // Appended text would land after the query, so an address that has one is refused.
    if (!address.query.empty())
        return std::nullopt;
    // Without a leading "/" the text would join the host in AddressUrl: host "a.b" plus "x" would
    // read as host "a.bx".
    if (address.path.empty() && !path.empty() && path.front() != '/')
        return std::nullopt;
    ServiceAddress joined = address;
    joined.path += path;
    if (!IsSafePath(joined.path))
        return std::nullopt;
    return joined;
}

std::string AddressUrl(const ServiceAddress& address) {
    std::string url = address.scheme + "://" + address.host;
    // Port 0 means none was given, and the scheme's default applies.
    if (address.port != 0)
        url += ":" + std::to_string(address.port);
    // An empty path is sent as "/".
    url += address.path.empty() ? "/" : address.path;
    if (!address.query.empty())
        url += "?" + address.query;
    return url;
}

std::string CurlHost(const std::string& url) {
    const Url parsed = ParsedByCurl(url);
    // A user name or password in the URL gives an empty host, so such a URL never matches a
    // checked host.
    if (!parsed || !Part(parsed.get(), CURLUPART_USER).empty() ||
        !Part(parsed.get(), CURLUPART_PASSWORD).empty())
        return {};
    std::string host = Part(parsed.get(), CURLUPART_HOST);
    for (auto& c : host)
        c = Lower(c);
    // Trailing dots are dropped, so "a.b." compares equal to "a.b".
    while (!host.empty() && host.back() == '.')
        host.pop_back();
    return host;
}

std::string WithoutUserInformation(const std::string& url) {
    const Url parsed = ParsedByCurl(url);
    // User, password and login options are each cleared, and any failure gives an empty result.
    if (!parsed || curl_url_set(parsed.get(), CURLUPART_USER, nullptr, 0) != CURLUE_OK ||
        curl_url_set(parsed.get(), CURLUPART_PASSWORD, nullptr, 0) != CURLUE_OK ||
        curl_url_set(parsed.get(), CURLUPART_OPTIONS, nullptr, 0) != CURLUE_OK)
        return {};
    return Part(parsed.get(), CURLUPART_URL);
}

std::string CurlOrigin(const std::string& url) {
    const Url parsed = ParsedByCurl(url);
    if (!parsed)
        return {};
    // Going through CurlHost applies the same lowering, trailing-dot removal and refusal of user
    // information.
    const std::string host = CurlHost(url);
    if (host.empty())
        return {};
    std::string scheme = Part(parsed.get(), CURLUPART_SCHEME);
    for (auto& c : scheme)
        c = Lower(c);
    return scheme + "://" + host + ":" + Part(parsed.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
}

std::string ShownAddress(std::string_view text) {
    std::string shown;
    for (const char c : text)
        shown += static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? '?' : c;
    return shown;
}

} // namespace zv
