/*
 * A loopback HTTP test server, plain or over TLS, that reads one request head per connection,
 * records it, and hands the connection to a test-supplied behaviour that writes whatever reply it
 * likes. The constructor binds a kernel-chosen port and starts an accept thread. Each accepted
 * client gets its own worker thread running serve. The destructor sets stopping_, joins the accept
 * thread and then every worker. send, pause and readHead all watch stopping_ so that workers end
 * promptly, and mutex_ guards seen_ and workers_.
 */
#include "HostileServer.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace zv::test {
namespace {

// Header names are stored lowercased so lookups ignore case.
std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// Splits the request line at its first two spaces. A line without spaces gives an empty target.
// Header lines without a colon are skipped, leading spaces of a value are dropped, and a repeated
// header keeps its last value.
HostileRequest ParseHead(const std::string& head) {
    HostileRequest r;
    size_t lineEnd = head.find("\r\n");
    const std::string first = head.substr(0, lineEnd);
    const size_t a = first.find(' ');
    const size_t b = first.find(' ', a + 1);
    r.method = first.substr(0, a);
    r.target = a == std::string::npos ? "" : first.substr(a + 1, b - a - 1);
    // Stops once the remaining text is only the final CRLF. The blank line before it has no colon
    // and is skipped.
    while (lineEnd != std::string::npos && lineEnd + 2 < head.size()) {
        const size_t start = lineEnd + 2;
        lineEnd = head.find("\r\n", start);
        const std::string line = head.substr(start, lineEnd - start);
        const size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        size_t v = colon + 1;
        while (v < line.size() && line[v] == ' ')
            ++v;
        r.headers[Lower(line.substr(0, colon))] = line.substr(v);
    }
    return r;
}

} // namespace

// Owns the TLS context for the server's lifetime and frees it when the server goes.
struct HostileServer::Tls {
    SSL_CTX* ctx = nullptr;
    ~Tls() {
        if (ctx)
            SSL_CTX_free(ctx);
    }
};

namespace {

class Connection : public HostileConnection {
public:
    Connection(int fd, SSL* ssl, const std::atomic<bool>& stopping)
        : fd_(fd), ssl_(ssl), stopping_(stopping) {}

    // Writes in chunks of at most 16384 bytes and loops over partial writes. MSG_NOSIGNAL turns a
    // closed peer into a failed send instead of SIGPIPE. Returns false on stop or on any failed
    // write.
    bool send(std::string_view bytes) override {
        while (!bytes.empty()) {
            if (stopping_)
                return false;
            const int chunk = static_cast<int>(std::min<size_t>(bytes.size(), 16384));
            const long n =
                ssl_ ? SSL_write(ssl_, bytes.data(), chunk)
                     : ::send(fd_, bytes.data(), static_cast<size_t>(chunk), MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            bytes.remove_prefix(static_cast<size_t>(n));
        }
        return true;
    }

    // Sleeps in 10 ms steps so a stopping server interrupts the pause. Returns false if the server
    // stopped.
    bool pause(int ms) override {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < until) {
            if (stopping_)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return !stopping_;
    }

    enum class Read { Done, Again, Gone };
    // More of the request head, up to its blank line: Again after the socket's timeout.
    Read readHead(std::string& head) {
        char buffer[4096];
        while (head.find("\r\n\r\n") == std::string::npos) {
            if (stopping_ || head.size() > 65536)
                return Read::Gone;
            // Cleared so that a stale EAGAIN from an earlier call is not taken for a timeout.
            errno = 0;
            const long n = ssl_ ? SSL_read(ssl_, buffer, sizeof buffer)
                                : ::recv(fd_, buffer, sizeof buffer, 0);
            if (n <= 0) {
                const bool again =
                    ssl_ ? SSL_get_error(ssl_, static_cast<int>(n)) == SSL_ERROR_WANT_READ ||
                               (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                         : n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
                return again ? Read::Again : Read::Gone;
            }
            head.append(buffer, static_cast<size_t>(n));
        }
        return Read::Done;
    }

private:
    int fd_;
    SSL* ssl_;
    const std::atomic<bool>& stopping_;
};

} // namespace

HostileServer::HostileServer(Behaviour behaviour, std::string certFile, std::string keyFile)
    : behaviour_(std::move(behaviour)) {
    // An empty certFile serves plain HTTP. A certificate or key that fails to load throws.
    if (!certFile.empty()) {
        tls_ = std::make_unique<Tls>();
        tls_->ctx = SSL_CTX_new(TLS_server_method());
        if (!tls_->ctx || SSL_CTX_use_certificate_chain_file(tls_->ctx, certFile.c_str()) != 1 ||
            SSL_CTX_use_PrivateKey_file(tls_->ctx, keyFile.c_str(), SSL_FILETYPE_PEM) != 1)
            throw std::runtime_error("the hostile server does not accept " + certFile);
    }
    // The address leaves the port zero, so bind takes any free port and getsockname reads it back.
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (listenFd_ < 0 || ::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(listenFd_, 16) != 0 ||
        ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        if (listenFd_ >= 0)
            ::close(listenFd_);
        throw std::runtime_error("the hostile server cannot listen");
    }
    port_ = ntohs(addr.sin_port);
    // The accept thread starts last, once the port is known and the socket listens.
    acceptThread_ = std::thread([this] { acceptLoop(); });
}

HostileServer::~HostileServer() {
    stopping_ = true;
    // The accept thread is joined first, so no worker can be added while the list is taken.
    acceptThread_.join();
    std::vector<std::thread> workers;
    {
        std::lock_guard lock(mutex_);
        // Swapped out under the lock and joined outside it, so no join happens while the mutex is
        // held.
        workers.swap(workers_);
    }
    for (auto& w : workers)
        w.join();
    ::close(listenFd_);
}

std::string HostileServer::host() const {
    return "127.0.0.1:" + std::to_string(port_);
}

std::vector<HostileRequest> HostileServer::requests() const {
    std::lock_guard lock(mutex_);
    return seen_;
}

void HostileServer::acceptLoop() {
    while (!stopping_) {
        pollfd p{listenFd_, POLLIN, 0};
        // The 50 ms poll lets the loop notice stopping_ without blocking in accept.
        if (::poll(&p, 1, 50) <= 0)
            continue;
        const int client = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            continue;
        // A client that stops reading must not hold a worker past the server's end.
        timeval timeout{0, 200000};
        ::setsockopt(client, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
        ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        std::lock_guard lock(mutex_);
        workers_.emplace_back([this, client] { serve(client); });
    }
}

void HostileServer::serve(int client) {
    SSL* ssl = nullptr;
    bool ready = true;
    if (tls_) {
        ssl = SSL_new(tls_->ctx);
        SSL_set_fd(ssl, client);
        // The handshake may wait on a slow client: retry on the socket's timeout until stopped.
        for (;;) {
            // With the socket timeouts, a slow client surfaces as WANT_READ, WANT_WRITE or a
            // SYSCALL error with EAGAIN. Those are retried, and any other error abandons the
            // connection.
            const int r = SSL_accept(ssl);
            if (r == 1)
                break;
            const int err = SSL_get_error(ssl, r);
            if (stopping_ || (err != SSL_ERROR_WANT_READ && err != SSL_ERROR_WANT_WRITE &&
                              !(err == SSL_ERROR_SYSCALL && errno == EAGAIN))) {
                ready = false; // e.g. the client refused the certificate
                break;
            }
        }
        // Clears this thread's TLS error queue so a failed handshake leaves nothing behind for
        // later calls.
        ERR_clear_error();
    }
    Connection connection(client, ssl, stopping_);
    std::string head;
    // Reads that time out are retried until the head is in or the server stops.
    while (ready && !stopping_) {
        const auto read = connection.readHead(head);
        if (read == Connection::Read::Done)
            break;
        if (read == Connection::Read::Gone)
            ready = false;
    }
    if (ready && !stopping_) {
        // Only the head up to its blank line is parsed. Any body bytes already read are not passed
        // on.
        const HostileRequest request = ParseHead(head.substr(0, head.find("\r\n\r\n") + 4));
        {
            std::lock_guard lock(mutex_);
            seen_.push_back(request);
        }
        // The behaviour runs on this worker thread and owns the reply.
        behaviour_(connection, request);
    }
    if (ssl) {
        // A shutdown alert is sent only after a completed handshake.
        if (ready)
            SSL_shutdown(ssl);
        SSL_free(ssl);
    }
    ::shutdown(client, SHUT_RDWR);
    ::close(client);
}

// Binds to a kernel-chosen port, reads it back and closes the socket, leaving a loopback port that
// nothing listens on at that moment.
int ClosedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
}

// Builds only a response head: the status line, each header ended by CRLF, and the closing blank
// line. The body is up to the caller.
std::string HttpHead(int status, const std::string& reason,
                     const std::vector<std::string>& headers) {
    std::string head = "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\n";
    for (const auto& h : headers)
        head += h + "\r\n";
    return head + "\r\n";
}

} // namespace zv::test
