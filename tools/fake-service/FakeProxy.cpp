#include "FakeService.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace zv::fake {
namespace {

bool SendAll(int fd, const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL turns a send to a peer that has already closed into an error return instead
        // of a SIGPIPE that would end the test process; a short send only advances `sent`, and the
        // loop sends the rest.
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

// Reads up to the blank line that ends a request head; what came after it stays in `rest`.
bool ReadHead(int fd, std::string& rest, std::string& head, const std::atomic<bool>& stopping) {
    for (;;) {
        // Bytes left over from an earlier call are searched first, so a second head already
        // buffered behind the first is found without another read; the returned head keeps its
        // blank line.
        const size_t end = rest.find("\r\n\r\n");
        if (end != std::string::npos) {
            head = rest.substr(0, end + 4);
            rest.erase(0, end + 4);
            return true;
        }
        pollfd p{fd, POLLIN, 0};
        // The 100 ms timeout bounds how long a stop waits on an idle client; recv returning 0 (the
        // client closed) or an error ends the reading.
        const int ready = ::poll(&p, 1, 100);
        if (stopping)
            return false;
        if (ready <= 0)
            continue;
        char buffer[4096];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            return false;
        rest.append(buffer, static_cast<size_t>(n));
    }
}

int ConnectTo(const std::string& host, const std::string& port) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0)
        return -1;
    int fd = -1;
    // Each resolved address is tried in turn until one connects; -1 means that resolution failed
    // or that every address refused.
    for (addrinfo* a = found; a && fd < 0; a = a->ai_next) {
        fd = ::socket(a->ai_family, a->ai_socktype, a->ai_protocol);
        if (fd >= 0 && ::connect(fd, a->ai_addr, a->ai_addrlen) != 0) {
            ::close(fd);
            fd = -1;
        }
    }
    ::freeaddrinfo(found);
    return fd;
}

// Copies bytes both ways until either side closes.
void Relay(int a, int b, const std::atomic<bool>& stopping) {
    char buffer[16384];
    while (!stopping) {
        pollfd p[2] = {{a, POLLIN, 0}, {b, POLLIN, 0}};
        const int ready = ::poll(p, 2, 100);
        if (ready < 0)
            return;
        for (int i = 0; i < 2; ++i) {
            // POLLHUP and POLLERR also lead to a recv, which then returns 0 or -1 and ends the
            // relay, so a close on either side stops both directions.
            if (!(p[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            const ssize_t n = ::recv(p[i].fd, buffer, sizeof buffer, 0);
            if (n <= 0 || !SendAll(p[1 - i].fd, std::string(buffer, static_cast<size_t>(n))))
                return;
        }
    }
}

SeenRequest ParseHead(const std::string& head) {
    SeenRequest r;
    r.scheme = "proxy";
    const size_t lineEnd = head.find("\r\n");
    const std::string first = head.substr(0, lineEnd);
    // The request line is split at its first and last space: "CONNECT host:443 HTTP/1.1" gives
    // method CONNECT, target host:443 and version HTTP/1.1, while a line with a single space gets
    // an empty target.
    const size_t s1 = first.find(' ');
    const size_t s2 = first.rfind(' ');
    r.method = first.substr(0, s1);
    r.target = s1 == s2 ? std::string() : first.substr(s1 + 1, s2 - s1 - 1);
    r.version = first.substr(s2 + 1);
    size_t pos = lineEnd + 2;
    while (pos < head.size()) {
        const size_t end = head.find("\r\n", pos);
        // A blank line or an unterminated line ends the headers; names are lowercased and leading
        // spaces are dropped from values, so header() lookups must use lowercase names.
        if (end == std::string::npos || end == pos)
            break;
        const std::string line = head.substr(pos, end - pos);
        pos = end + 2;
        const size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        std::string name = line.substr(0, colon);
        for (auto& c : name)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const size_t v = line.find_first_not_of(' ', colon + 1);
        r.headers.emplace(name, v == std::string::npos ? std::string() : line.substr(v));
    }
    return r;
}

} // namespace

FakeProxy::FakeProxy(int port, std::string user, std::string password)
    : user_(std::move(user)), password_(std::move(password)) {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    int yes = 1;
    ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    // The proxy listens on loopback only; with port 0 the kernel picks a free port, which
    // getsockname reads back into port_ before the accept thread starts.
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (listenFd_ < 0 || ::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(listenFd_, 16) != 0 ||
        ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
        throw std::runtime_error("the fake proxy cannot listen");
    port_ = ntohs(addr.sin_port);
    acceptThread_ = std::thread([this] { acceptLoop(); });
}

FakeProxy::~FakeProxy() {
    // The accept thread is joined first, so no worker can be added after the swap; the workers are
    // joined outside the lock because each one takes mutex_ to record its requests.
    stopping_ = true;
    acceptThread_.join();
    ::close(listenFd_);
    std::vector<std::thread> workers;
    {
        std::lock_guard lock(mutex_);
        workers.swap(workers_);
    }
    for (auto& w : workers)
        w.join();
}

std::vector<SeenRequest> FakeProxy::requests() const {
    std::lock_guard lock(mutex_);
    return seen_;
}

void FakeProxy::acceptLoop() {
    while (!stopping_) {
        pollfd p{listenFd_, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0)
            continue;
        const int client = ::accept(listenFd_, nullptr, nullptr);
        if (client < 0)
            continue;
        std::lock_guard lock(mutex_);
        // Each client gets its own thread, which closes the client socket once serve returns.
        workers_.emplace_back([this, client] {
            serve(client);
            ::close(client);
        });
    }
}

void FakeProxy::serve(int client) {
    std::string rest, head;
    // Several heads may arrive on one connection: a request refused with 407 continues the loop,
    // so the client can retry with credentials on the same socket, while every other path returns
    // after one request.
    while (ReadHead(client, rest, head, stopping_)) {
        SeenRequest r = ParseHead(head);
        {
            std::lock_guard lock(mutex_);
            // The request is recorded before the credential check, so refused requests also appear
            // in requests().
            seen_.push_back(r);
        }
        if (!user_.empty()) {
            const std::string expected = BasicAuthorization(user_, password_);
            if (r.header("proxy-authorization") != expected) {
                SendAll(client, "HTTP/1.1 407 Proxy Authentication Required\r\n"
                                "Proxy-Authenticate: Basic realm=\"fake proxy\"\r\n"
                                "Content-Length: 0\r\n\r\n");
                continue;
            }
        }
        std::string authority, path;
        if (r.method == "CONNECT") {
            authority = r.target;
        } else if (r.target.rfind("http://", 0) == 0) {
            const size_t slash = r.target.find('/', 7);
            authority =
                r.target.substr(7, slash == std::string::npos ? std::string::npos : slash - 7);
            path = slash == std::string::npos ? "/" : r.target.substr(slash);
        } else {
            SendAll(client, "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n\r\n");
            return;
        }
        // An authority without a colon is taken whole as the host, with port 80.
        const size_t colon = authority.rfind(':');
        const std::string host = authority.substr(0, colon);
        const std::string port = colon == std::string::npos ? "80" : authority.substr(colon + 1);
        const int upstream = ConnectTo(host, port);
        if (upstream < 0) {
            SendAll(client, "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n");
            return;
        }
        if (r.method == "CONNECT") {
            // After this answer the connection carries the tunneled bytes unchanged, such as a TLS
            // session the proxy never reads.
            SendAll(client, "HTTP/1.1 200 Connection established\r\n\r\n");
        } else {
            // One request per upstream connection: the origin closes after its answer.
            std::string forward = r.method + " " + path + " " + r.version + "\r\n";
            // Headers go out with the lowercase names they were parsed with; the proxy credentials
            // and the connection headers are not passed on.
            for (const auto& [name, value] : r.headers)
                if (name != "proxy-authorization" && name != "proxy-connection" &&
                    name != "connection")
                    forward += name + ": " + value + "\r\n";
            forward += "connection: close\r\n\r\n";
            // Body bytes already read behind the head go out with it, and rest is cleared so the
            // later send of leftovers does not repeat them.
            SendAll(upstream, forward + rest);
            rest.clear();
        }
        // For CONNECT, bytes the client sent right behind its head reach the origin before the
        // relay begins.
        if (!rest.empty())
            SendAll(upstream, rest);
        Relay(client, upstream, stopping_);
        ::close(upstream);
        return;
    }
}

} // namespace zv::fake
