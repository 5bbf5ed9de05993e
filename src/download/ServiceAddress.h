#pragma once
// Addresses of the data service, built from parts. settei.txt writes a host and a path as texts
// to be glued together ("https://" + host + path), and glued text lets a path reach back into
// the authority: "@elsewhere:80/" turns the trusted host into user information, ".elsewhere/"
// into a subdomain of another name, ":8080/" into another port. So each part is read and checked
// on its own, the address is put together from the parts, and libcurl's own parser reads the
// result back before any request goes out: what is checked is the host libcurl will contact.

#include <optional>
#include <string>
#include <string_view>

namespace zv {

struct ServiceAddress {
    std::string scheme; // "https" or "http"
    std::string host;   // lower case; an IPv6 address in brackets
    int port = 0;       // 0: the scheme's own
    std::string path;   // empty, or beginning with "/"
    std::string query;  // without "?"; empty for none
};

// "host[:port][/path][?query]" as settei.txt and the option file write an address without its
// scheme. nullopt for anything else: user information ("@"), "\\", blanks, control or non-ASCII
// bytes, a port that is not 1 to 65535, a host that is not a name or an IP address, a path as
// SafePath refuses it, a fragment.
std::optional<ServiceAddress> ParseServiceAddress(std::string_view scheme, std::string_view text);

// Whether text may stand in an address's path: "/", letters, digits and "-._~!$&'()*+,;=", and
// "%XX" that does not stand for a separator ("/", "\\", "@", ":", "?", "#", "%", ".") or a
// control byte; no ":" (a port), no "//" (a host), no "." or ".." segment, nothing else.
bool IsSafePath(std::string_view path);

// The address with path appended to its path, or nullopt when the result is not a safe path or
// the address has a query. An address without a path takes only a path that begins with "/":
// any other text would continue the host.
std::optional<ServiceAddress> AppendPath(const ServiceAddress& address, std::string_view path);

// "scheme://host[:port]path[?query]".
std::string AddressUrl(const ServiceAddress& address);

// The host libcurl reads in url, in lower case without a trailing dot; empty when libcurl
// refuses the address or it carries user information.
std::string CurlHost(const std::string& url);

// url without user information ("user:password@"), as libcurl writes it back; empty when
// libcurl refuses the address.
std::string WithoutUserInformation(const std::string& url);

// The scheme, host and port libcurl reads in url ("https://example.jp:443"), for telling
// whether a redirect stays with the server asked; empty when libcurl refuses the address.
std::string CurlOrigin(const std::string& url);

// The text shown in a message: control bytes as "?" (the address came from the network).
std::string ShownAddress(std::string_view text);

} // namespace zv
