/*
 * Turns a request kind, provider, credentials and proxy settings into a RequestSettings value
 * without touching the network. "@nifty" selects HTTP 1.0 and a POST for files. Credentials go
 * with every file request, and with pages only when both are non-empty.
 */
#include "download/RequestSettings.h"

#include "dataset/TextHelpers.h"

namespace zv {

RequestSettings BuildRequestSettings(RequestKind kind, const std::string& provider,
                                     const std::string& userId, const std::string& password,
                                     const ProxySettings& proxy) {
    RequestSettings s;
    const bool nifty = provider == kProviderNifty;
    s.http10 = nifty;
    s.method = kind == RequestKind::File && nifty ? "POST" : "GET";
    s.headers = {"Accept: text/html, */*", "User-Agent: Mozilla/3.0 (compatible; Indy Library)"};
    const bool sendCredentials =
        kind == RequestKind::File || (!userId.empty() && !password.empty());
    if (sendCredentials)
        s.credentials = ServerCredentials{userId, password};
    if (s.method == "POST")
        s.headers.push_back("Content-Length: 0");
    if (!Trim(proxy.address).empty()) {
        s.proxy = proxy.address;
        s.proxyPort = proxy.port;
        // Proxy credentials need both fields non-blank; otherwise the proxy is used without them.
        if (!Trim(proxy.userId).empty() && !Trim(proxy.password).empty())
            s.proxyCredentials = ProxyCredentials{proxy.userId, proxy.password};
    }
    return s;
}

} // namespace zv
