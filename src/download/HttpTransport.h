#pragma once
// The two requests every exchange with the data service goes through. Each request runs on a
// fresh libcurl handle: no connection, cookie or credential outlives it. Transfer failures never
// escape: a page turns into the status code as text, a file into false with nothing left on disk.

#include "archive/LhaArchive.h"
#include "dataset/Result.h"
#include "download/RequestSettings.h"
#include "download/ServiceConfig.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace zv {

// What one kind of download may take: a server that sends more, or takes longer in all, is cut
// off. Each request also fails when it receives nothing for the stall time (HttpOptions).
struct TransferLimits {
    std::int64_t maxBytes = 0;
    long deadlineSeconds = 0; // the whole request, connection and redirects included
};

// A login page is a few kilobytes of HTML.
inline constexpr std::int64_t kMaxPageBytes = 1 << 20;

struct HttpOptions {
    ProxySettings proxy;
    // A PEM file of certificate authorities to trust instead of the system store (a test CA,
    // a company proxy). Certificates are always verified.
    std::string caFile;
    long connectTimeoutSeconds = 30;
    // A transfer that receives nothing for this long is a failed transfer, not a hang.
    long stallTimeoutSeconds = 60;
    // The configuration file: what is read of it at all (a few kilobytes in practice).
    TransferLimits configFile{static_cast<std::int64_t>(kServiceConfigMaxBytes), 60};
    TransferLimits loginPage{kMaxPageBytes, 60};
    // An archive: what the import opens at all; 15 minutes is 73 KB/s for the largest one.
    TransferLimits archive{static_cast<std::int64_t>(kMaxArchiveBytes), 900};
    // The hosts a request may reach, asked with the host as libcurl's own parser reads it, for
    // the address given and for every redirect before it is followed. Empty: any host.
    std::function<bool(const std::string& host)> hostAllowed;
};

// Which limits a file download runs under.
enum class FileKind { ConfigFile, Archive };

// Why a request failed, for a message that names the cause.
enum class TransferFailure {
    None,
    Certificate,   // the server's certificate is not trusted or not for that host
    SecureChannel, // no TLS session could be set up
    Unreachable,   // no connection: unknown name, port closed, no answer in connect time
    ServerStatus,  // the server answered with a status outside 2xx (status holds it)
    TooLarge,      // more than the limit of its kind (limit holds it)
    TimedOut,      // the deadline passed, or nothing arrived for the stall time
    LeftHttps,     // a redirect from HTTPS to another scheme
    Broken,        // the connection dropped mid-answer, or the answer was not HTTP
    LocalWrite,    // the local file could not be written (disk full)
    Cancelled,     // the user gave the transfer up
    NotAnArchive,  // a downloaded archive that does not list or whose CRCs fail
    UntrustedHost, // the address, or a redirect, names a host off the allow-list (or none)
};

struct TransferReport {
    TransferFailure failure = TransferFailure::None;
    long status = 0;        // ServerStatus: the HTTP status
    std::int64_t limit = 0; // TooLarge: bytes; TimedOut: the deadline in seconds
    std::string host;       // the host part of the address asked for
    std::string detail;     // libcurl's or the archive check's own words, for the record
};

// The cause in a sentence for the user (CP932); empty for None and Cancelled.
std::string DescribeTransferFailure(const TransferReport& report);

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

// The page text with CR LF after every line; on failure the status code as text + CR LF
// ("403\r\n"), "-1\r\n" when no HTTP status came back (no connection, TLS refused, a transfer
// broken off, a page beyond options.loginPage). `report`, when given, says why.
std::string RequestPage(const HttpOptions& options, const std::string& provider,
                        const std::string& userId, const std::string& password,
                        const std::string& url, const TransferProgress* progress = nullptr,
                        TransferReport* report = nullptr);

// Fetches url into localPath, replacing the file (emptied before the request). true when the
// transfer completed; false removes the file. A local file that cannot be created (a symbolic
// link at localPath is never followed) is the error, raised before anything is sent. An address
// that starts with https:// is never followed by redirect to another scheme, credentials never
// follow a redirect to another server, and no request goes to a host options.hostAllowed refuses.
Result<bool> RequestFile(const HttpOptions& options, const std::string& provider,
                         const std::string& userId, const std::string& password,
                         const std::string& url, const std::string& localPath,
                         const TransferProgress* progress = nullptr,
                         FileKind kind = FileKind::Archive, TransferReport* report = nullptr);

// The progress in percent for count of total bytes, rounded to the nearest integer with ties to
// even; nullopt when the total is unknown (0 or less).
std::optional<int> ProgressPercent(std::int64_t count, std::int64_t total);

// Lines of a page body joined again with CR LF after every line (LF, CR LF and lone CR end lines).
std::string JoinLinesCrLf(const std::string& body);

} // namespace zv
