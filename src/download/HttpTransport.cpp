#include "download/HttpTransport.h"

#include "dataset/Cp932.h"
#include "dataset/SystemText.h"
#include "download/ServiceAddress.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <curl/curl.h>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <mutex>
#include <unistd.h>

namespace zv {
namespace {

void GlobalInitOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Transfer {
    std::string* body = nullptr; // page
    std::FILE* file = nullptr;   // file
    std::int64_t maxBytes = 0;
    bool writeFailed = false;
    bool tooLarge = false;
    const TransferProgress* progress = nullptr;
    CURL* curl = nullptr;
    bool begun = false;
    std::int64_t count = 0;
    bool skipRedirectBodies = false; // the body of a redirect that is followed is nobody's
};

// More hops than any service needs: a loop of redirects ends here.
constexpr int kMaxRedirects = 15;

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
    if (t->skipRedirectBodies) {
        long status = 0;
        curl_easy_getinfo(t->curl, CURLINFO_RESPONSE_CODE, &status);
        if (status >= 300 && status < 400)
            return len;
    }
    if (!t->begun) {
        t->begun = true;
        if (t->progress && t->progress->begin) {
            curl_off_t total = -1;
            curl_easy_getinfo(t->curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &total);
            const curl_off_t clamped = total < 0 ? 0 : total > INT32_MAX ? INT32_MAX : total;
            t->progress->begin(static_cast<std::int32_t>(clamped));
        }
    }
    // A server that announces no length, or a wrong one, is stopped here at the limit.
    if (t->count + static_cast<std::int64_t>(len) > t->maxBytes) {
        t->tooLarge = true;
        return 0;
    }
    if (t->file) {
        if (std::fwrite(data, 1, len, t->file) != len) {
            t->writeFailed = true;
            return 0; // aborts the transfer
        }
    } else if (t->body) {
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
    TransferReport report;
};

// "host:port" of an address, for messages.
std::string HostOf(const std::string& url) {
    size_t start = url.find("://");
    start = start == std::string::npos ? 0 : start + 3;
    size_t end = url.find_first_of("/?#", start);
    std::string host =
        url.substr(start, end == std::string::npos ? std::string::npos : end - start);
    const size_t at = host.rfind('@');
    return at == std::string::npos ? host : host.substr(at + 1);
}

bool StartsWithHttps(const std::string& url) {
    return url.size() >= 8 && curl_strnequal(url.c_str(), "https://", 8);
}

TransferReport Judge(CURL* c, CURLcode rc, long status, const Transfer& transfer,
                     const TransferLimits& limits, const std::string& url, const char* errorText) {
    TransferReport r;
    r.host = HostOf(url);
    // libcurl's own words may carry the system's reason (strerror) in the locale's encoding.
    r.detail = LocaleTextToCp932(errorText[0] ? errorText : curl_easy_strerror(rc));
    if (rc == CURLE_OK) {
        if (status >= 200 && status < 300) {
            r.detail.clear();
            return r;
        }
        r.failure = TransferFailure::ServerStatus;
        r.status = status;
        return r;
    }
    if (transfer.tooLarge || rc == CURLE_FILESIZE_EXCEEDED) {
        r.failure = TransferFailure::TooLarge;
        r.limit = limits.maxBytes;
        return r;
    }
    if (transfer.writeFailed) {
        r.failure = TransferFailure::LocalWrite;
        return r;
    }
    curl_off_t connected = 0;
    curl_easy_getinfo(c, CURLINFO_CONNECT_TIME_T, &connected);
    switch (rc) {
    case CURLE_ABORTED_BY_CALLBACK:
        r.failure = TransferFailure::Cancelled;
        break;
    case CURLE_WRITE_ERROR: // refused in OnData: only a give-up is left
        r.failure =
            transfer.progress && transfer.progress->cancelled && transfer.progress->cancelled()
                ? TransferFailure::Cancelled
                : TransferFailure::Broken;
        break;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
        r.failure = TransferFailure::Unreachable;
        break;
    case CURLE_OPERATION_TIMEDOUT:
        r.failure = connected == 0 ? TransferFailure::Unreachable : TransferFailure::TimedOut;
        r.limit = limits.deadlineSeconds;
        break;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        r.failure = TransferFailure::Certificate;
        break;
    case CURLE_SSL_CONNECT_ERROR:
        r.failure = TransferFailure::SecureChannel;
        break;
    default:
        r.failure = TransferFailure::Broken;
        break;
    }
    return r;
}

// Where a request may not go: a report for the host, before anything is sent to it.
TransferReport Refused(const std::string& url, const std::string& host) {
    TransferReport r;
    r.failure = TransferFailure::UntrustedHost;
    r.host = host;
    r.detail = url;
    return r;
}

// A redirect that changes POST into GET, as browsers (and libcurl's own following) do.
bool TurnsIntoGet(long status) {
    return status == 301 || status == 302 || status == 303;
}

// One request on its own handle; the handle and everything it learnt go with it. Redirects are
// followed here, one hop at a time, so that every address is checked before it is asked: the
// allow-list, the scheme, and whether the credentials may go along.
Outcome Perform(const HttpOptions& options, const RequestSettings& settings, const std::string& url,
                const TransferLimits& limits, Transfer& transfer) {
    GlobalInitOnce();
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> handle(curl_easy_init(), curl_easy_cleanup);
    if (!handle)
        return {};
    CURL* c = handle.get();
    transfer.curl = c;
    transfer.maxBytes = limits.maxBytes;
    transfer.skipRedirectBodies = settings.followRedirects;
    char errorText[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorText);

    curl_slist* headers = nullptr;
    for (const auto& h : settings.headers)
        headers = curl_slist_append(headers, h.c_str());
    // The empty POST carries no form content type; curl would add one.
    if (settings.method == "POST")
        headers = curl_slist_append(headers, "Content-Type:");
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headerList(headers,
                                                                           curl_slist_free_all);

    // What began encrypted stays encrypted: a redirect to http:// is refused below, and the
    // protocol list would refuse it again.
    const bool https = StartsWithHttps(url);
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, https ? "https" : "http,https");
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
    // libcurl never follows on its own: each Location is checked below before it is asked.
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(c, CURLOPT_UNRESTRICTED_AUTH, 0L);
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
    // An announced length beyond the limit is refused before the body comes.
    curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxBytes));
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, OnData);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &transfer);
    if (transfer.progress && transfer.progress->cancelled) {
        curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, OnProgress);
        curl_easy_setopt(c, CURLOPT_XFERINFODATA, &transfer);
    }

    // The deadline holds for the whole request, every redirect included.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(limits.deadlineSeconds);
    const std::string firstOrigin = CurlOrigin(url);
    std::string current = url;
    Outcome out;
    for (int hop = 0;; ++hop) {
        const std::string host = CurlHost(current);
        if (host.empty() || (options.hostAllowed && !options.hostAllowed(host))) {
            out.report = Refused(current, host);
            break;
        }
        if (https && !StartsWithHttps(current)) {
            out.report.failure = TransferFailure::LeftHttps;
            out.report.host = HostOf(url);
            out.report.detail = "redirect to " + current;
            break;
        }
        curl_easy_setopt(c, CURLOPT_URL, current.c_str());
        // Basic authentication by libcurl, sent with the first request, and only to the server
        // asked for (the same scheme, host and port), never on to another one a redirect names.
        if (settings.credentials && CurlOrigin(current) == firstOrigin) {
            curl_easy_setopt(c, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
            curl_easy_setopt(c, CURLOPT_USERNAME, settings.credentials->userId.c_str());
            curl_easy_setopt(c, CURLOPT_PASSWORD, settings.credentials->password.c_str());
        } else {
            curl_easy_setopt(c, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_NONE));
            curl_easy_setopt(c, CURLOPT_USERNAME, nullptr);
            curl_easy_setopt(c, CURLOPT_PASSWORD, nullptr);
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        curl_easy_setopt(c, CURLOPT_TIMEOUT_MS,
                         static_cast<long>(std::max<long long>(1, left.count())));
        errorText[0] = '\0';
        const CURLcode rc = curl_easy_perform(c);
        out.status = 0;
        curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &out.status);
        char* next = nullptr;
        if (rc == CURLE_OK && settings.followRedirects && out.status >= 300 && out.status < 400)
            curl_easy_getinfo(c, CURLINFO_REDIRECT_URL, &next);
        if (next && hop < kMaxRedirects) {
            // libcurl writes the credentials of this request into the address; they are never
            // sent that way, nor any a Location names.
            current = WithoutUserInformation(next);
            if (TurnsIntoGet(out.status))
                curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
            continue;
        }
        out.ok = rc == CURLE_OK && out.status >= 200 && out.status < 300 && !transfer.writeFailed;
        if (rc != CURLE_OK)
            out.status = 0; // a transfer broken off reports no status, however it began
        out.report = Judge(c, rc, out.status, transfer, limits, current, errorText);
        break;
    }
    if (transfer.begun && transfer.progress && transfer.progress->end)
        transfer.progress->end();
    return out;
}

std::string ByteSizeText(std::int64_t bytes) {
    if (bytes >= (1 << 20) && bytes % (1 << 20) == 0)
        return std::to_string(bytes >> 20) + " MB";
    if (bytes >= 1024 && bytes % 1024 == 0)
        return std::to_string(bytes >> 10) + " KB";
    return std::to_string(bytes) + ZV_SJ("バイト");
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

std::optional<int> ProgressPercent(std::int64_t count, std::int64_t total) {
    if (total <= 0)
        return std::nullopt;
    const __int128 scaled = static_cast<__int128>(count) * 100;
    __int128 q = scaled / total;
    const __int128 twice = (scaled % total) * 2;
    if (twice > total || (twice == total && q % 2 != 0))
        ++q;
    return static_cast<int>(q);
}

std::string DescribeTransferFailure(const TransferReport& report) {
    const std::string host = report.host.empty() ? std::string() : "(" + report.host + ")";
    switch (report.failure) {
    case TransferFailure::None:
    case TransferFailure::Cancelled:
        return {};
    case TransferFailure::Certificate:
        return ZV_SJ("サーバー") + host +
               ZV_SJ("の証明書を確認できませんでした。信頼できる証明書でないか、"
                     "サーバーの名前と一致しません。");
    case TransferFailure::SecureChannel:
        return ZV_SJ("サーバー") + host + ZV_SJ("と暗号化した接続(TLS)を確立できませんでした。");
    case TransferFailure::Unreachable:
        return ZV_SJ("サーバー") + host +
               ZV_SJ("に接続できませんでした。インターネットへの接続とプロキシサーバーの設定を"
                     "お確かめください。");
    case TransferFailure::ServerStatus:
        return ZV_SJ("サーバー") + host + ZV_SJ("がエラーを返しました(HTTP ") +
               std::to_string(report.status) + ")" + ZV_SJ("。");
    case TransferFailure::TooLarge:
        return ZV_SJ("サーバー") + host + ZV_SJ("の応答が上限の") + ByteSizeText(report.limit) +
               ZV_SJ("を超えたため、受信を打ち切りました。");
    case TransferFailure::TimedOut:
        return ZV_SJ("サーバー") + host + ZV_SJ("の応答が途絶えたか、制限時間の") +
               std::to_string(report.limit) +
               ZV_SJ("秒以内に終わらなかったため、受信を打ち切りました。");
    case TransferFailure::LeftHttps:
        return ZV_SJ("サーバー") + host +
               ZV_SJ("が暗号化されていないアドレスへ転送しようとしたため、受信を中止しました。");
    case TransferFailure::Broken:
        return ZV_SJ("サーバー") + host +
               ZV_SJ("との接続が途中で切れたか、サーバーの応答が正しくありませんでした。");
    case TransferFailure::LocalWrite:
        return ZV_SJ("受信したデータをファイルに書き込めませんでした。"
                     "ディスクの空き容量をお確かめください。");
    case TransferFailure::UntrustedHost:
        return ZV_SJ("接続先のホスト「") +
               (report.host.empty() ? ZV_SJ("(読めないアドレス)") : ShownAddress(report.host)) +
               ZV_SJ("」は信頼するホストではないため、接続していません。");
    case TransferFailure::NotAnArchive:
        return ZV_SJ("受信したファイルはLHA書庫として完全ではありません(途中で切れているか、"
                     "書庫ではないか、壊れています)。");
    }
    return {};
}

std::string RequestPage(const HttpOptions& options, const std::string& provider,
                        const std::string& userId, const std::string& password,
                        const std::string& url, const TransferProgress* progress,
                        TransferReport* report) {
    const RequestSettings settings =
        BuildRequestSettings(RequestKind::Page, provider, userId, password, options.proxy);
    std::string body;
    Transfer transfer;
    transfer.body = &body;
    transfer.progress = progress;
    const Outcome out = Perform(options, settings, url, options.loginPage, transfer);
    if (report)
        *report = out.report;
    if (out.ok)
        return JoinLinesCrLf(body);
    return std::to_string(out.status == 0 ? -1L : out.status) + "\r\n";
}

Result<bool> RequestFile(const HttpOptions& options, const std::string& provider,
                         const std::string& userId, const std::string& password,
                         const std::string& url, const std::string& localPath,
                         const TransferProgress* progress, FileKind kind, TransferReport* report) {
    // O_NOFOLLOW: a symbolic link planted at the path would carry the body anywhere.
    const int fd =
        ::open(localPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    std::FILE* file = fd < 0 ? nullptr : ::fdopen(fd, "wb");
    if (!file) {
        const int err = errno;
        if (fd >= 0)
            ::close(fd);
        std::string message = ZV_SJ("ファイル「") + toCp932(localPath) +
                              ZV_SJ("」を作成できません(") + SystemReason(err) + ZV_SJ(")。");
        if (err == ELOOP)
            message += ZV_SJ("シンボリックリンクには書き込みません。");
        return Error{ErrorCode::IoError, message};
    }
    const RequestSettings settings =
        BuildRequestSettings(RequestKind::File, provider, userId, password, options.proxy);
    Transfer transfer;
    transfer.file = file;
    transfer.progress = progress;
    const Outcome out =
        Perform(options, settings, url,
                kind == FileKind::ConfigFile ? options.configFile : options.archive, transfer);
    const bool closed = std::fclose(file) == 0;
    if (report) {
        *report = out.report;
        if (out.ok && !closed)
            report->failure = TransferFailure::LocalWrite;
    }
    if (out.ok && closed)
        return true;
    std::error_code ec;
    std::filesystem::remove(localPath, ec);
    return false;
}

} // namespace zv
