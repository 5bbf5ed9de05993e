#pragma once
// What one request to the data service sends: worked out from the provider, the credentials and
// the current proxy settings before any connection is made, so every rule can be checked
// without a network.

#include <optional>
#include <string>
#include <vector>

namespace zv {

inline constexpr const char* kProviderBiglobe = "BIGLOBE";
inline constexpr const char* kProviderNifty = "@nifty";

// The proxy the user gave for this run of the program (nothing stores it).
struct ProxySettings {
    std::string address; // as typed; blanks only means no proxy
    std::string userId;
    std::string password;
    int port = 0;
};

enum class RequestKind { Page, File };

struct ProxyCredentials {
    std::string userId;
    std::string password;
};

// Basic credentials for the server asked: libcurl builds the Authorization header from them, and
// drops it on a redirect to another host.
struct ServerCredentials {
    std::string userId;
    std::string password;
    bool operator==(const ServerCredentials&) const = default;
};

struct RequestSettings {
    std::string method;                           // "GET", or "POST" with an empty body
    bool http10 = false;                          // HTTP 1.0 instead of 1.1
    std::vector<std::string> headers;             // complete header lines, in sending order
    std::optional<ServerCredentials> credentials; // sent as Basic authentication
    std::optional<std::string> proxy;             // proxy host as typed; nullopt: no proxy at all
    int proxyPort = 0;
    std::optional<ProxyCredentials> proxyCredentials; // answered only when the proxy asks
    bool followRedirects = true;
};

// Page: basic credentials only when user ID and password are both non-empty; GET.
// File: basic credentials always (both may be empty); "@nifty" POSTs an empty body.
// "@nifty" speaks HTTP 1.0, every other provider text HTTP 1.1.
RequestSettings BuildRequestSettings(RequestKind kind, const std::string& provider,
                                     const std::string& userId, const std::string& password,
                                     const ProxySettings& proxy);

} // namespace zv
