#pragma once
// A stand-in for the VXD data service on 127.0.0.1, for tests and demos: the configuration file
// over HTTP, the providers' login pages and the data files over HTTPS (plain HTTP serves them
// too), plus a forward HTTP proxy. It records every request it sees so tests can check what the
// client sent.

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zv::fake {

struct SeenRequest {
    std::string scheme;  // "http" or "https"; "proxy" for what the proxy saw
    std::string method;  // "GET", "POST", "CONNECT"
    std::string target;  // path (or the absolute address / host:port the proxy saw)
    std::string version; // "HTTP/1.0" or "HTTP/1.1"
    std::multimap<std::string, std::string> headers; // names in lower case
    std::string body;
    std::string header(const std::string& lowerName) const;
    bool hasHeader(const std::string& lowerName) const { return headers.count(lowerName) > 0; }
};

// How a data file misbehaves for its next requests.
enum class Failure {
    ServerError,      // answers 500
    CloseMidTransfer, // announces the whole length, sends half, closes the connection
    Stall             // sends half, then nothing for three seconds, then closes
};

// A product section of the standard configuration file.
struct Product {
    std::string section; // "SYUTSUBA+KYOUSOUBA_ALL", "SUNDBL_SYUTSUBA+KYOUSOUBA", "OZZ"
    std::string price;   // the PRICE value, e.g. "300,200"
    std::vector<std::string> files;
};

// The value of a Basic Authorization header for user and password ("Basic dTE6cHc="), and the
// user:password pair back from one (empty when it is not Basic or not Base64).
std::string BasicAuthorization(const std::string& user, const std::string& password);
std::string BasicCredentialsOf(const std::string& headerValue);

// Certificates made by the openssl command: a CA and a server certificate for 127.0.0.1 and
// localhost signed by it. Throws when openssl fails.
struct TestCertificates {
    std::string caFile, certFile, keyFile;
};
TestCertificates MakeTestCertificates(const std::string& folder);

class FakeService {
public:
    // HTTPS runs when a certificate and key are given; ports 0 pick free ones.
    FakeService(std::string certFile = {}, std::string keyFile = {}, int httpPort = 0,
                int httpsPort = 0);
    ~FakeService();
    FakeService(const FakeService&) = delete;
    FakeService& operator=(const FakeService&) = delete;

    int httpPort() const { return httpPort_; }
    int httpsPort() const { return httpsPort_; }
    // "127.0.0.1:port" of the configuration host (plain HTTP).
    std::string configHost() const;
    // "127.0.0.1:port" of the host that serves login pages and data over HTTPS (over plain HTTP
    // when no certificate was given).
    std::string secureHost() const;

    // provider "BIGLOBE" or "@nifty".
    void addAccount(const std::string& provider, const std::string& user,
                    const std::string& password, bool member);
    void addFile(const std::string& name, std::string bytes);
    void failNext(const std::string& name, int count, Failure how);
    // The served "settei.txt"; by default standardConfig() of the products given so far.
    void setConfig(std::string bytes);
    void setProducts(std::vector<Product> products);
    // The configuration file pointing at this service: login pages /auth/biglobe and
    // /auth/nifty, data under /data/{guest,member}/{b,n}/.
    std::string standardConfig(const std::vector<Product>& products) const;
    // Fails the next requests for the configuration file with 500.
    void failConfigNext(int count);

    std::vector<SeenRequest> requests() const;
    void clearRequests();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    int httpPort_ = 0;
    int httpsPort_ = 0;
};

// A forward HTTP proxy: absolute-form requests are passed on to their server, CONNECT opens a
// tunnel. With credentials set it answers 407 until a matching Proxy-Authorization comes.
class FakeProxy {
public:
    explicit FakeProxy(int port = 0, std::string user = {}, std::string password = {});
    ~FakeProxy();
    FakeProxy(const FakeProxy&) = delete;
    FakeProxy& operator=(const FakeProxy&) = delete;
    int port() const { return port_; }
    std::vector<SeenRequest> requests() const;

private:
    void acceptLoop();
    void serve(int client);
    int listenFd_ = -1;
    int port_ = 0;
    std::string user_, password_;
    std::atomic<bool> stopping_{false};
    std::thread acceptThread_;
    mutable std::mutex mutex_;
    std::vector<std::thread> workers_;
    std::vector<SeenRequest> seen_;
};

} // namespace zv::fake
