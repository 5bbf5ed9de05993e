#pragma once
// A misbehaving HTTP(S) server on 127.0.0.1 for the download's defences: each connection reads
// one request head, records it, and hands the raw connection to a behaviour that writes whatever
// bytes it likes (wrong lengths, error pages with status 200, endless or dripping bodies,
// redirects) and then closes. With a certificate and key it speaks TLS.

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace zv::test {

struct HostileRequest {
    std::string method, target;
    std::map<std::string, std::string> headers; // names in lower case
};

class HostileConnection {
public:
    virtual ~HostileConnection() = default;
    // false once the client has gone (or the server stops): the behaviour should return.
    virtual bool send(std::string_view bytes) = 0;
    // Sleeps up to ms, returning early with false when the server stops.
    virtual bool pause(int ms) = 0;
};

using Behaviour = std::function<void(HostileConnection&, const HostileRequest&)>;

class HostileServer {
public:
    explicit HostileServer(Behaviour behaviour, std::string certFile = {},
                           std::string keyFile = {});
    ~HostileServer();
    HostileServer(const HostileServer&) = delete;
    HostileServer& operator=(const HostileServer&) = delete;

    // "127.0.0.1:port".
    std::string host() const;
    int port() const { return port_; }
    std::vector<HostileRequest> requests() const;

private:
    struct Tls;
    void acceptLoop();
    void serve(int client);

    Behaviour behaviour_;
    std::unique_ptr<Tls> tls_;
    int listenFd_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread acceptThread_;
    mutable std::mutex mutex_;
    std::vector<std::thread> workers_;
    std::vector<HostileRequest> seen_;
};

// A port on 127.0.0.1 that nothing listens on (bound, then closed again).
int ClosedPort();

// Plain HTTP answers for behaviours.
std::string HttpHead(int status, const std::string& reason,
                     const std::vector<std::string>& headers);

} // namespace zv::test
