#include "download/HttpTransport.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <curl/curl.h>
#include <filesystem>
#include <memory>
#include <mutex>

namespace zv {
namespace {

void GlobalInitOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Transfer {
    std::string* body = nullptr; // page
    std::FILE* file = nullptr;   // file
    bool writeFailed = false;
    const TransferProgress* progress = nullptr;
    CURL* curl = nullptr;
    bool begun = false;
    std::int64_t count = 0;
};

bool Cancelled(const Transfer& t) {
    return t.progress && t.progress->cancelled && t.progress->cancelled();
}

// libcurl asks this also while connecting and while a server keeps silent.
int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return Cancelled(*static_cast<Transfer*>(user)) ? 1 : 0;
}

size_t OnData(char* data, size_t size, size_t n, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t len = size * n;
    if (Cancelled(*t))
        return 0; // aborts the transfer
    if (!t->begun) {
        t->begun = true;
        if (t->progress && t->progress->begin) {
            curl_off_t total = -1;
            curl_easy_getinfo(t->curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &total);
            const curl_off_t clamped = total < 0 ? 0 : total > INT32_MAX ? INT32_MAX : total;
            t->progress->begin(static_cast<std::int32_t>(clamped));
        }
    }
    if (t->file) {
        if (std::fwrite(data, 1, len, t->file) != len) {
            t->writeFailed = true;
            return 0; // aborts the transfer
        }
    } else if (t->body) {
        if (t->body->size() + len > kMaxPageBytes)
            return 0;
        t->body->append(data, len);
    }
    t->count += static_cast<std::int64_t>(len);
    if (t->progress && t->progress->work)
        t->progress->work(t->count);
    return len;
}

struct Outcome {
    bool ok = false;
    long status = 0; // 0: no status line received
};

// One request on its own handle; the handle and everything it learnt go with it.
Outcome Perform(const HttpOptions& options, const RequestSettings& settings, const std::string& url,
                Transfer& transfer) {
    GlobalInitOnce();
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> handle(curl_easy_init(), curl_easy_cleanup);
    if (!handle)
        return {};
    CURL* c = handle.get();
    transfer.curl = c;

    curl_slist* headers = nullptr;
    for (const auto& h : settings.headers)
        headers = curl_slist_append(headers, h.c_str());
    // The empty POST carries no form content type; curl would add one.
    if (settings.method == "POST")
        headers = curl_slist_append(headers, "Content-Type:");
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headerList(headers,
                                                                           curl_slist_free_all);

    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(c, CURLOPT_HTTP_VERSION,
                     settings.http10 ? CURL_HTTP_VERSION_1_0 : CURL_HTTP_VERSION_1_1);
    if (settings.method == "POST") {
        curl_easy_setopt(c, CURLOPT_POST, 1L);
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, "");
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE, 0L);
    } else {
        curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    }
    // Cookies live in this handle only, for the redirects of this one request.
    curl_easy_setopt(c, CURLOPT_COOKIEFILE, "");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, settings.followRedirects ? 1L : 0L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 15L);
    // Only the proxy the user gave: an empty value also keeps environment proxies out.
    curl_easy_setopt(c, CURLOPT_PROXY, settings.proxy ? settings.proxy->c_str() : "");
    if (settings.proxy) {
        curl_easy_setopt(c, CURLOPT_NOPROXY, "");
        curl_easy_setopt(c, CURLOPT_PROXYPORT, static_cast<long>(settings.proxyPort));
        if (settings.proxyCredentials) {
            curl_easy_setopt(c, CURLOPT_PROXYUSERNAME, settings.proxyCredentials->userId.c_str());
            curl_easy_setopt(c, CURLOPT_PROXYPASSWORD, settings.proxyCredentials->password.c_str());
            // Credentials go to the proxy only when it asks for them.
            curl_easy_setopt(c, CURLOPT_PROXYAUTH, static_cast<long>(CURLAUTH_ANY));
        }
    }
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!options.caFile.empty())
        curl_easy_setopt(c, CURLOPT_CAINFO, options.caFile.c_str());
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, options.connectTimeoutSeconds);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, options.stallTimeoutSeconds);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, OnData);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &transfer);
    if (transfer.progress && transfer.progress->cancelled) {
        curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, OnProgress);
        curl_easy_setopt(c, CURLOPT_XFERINFODATA, &transfer);
    }

    const CURLcode rc = curl_easy_perform(c);
    Outcome out;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &out.status);
    out.ok = rc == CURLE_OK && out.status >= 200 && out.status < 300 && !transfer.writeFailed;
    if (rc != CURLE_OK)
        out.status = 0; // a transfer broken off reports no status, however it began
    if (transfer.begun && transfer.progress && transfer.progress->end)
        transfer.progress->end();
    return out;
}

} // namespace

std::string JoinLinesCrLf(const std::string& body) {
    std::string out;
    out.reserve(body.size() + body.size() / 16);
    size_t i = 0;
    while (i < body.size()) {
        const size_t end = body.find_first_of("\r\n", i);
        if (end == std::string::npos) {
            out.append(body, i, std::string::npos);
            out += "\r\n";
            break;
        }
        out.append(body, i, end - i);
        out += "\r\n";
        i = end + (body[end] == '\r' && end + 1 < body.size() && body[end + 1] == '\n' ? 2 : 1);
    }
    return out;
}

std::optional<int> GaugePercent(std::int64_t count, std::int64_t total) {
    if (total <= 0)
        return std::nullopt;
    const __int128 scaled = static_cast<__int128>(count) * 100;
    __int128 q = scaled / total;
    const __int128 twice = (scaled % total) * 2;
    if (twice > total || (twice == total && q % 2 != 0))
        ++q;
    return static_cast<int>(q);
}

std::string RequestPage(const HttpOptions& options, const std::string& provider,
                        const std::string& userId, const std::string& password,
                        const std::string& url, const TransferProgress* progress) {
    const RequestSettings settings =
        BuildRequestSettings(RequestKind::Page, provider, userId, password, options.proxy);
    std::string body;
    Transfer transfer;
    transfer.body = &body;
    transfer.progress = progress;
    const Outcome out = Perform(options, settings, url, transfer);
    if (out.ok)
        return JoinLinesCrLf(body);
    return std::to_string(out.status == 0 ? -1L : out.status) + "\r\n";
}

Result<bool> RequestFile(const HttpOptions& options, const std::string& provider,
                         const std::string& userId, const std::string& password,
                         const std::string& url, const std::string& localPath,
                         const TransferProgress* progress) {
    std::FILE* file = std::fopen(localPath.c_str(), "wb");
    if (!file) {
        const int err = errno;
        return Error{ErrorCode::IoError,
                     "Cannot create file \"" + localPath + "\". " + std::strerror(err)};
    }
    const RequestSettings settings =
        BuildRequestSettings(RequestKind::File, provider, userId, password, options.proxy);
    Transfer transfer;
    transfer.file = file;
    transfer.progress = progress;
    const Outcome out = Perform(options, settings, url, transfer);
    const bool closed = std::fclose(file) == 0;
    if (out.ok && closed)
        return true;
    std::error_code ec;
    std::filesystem::remove(localPath, ec);
    return false;
}

} // namespace zv
