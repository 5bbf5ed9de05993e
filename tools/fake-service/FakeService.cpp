/*
 * An in-process fake of the data service for tests. An HTTP server, plus an HTTPS server when a
 * certificate is given, listens on loopback and serves the same routes on both: the settei.txt
 * configuration, the two providers' login pages, the data files and a redirect. Tests set up its
 * state with addAccount, addFile, failNext, setConfig, setProducts and failConfigNext; each
 * handler records its request and then reads that state under one mutex. Helpers build Basic
 * authorization headers and create a throwaway CA and server certificate with the openssl command.
 * The servers run on their own threads from construction until destruction.
 */
#include "FakeService.h"

#include "dataset/Cp932.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <httplib.h>
#include <openssl/evp.h>
#include <stdexcept>

namespace zv::fake {

// The service reads the header with OpenSSL's coder, as a server would with its own: the client
// must have sent standard Base64.
std::string BasicAuthorization(const std::string& user, const std::string& password) {
    const std::string pair = user + ":" + password;
    // EVP_EncodeBlock writes 4 characters for each 3 bytes, plus a terminating NUL, so the buffer
    // holds 4*ceil(n/3)+1 characters: a 3-byte pair such as "u:p" needs 5, and the returned count
    // of 4 trims off the NUL.
    std::string text(4 * ((pair.size() + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()),
                                  reinterpret_cast<const unsigned char*>(pair.data()),
                                  static_cast<int>(pair.size()));
    text.resize(static_cast<size_t>(n));
    return "Basic " + text;
}

std::string BasicCredentialsOf(const std::string& headerValue) {
    // A scheme other than Basic, an empty value or a length that is not a multiple of 4 yields an
    // empty string; with no colon in it, credentials() treats that as having no account.
    if (headerValue.rfind("Basic ", 0) != 0)
        return {};
    const std::string text = headerValue.substr(6);
    if (text.empty() || text.size() % 4 != 0)
        return {};
    std::string pair(text.size() / 4 * 3, '\0');
    const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(pair.data()),
                                  reinterpret_cast<const unsigned char*>(text.data()),
                                  static_cast<int>(text.size()));
    if (n < 0)
        return {};
    // Each "=" of the padding decodes to a zero byte that is not part of the pair.
    size_t padding = 0;
    for (size_t i = text.size(); i-- > 0 && text[i] == '=';)
        ++padding;
    // Example: an 8-character text ending in "==" decodes to 6 bytes, 2 of which are padding,
    // which leaves the 4 bytes of the pair.
    pair.resize(static_cast<size_t>(n) - std::min<size_t>(padding, 2));
    return pair;
}

std::string SeenRequest::header(const std::string& lowerName) const {
    auto it = headers.find(lowerName);
    // A missing header and an empty one both give an empty string.
    return it == headers.end() ? std::string() : it->second;
}

namespace {

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

void Run(const std::string& command) {
    // The command's output is discarded, and any nonzero status throws with the command's text.
    if (std::system((command + " >/dev/null 2>&1").c_str()) != 0)
        throw std::runtime_error("command failed: " + command);
}

} // namespace

TestCertificates MakeTestCertificates(const std::string& folder) {
    namespace fs = std::filesystem;
    const fs::path dir(folder);
    fs::create_directories(dir);
    TestCertificates c{(dir / "ca.pem").string(), (dir / "server.pem").string(),
                       (dir / "server.key").string()};
    const std::string ca = (dir / "ca").string();
    // Both keys are P-256 EC keys, written without a passphrase.
    const std::string ec = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
    Run("openssl req -x509" + ec + " -keyout '" + ca + ".key' -out '" + c.caFile +
        "' -days 2 -subj '/CN=Mr.ZV test CA' -addext basicConstraints=critical,CA:TRUE"
        " -addext keyUsage=critical,keyCertSign,cRLSign");
    Run("openssl req" + ec + " -keyout '" + c.keyFile + "' -out '" + ca +
        ".csr' -subj '/CN=127.0.0.1'");
    std::ofstream((dir / "ext.cnf").string())
        << "subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\n";
    // The CA signs the server's request, and -CAcreateserial leaves a serial file in the folder
    // next to the CA key.
    Run("openssl x509 -req -in '" + ca + ".csr' -CA '" + c.caFile + "' -CAkey '" + ca +
        ".key' -CAcreateserial -out '" + c.certFile + "' -days 2 -extfile '" +
        (dir / "ext.cnf").string() + "'");
    return c;
}

struct FakeService::Impl {
    struct Account {
        std::string password;
        bool member = false;
    };
    struct FailurePlan {
        int count = 0;
        Failure how = Failure::ServerError;
    };

    httplib::Server http;
    std::unique_ptr<httplib::SSLServer> https;
    std::thread httpThread, httpsThread;

    mutable std::mutex mutex;
    // Accounts are keyed by (provider, user); a later addAccount for the same pair replaces the
    // earlier one.
    std::map<std::pair<std::string, std::string>, Account> accounts; // (provider, user)
    std::map<std::string, std::string> files;
    // For each file name, how many of the coming fetches fail and in which way.
    std::map<std::string, FailurePlan> failures;
    std::vector<Product> products;
    std::string config;
    // When configSet is true, config is served as given; otherwise the text is built from products
    // on each request.
    bool configSet = false;
    int configFailures = 0;
    std::vector<SeenRequest> seen;

    void record(const std::string& scheme, const httplib::Request& req) {
        // record takes the mutex itself, so each handler calls it before locking; std::mutex is
        // not recursive, and calling record under the lock would deadlock.
        SeenRequest r{scheme, req.method, req.target, req.version, {}, req.body};
        for (const auto& [name, value] : req.headers)
            r.headers.emplace(Lower(name), value);
        std::lock_guard lock(mutex);
        seen.push_back(std::move(r));
    }

    // The account whose basic credentials came with the request, for this provider.
    const Account* credentials(const httplib::Request& req, const std::string& provider) {
        // Must be called with the mutex held, because it reads accounts and returns a pointer into
        // that map. The pair is split at its first colon, so a password may contain colons but a
        // user name may not.
        const std::string pair = BasicCredentialsOf(req.get_header_value("Authorization"));
        const size_t colon = pair.find(':');
        if (colon == std::string::npos)
            return nullptr;
        auto it = accounts.find({provider, pair.substr(0, colon)});
        if (it == accounts.end() || it->second.password != pair.substr(colon + 1))
            return nullptr;
        return &it->second;
    }
};

FakeService::FakeService(std::string certFile, std::string keyFile, int httpPort, int httpsPort)
    : impl_(std::make_unique<Impl>()) {
    Impl& s = *impl_;
    // Without a certificate only plain HTTP runs, and secureHost then names the HTTP port.
    if (!certFile.empty())
        s.https = std::make_unique<httplib::SSLServer>(certFile.c_str(), keyFile.c_str());
    if (s.https && !s.https->is_valid())
        throw std::runtime_error("the HTTPS server does not accept " + certFile);

    // install registers the same routes on either server; scheme only tags the recorded requests.
    auto install = [this](httplib::Server& server, const std::string& scheme) {
        auto configHandler = [this, scheme](const httplib::Request& req, httplib::Response& res) {
            Impl& s = *impl_;
            s.record(scheme, req);
            std::lock_guard lock(s.mutex);
            // Each refused fetch uses up one planned failure: failConfigNext(2) makes the next two
            // fetches answer 500 and lets the third succeed.
            if (s.configFailures > 0) {
                --s.configFailures;
                res.status = 500;
                return;
            }
            res.set_header("Set-Cookie", "zvfake=config; Path=/");
            res.set_content(s.configSet ? s.config : standardConfig(s.products), "text/plain");
        };
        server.Get("/keibaguest/settei/settei.txt", configHandler);
        server.Post("/keibaguest/settei/settei.txt", configHandler);

        auto login = [this, scheme](const std::string& provider) {
            return [this, scheme, provider](const httplib::Request& req, httplib::Response& res) {
                Impl& s = *impl_;
                s.record(scheme, req);
                std::lock_guard lock(s.mutex);
                const Impl::Account* account = s.credentials(req, provider);
                // Without a valid account the answer is 401 with a Basic challenge; a member gets
                // a CP932-encoded page, a guest of "@nifty" gets a 200 page, and a guest of
                // "BIGLOBE" gets 403.
                if (!account) {
                    res.status = 401;
                    res.set_header("WWW-Authenticate", "Basic realm=\"fake\"");
                    res.set_content("<html>unauthorized</html>", "text/html");
                } else if (account->member) {
                    res.set_content(toCp932("<html>\n<head><title>会員</title></head>\n"
                                            "<body>このページにはフレームが使用されていますが、"
                                            "お使いのブラウザではサポートされていません。</body>"
                                            "\n</html>"),
                                    "text/html");
                } else if (provider == "@nifty") {
                    res.set_content("<html>\n<body>guest 200 ok</body>\n</html>", "text/html");
                } else {
                    res.status = 403;
                    res.set_content("<html>forbidden</html>", "text/html");
                }
            };
        };
        server.Get("/auth/biglobe", login("BIGLOBE"));
        server.Get("/auth/nifty", login("@nifty"));

        auto data = [this, scheme](const httplib::Request& req, httplib::Response& res) {
            Impl& s = *impl_;
            s.record(scheme, req);
            // The route's captures are guest or member, then b or n (which selects the provider),
            // then the file name, matching the PATHB and PATHN lines of standardConfig.
            const bool member = req.matches[1] == "member";
            const bool nifty = req.matches[2] == "n";
            const std::string name = req.matches[3];
            std::lock_guard lock(s.mutex);
            const Impl::Account* account = s.credentials(req, nifty ? "@nifty" : "BIGLOBE");
            // A guest path accepts any valid account of the provider, while a member path needs a
            // member account.
            if (!account || (member && !account->member)) {
                res.status = 401;
                return;
            }
            // The providers' data hosts differ in what they take: a POST over HTTP 1.0 for
            // "@nifty", a GET for "BIGLOBE".
            if ((nifty && (req.method != "POST" || req.version != "HTTP/1.0")) ||
                (!nifty && req.method != "GET")) {
                res.status = 405;
                return;
            }
            auto file = s.files.find(name);
            if (file == s.files.end()) {
                res.status = 404;
                return;
            }
            auto plan = s.failures.find(name);
            // The checks for 401, 405 and 404 run first, so only a fetch that would otherwise
            // succeed uses up a failure: failNext("x", 2, ServerError) gives two 500 answers and
            // then the file.
            if (plan != s.failures.end() && plan->second.count > 0) {
                --plan->second.count;
                if (plan->second.how == Failure::ServerError) {
                    res.status = 500;
                    return;
                }
                // The bytes are copied into the provider because it runs after the handler has
                // returned and the lock has been released.
                const std::string bytes = file->second;
                const bool stall = plan->second.how == Failure::Stall;
                // The full size is announced but only half is sent: a 10-byte file delivers 5
                // bytes. The next call comes at a nonzero offset and returns false, which drops
                // the connection, after a 3-second pause for Stall.
                res.set_content_provider(
                    bytes.size(), "application/octet-stream",
                    [bytes, stall](size_t offset, size_t, httplib::DataSink& sink) {
                        if (offset > 0) {
                            if (stall)
                                std::this_thread::sleep_for(std::chrono::seconds(3));
                            return false; // the connection drops after the first half
                        }
                        sink.write(bytes.data(), bytes.size() / 2);
                        return true;
                    });
                return;
            }
            res.set_content(file->second, "application/octet-stream");
        };
        const char* dataPattern = R"(/data/(guest|member)/(b|n)/([^/]+))";
        server.Get(dataPattern, data);
        server.Post(dataPattern, data);

        server.Get(R"(/redirect(/.*))",
                   [this, scheme](const httplib::Request& req, httplib::Response& res) {
                       impl_->record(scheme, req);
                       res.set_header("Set-Cookie", "zvfake=redirect; Path=/");
                       // The capture keeps its leading slash: "/redirect/x/y" is answered with a
                       // 302 to "/x/y" on the same host.
                       res.set_redirect(req.matches[1].str(), 302);
                   });
    };

    // httplib's default sets SO_REUSEPORT, which lets a second copy listen on a port the first
    // one holds, each getting some of the connections. SO_REUSEADDR alone still allows a quick
    // restart but makes a held port an error.
    auto exclusive = [](socket_t sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    };
    s.http.set_socket_options(exclusive);
    if (s.https)
        s.https->set_socket_options(exclusive);
    install(s.http, "http");
    // Both ports are bound before either server runs, so a port that is taken ends the
    // constructor with nothing left running.
    httpPort_ = httpPort == 0 ? s.http.bind_to_any_port("127.0.0.1")
                              : (s.http.bind_to_port("127.0.0.1", httpPort) ? httpPort : -1);
    // With port 0, bind_to_any_port returns the port it chose; a given port is kept, or becomes -1
    // when bind_to_port fails, so any value of 0 or less means the port could not be taken.
    if (httpPort_ <= 0)
        throw std::runtime_error("the fake service cannot listen for HTTP on 127.0.0.1:" +
                                 std::to_string(httpPort) + " (port in use?)");
    if (s.https) {
        install(*s.https, "https");
        httpsPort_ = httpsPort == 0
                         ? s.https->bind_to_any_port("127.0.0.1")
                         : (s.https->bind_to_port("127.0.0.1", httpsPort) ? httpsPort : -1);
        if (httpsPort_ <= 0)
            throw std::runtime_error("the fake service cannot listen for HTTPS on 127.0.0.1:" +
                                     std::to_string(httpsPort) + " (port in use?)");
    }
    // Each server runs its listen loop on its own thread over the socket bound above; the
    // destructor joins these threads, so the captured Impl outlives them.
    s.httpThread = std::thread([&s] { s.http.listen_after_bind(); });
    if (s.https)
        s.httpsThread = std::thread([&s] { s.https->listen_after_bind(); });
    // stop() only reaches a server that is already in its loop: wait for both to get there.
    while (!s.http.is_running() || (s.https && !s.https->is_running()))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

FakeService::~FakeService() {
    // Both servers are stopped before either thread is joined, so neither join waits on a server
    // that is still running.
    impl_->http.stop();
    if (impl_->https)
        impl_->https->stop();
    if (impl_->httpThread.joinable())
        impl_->httpThread.join();
    if (impl_->httpsThread.joinable())
        impl_->httpsThread.join();
}

std::string FakeService::configHost() const {
    // The configuration is always fetched over plain HTTP, even when HTTPS is running.
    return "127.0.0.1:" + std::to_string(httpPort_);
}

std::string FakeService::secureHost() const {
    // All authentication and data URLs in standardConfig use this host.
    return "127.0.0.1:" + std::to_string(impl_->https ? httpsPort_ : httpPort_);
}

void FakeService::addAccount(const std::string& provider, const std::string& user,
                             const std::string& password, bool member) {
    std::lock_guard lock(impl_->mutex);
    impl_->accounts[{provider, user}] = {password, member};
}

void FakeService::addFile(const std::string& name, std::string bytes) {
    std::lock_guard lock(impl_->mutex);
    impl_->files[name] = std::move(bytes);
}

void FakeService::failNext(const std::string& name, int count, Failure how) {
    std::lock_guard lock(impl_->mutex);
    // A new plan replaces any earlier one for the same name rather than adding to its count.
    impl_->failures[name] = {count, how};
}

void FakeService::setConfig(std::string bytes) {
    std::lock_guard lock(impl_->mutex);
    impl_->config = std::move(bytes);
    impl_->configSet = true;
}

void FakeService::setProducts(std::vector<Product> products) {
    std::lock_guard lock(impl_->mutex);
    impl_->products = std::move(products);
    // Clearing configSet serves the generated text, with these products, again; of setConfig and
    // setProducts, the later call wins.
    impl_->configSet = false;
}

void FakeService::failConfigNext(int count) {
    std::lock_guard lock(impl_->mutex);
    // This sets the count rather than adding to it.
    impl_->configFailures = count;
}

std::string FakeService::standardConfig(const std::vector<Product>& products) const {
    const std::string host = secureHost();
    // Example: one product with section HB, price 100 and file a.lzh adds "[HB]",
    // PATHB=/data/guest/b/,/data/member/b/, PATHN with n in place of b, PRICE=100, FILE=a.lzh and
    // a blank line after the three site sections, every line ending in CRLF.
    std::string t =
        "[SITE_AUTH]\r\nURLB=" + host + "/auth/biglobe\r\nURLN=" + host + "/auth/nifty\r\n\r\n";
    t += "[SITE_DATA_GUEST]\r\nURLB=" + host + "\r\nURLN=" + host + "\r\n\r\n";
    t += "[SITE_DATA_MEMBER]\r\nURLB=" + host + "\r\nURLN=" + host + "\r\n\r\n";
    for (const auto& p : products) {
        t += "[" + p.section + "]\r\n";
        t += "PATHB=/data/guest/b/,/data/member/b/\r\n";
        t += "PATHN=/data/guest/n/,/data/member/n/\r\n";
        t += "PRICE=" + p.price + "\r\n";
        for (const auto& f : p.files)
            t += "FILE=" + f + "\r\n";
        t += "\r\n";
    }
    return t;
}

std::vector<SeenRequest> FakeService::requests() const {
    // Returns a copy, so a test can inspect it while the servers go on recording.
    std::lock_guard lock(impl_->mutex);
    return impl_->seen;
}

void FakeService::clearRequests() {
    std::lock_guard lock(impl_->mutex);
    impl_->seen.clear();
}

} // namespace zv::fake
