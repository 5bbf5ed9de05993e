#pragma once
// The two requests every exchange with the data service goes through. Each request runs on a
// fresh libcurl handle: no connection, cookie or credential outlives it. Transfer failures never
// escape: a page turns into the status code as text, a file into false with nothing left on disk.

#include "dataset/Result.h"
#include "download/RequestSettings.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace zv {

struct HttpOptions {
    ProxySettings proxy;
    // A PEM file of certificate authorities to trust instead of the system store (a test CA,
    // a company proxy). Certificates are always verified.
    std::string caFile;
    long connectTimeoutSeconds = 30;
    // A transfer that receives nothing for this long is a failed transfer, not a hang.
    long stallTimeoutSeconds = 60;
};

// Called from inside the blocking request: begin with the announced total size (0 when the
// server announces none), work with the byte count so far, end once the body is over.
struct TransferProgress {
    std::function<void(std::int32_t total)> begin;
    std::function<void(std::int64_t count)> work;
    std::function<void()> end;
    // Asked while the transfer runs, also while nothing arrives: true breaks it off, which is a
    // failed transfer (a file is removed). May be empty.
    std::function<bool()> cancelled;
};

// A login page larger than this is not one: the transfer is broken off.
inline constexpr size_t kMaxPageBytes = 16 * 1024 * 1024;

// The page text with CR LF after every line; on failure the status code as text + CR LF
// ("403\r\n"), "-1\r\n" when no HTTP status came back (no connection, TLS refused, a transfer
// broken off, a page beyond kMaxPageBytes).
std::string RequestPage(const HttpOptions& options, const std::string& provider,
                        const std::string& userId, const std::string& password,
                        const std::string& url, const TransferProgress* progress = nullptr);

// Fetches url into localPath, replacing the file (emptied before the request). true when the
// transfer completed; false removes the file. A local file that cannot be created is the error,
// raised before anything is sent.
Result<bool> RequestFile(const HttpOptions& options, const std::string& provider,
                         const std::string& userId, const std::string& password,
                         const std::string& url, const std::string& localPath,
                         const TransferProgress* progress = nullptr);

// The gauge value for count of total bytes, rounded to the nearest integer with ties to even;
// nullopt when the total is unknown (0 or less).
std::optional<int> GaugePercent(std::int64_t count, std::int64_t total);

// Lines of a page body joined again with CR LF after every line (LF, CR LF and lone CR end lines).
std::string JoinLinesCrLf(const std::string& body);

} // namespace zv
