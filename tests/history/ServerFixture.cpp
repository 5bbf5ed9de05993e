/*
 * Runs a private Firebird server and short-lived helper processes for tests. FirebirdServer picks
 * a loopback port and a password when it is constructed. On first use, start() builds a root
 * folder, configuration and security database in its temporary folder, using an isql-fb
 * ChildProcess. It then forks the server binary with FIREBIRD and FIREBIRD_LOCK pointing there,
 * and polls the port until a connect succeeds. kill() and stop() both reap the child and reset
 * pid_, so running() tells whether a process is owned. ChildProcess spawns a program with stdin
 * from /dev/null and its stdout and stderr in numbered files, and collects the status and both
 * files once finished() or wait() reaps it.
 */
#include "ServerFixture.h"

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <random>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// POSIX leaves declaring environ to the program; EnvironmentWith copies the inherited entries from
// it.
extern char** environ;

namespace zv::test {
namespace {

namespace fs = std::filesystem;

// start() checks this path before any setup and reports it in error when absent.
constexpr const char* kServerBinary = "/usr/sbin/firebird";
// The installed files that each private server root copies or links to.
constexpr const char* kSystemRoot = "/usr/lib/x86_64-linux-gnu/firebird/3.0";

// Binds a loopback socket to port 0 so the kernel assigns a port, reads that port back, then
// closes the socket so the server can bind it; returns 0 if bind or getsockname fails.
int FreePort() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(s);
    return port;
}

bool Accepts(int port) {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(s);
    return ok;
}

// Twelve characters drawn with std::random_device from a 31-character literal; device() % 31 keeps
// every index in 0..30, inside the literal.
std::string RandomPassword() {
    std::random_device device;
    std::string text;
    for (int i = 0; i < 12; ++i)
        text += "abcdefghjkmnpqrstuvwxyz23456789"[device() % 31];
    return text;
}

// The environment with `extra` (NAME=value) added, replacing entries of the same name.
std::vector<std::string> EnvironmentWith(const std::vector<std::string>& extra) {
    std::vector<std::string> result;
    // Walks the nullptr-terminated environ array; a name is the text before the first '=', or the
    // whole entry when there is none.
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        bool replaced = false;
        for (const std::string& x : extra)
            replaced = replaced || x.substr(0, x.find('=')) == name;
        if (!replaced)
            result.push_back(entry);
    }
    result.insert(result.end(), extra.begin(), extra.end());
    return result;
}

// Builds an argv/envp-style array of pointers into each string plus a closing nullptr; the
// pointers stay valid only while `texts` lives unchanged, so callers keep both vectors until exec
// or spawn has used them.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

// The whole file as bytes; a file that cannot be opened gives an empty string.
std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

// The port is fixed at construction, so the port written into firebird.conf on the first start
// matches databaseName() across later restarts.
FirebirdServer::FirebirdServer() : port_(FreePort()), password_(RandomPassword()) {}

FirebirdServer::~FirebirdServer() {
    stop();
}

std::string FirebirdServer::databaseName(const std::string& file) const {
    return "127.0.0.1/" + std::to_string(port_) + ":" + (dir_.path() / "data" / file).string();
}

std::vector<std::string> FirebirdServer::clientEnvironment() const {
    return {"ISC_USER=" + user_, "ISC_PASSWORD=" + password_};
}

// Returns true at once when a server is already owned. Setup runs only while security3.fdb is
// absent, so a restart after kill() reuses the same configuration, port and user.
bool FirebirdServer::start(std::string& error) {
    if (running())
        return true;
    if (!fs::exists(kServerBinary)) {
        error =
            std::string(kServerBinary) + " is missing: scripts/setup installs firebird3.0-server";
        return false;
    }
    const fs::path root = dir_.path() / "root";
    const fs::path lock = dir_.path() / "lock";
    const fs::path security = dir_.path() / "security3.fdb";
    // The server and isql both get these, so isql works on the same configuration and lock folder
    // as the server.
    const std::vector<std::string> serverEnvironment = {"FIREBIRD=" + root.string(),
                                                        "FIREBIRD_LOCK=" + lock.string()};
    if (!fs::exists(security)) {
        // The engine takes character sets only from real copies of the intl files; the rest
        // of its root may point at the system's.
        std::error_code ec;
        // Errors go to ec and are not checked here; a failed step shows up later as isql failing
        // or the security database not existing.
        fs::create_directories(root / "intl", ec);
        fs::create_directories(lock, ec);
        fs::create_directories(dir_.path() / "data", ec);
        for (const char* file : {"libfbintl.so", "fbintl.conf"})
            fs::copy_file(fs::path(kSystemRoot) / "intl" / file, root / "intl" / file, ec);
        for (const char* file : {"firebird.msg", "plugins.conf"})
            fs::create_symlink(fs::path(kSystemRoot) / file, root / file, ec);
        std::ofstream(root / "firebird.conf")
            << "RemoteServicePort = " << port_ << "\nRemoteBindAddress = 127.0.0.1\n"
            << "SecurityDatabase = " << security.string() << "\nServerMode = Super\n";
        std::ofstream(root / "databases.conf") << "security.db = " << security.string() << "\n";
        // The script creates the security database, then user_ with password_ through the Srp
        // plugin, and commits.
        std::ofstream(dir_.path() / "security.sql")
            << "CREATE DATABASE '" << security.string() << "' USER '" << user_ << "';\n"
            << "CREATE USER " << user_ << " PASSWORD '" << password_ << "' USING PLUGIN Srp;\n"
            << "COMMIT;\n";
        ChildProcess isql({"isql-fb", "-q", "-i", (dir_.path() / "security.sql").string()},
                          serverEnvironment, dir_.str());
        const ProcessResult made = isql.wait();
        // Both the exit status and the file's existence must hold before setup counts as done.
        if (made.status != 0 || !fs::exists(security)) {
            error = "the server's security database could not be made: " + made.err;
            return false;
        }
    }

    const std::string log = (dir_.path() / "server.log").string();
    std::vector<std::string> environment = EnvironmentWith(serverEnvironment);
    std::vector<char*> envp = Pointers(environment);
    // The parent pid is taken before fork so the child can tell whether the parent died before
    // PR_SET_PDEATHSIG took effect; getppid() then differs and the child exits 126.
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The server must not outlive the test process, however that ends.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent)
            ::_exit(126);
        // The server's stdout and stderr append to server.log, which start() reads into error on
        // failure; if execle fails, the child exits 127.
        const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        ::dup2(fd, 1);
        ::dup2(fd, 2);
        ::execle(kServerBinary, "firebird", static_cast<char*>(nullptr), envp.data());
        ::_exit(127);
    }
    if (pid < 0) {
        error = "fork failed";
        return false;
    }
    pid_ = pid;
    // Polls up to 200 times, 50 ms apart, about ten seconds. It succeeds once the port accepts and
    // fails as soon as waitpid reaps the child, with pid_ reset so running() is false.
    for (int i = 0; i < 200; ++i) {
        if (Accepts(port_))
            return true;
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            error = "the server ended at start: " + ReadAll(log);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // After the limit, the child is killed and reaped before the error text is built.
    kill();
    error = "the server did not listen on 127.0.0.1:" + std::to_string(port_) + ": " + ReadAll(log);
    return false;
}

// SIGKILL followed by a blocking waitpid, so no zombie remains and pid_ is -1 afterwards; a second
// call does nothing.
void FirebirdServer::kill() {
    if (!running())
        return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
}

// Sends SIGTERM, then polls 20 times 50 ms apart before falling back to kill(), so the destructor
// leaves no owned server process.
void FirebirdServer::stop() {
    if (!running())
        return;
    ::kill(pid_, SIGTERM);
    // It usually ends within a second; with clients still attached it may wait much longer.
    for (int i = 0; i < 20; ++i) {
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    kill();
}

ChildProcess::ChildProcess(const std::vector<std::string>& argv,
                           const std::vector<std::string>& extraEnvironment,
                           const std::string& folder) {
    // The static counter gives each child of this process its own file names, such as
    // folder/child1.out and folder/child1.err, so concurrent children do not share output files.
    static int counter = 0;
    const std::string stem = folder + "/child" + std::to_string(++counter);
    outPath_ = stem + ".out";
    errPath_ = stem + ".err";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // These actions run in the child before exec: stdin from /dev/null, and stdout and stderr
    // truncated into the two files.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    // argv is copied because Pointers needs mutable strings; posix_spawnp searches PATH for
    // args[0].
    std::vector<std::string> arguments = argv;
    std::vector<char*> args = Pointers(arguments);
    std::vector<std::string> environment = EnvironmentWith(extraEnvironment);
    std::vector<char*> envp = Pointers(environment);
    // A failed spawn leaves pid_ at -1, so finished() and wait() return the default result with
    // status -1.
    if (::posix_spawnp(&pid_, args[0], &actions, nullptr, args.data(), envp.data()) != 0)
        pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
}

// Blocks until the child ends, so a ChildProcess going out of scope leaves no child unreaped.
ChildProcess::~ChildProcess() {
    wait();
}

// Non-blocking: false while the child still runs. On reaping, it records the exit status (-1
// unless the child exited normally) and reads both output files.
bool ChildProcess::finished() {
    if (pid_ <= 0)
        return true;
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) != pid_)
        return false;
    pid_ = -1;
    result_.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result_.out = ReadAll(outPath_);
    result_.err = ReadAll(errPath_);
    return true;
}

// Blocks until the child ends and fills result_ as finished() does; later calls return the stored
// result without waiting.
ProcessResult ChildProcess::wait() {
    if (pid_ > 0) {
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        result_.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        result_.out = ReadAll(outPath_);
        result_.err = ReadAll(errPath_);
    }
    return result_;
}

} // namespace zv::test
