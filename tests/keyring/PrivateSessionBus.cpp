/*
 * Runs a private dbus-daemon, and on request a gnome-keyring-daemon, as child processes, and
 * points this process's DBUS_SESSION_BUS_ADDRESS at that bus. The constructor first saves any
 * earlier address. startBus then writes a config into the temporary folder, spawns the daemon and
 * polls until its socket accepts a connection. startKeyring runs only after the bus is up, because
 * it hands the daemon the bus address and counts as started only once a Secret Service answers
 * there. Failures are kept in error_, not thrown, and the destructor stops the keyring before the
 * bus and puts the earlier address back.
 */
#include "PrivateSessionBus.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace zv::test {
namespace {

// Each start loop gives up once this much time has passed since just before its first poll.
constexpr auto kStartLimit = std::chrono::seconds(20);

// Starts `argv` with `environment` added to this process's, stdin from `input` (-1: /dev/null),
// stdout and stderr into `log`. The child's id, or -1.
pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
            int input, const std::string& log) {
    // fork returns the child's id to the parent and -1 on failure, so the parent returns here in
    // both cases; everything below runs in the child only.
    const pid_t pid = ::fork();
    if (pid != 0)
        return pid;
    const int in = input >= 0 ? input : ::open("/dev/null", O_RDONLY);
    const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // The child exits with 126 when its standard descriptors cannot be set up and with 127 when
    // execvp fails, so the two can be told apart.
    if (in < 0 || out < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(out, 2) < 0)
        ::_exit(126);
    // Each entry is NAME=value, split at its first '='; set in the child, it joins the inherited
    // environment that execvp passes on.
    for (const std::string& entry : environment) {
        const size_t equals = entry.find('=');
        ::setenv(entry.substr(0, equals).c_str(), entry.substr(equals + 1).c_str(), 1);
    }
    // execvp takes a null-terminated array of char*; the pointers stay valid because argv lives
    // until exec replaces the process.
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execvp(args[0], args.data());
    ::_exit(127);
}

// Does not block. It is true only once the child has ended, and then the child is already reaped,
// which is why callers set the id to -1 before calling stop.
bool exited(pid_t pid) {
    int status = 0;
    return ::waitpid(pid, &status, WNOHANG) == pid;
}

// Sends SIGTERM and reaps the child. Ids of zero or below mean never started or already reaped and
// are skipped, and setting pid to -1 makes a second call do nothing.
void stop(pid_t& pid) {
    if (pid <= 0)
        return;
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
    pid = -1;
}

// One connect attempt tells whether the daemon listens on the socket yet; a path too long for
// sun_path is cut to fit.
bool canConnect(const std::string& socketPath) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    socketPath.copy(address.sun_path, sizeof(address.sun_path) - 1);
    const bool connected =
        ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    ::close(fd);
    return connected;
}

// Wraps text in single quotes for the shell, each ' inside becoming '\'' (close, escaped quote,
// reopen): it's becomes 'it'\''s'.
std::string shellQuoted(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

} // namespace

// Reads the Secret Service's Collections property through dbus-send at the given address, waiting
// at most 2 s for the reply. Any failure, including a missing dbus-send, gives a non-zero status
// and so false.
bool SecretServiceAnswers(const std::string& address) {
    const std::string command =
        "DBUS_SESSION_BUS_ADDRESS=" + shellQuoted(address) +
        " dbus-send --session --print-reply=literal --reply-timeout=2000"
        " --dest=org.freedesktop.secrets /org/freedesktop/secrets"
        " org.freedesktop.DBus.Properties.Get string:org.freedesktop.Secret.Service"
        " string:Collections >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// The earlier address is saved first so the destructor restores it even when starting fails; on
// failure the variable is never pointed at the new bus.
PrivateSessionBus::PrivateSessionBus(With with) {
    if (const char* previous = std::getenv("DBUS_SESSION_BUS_ADDRESS")) {
        hadAddress_ = true;
        previousAddress_ = previous;
    }
    if (!startBus() || (with == With::SecretService && !startKeyring()))
        return;
    ::setenv("DBUS_SESSION_BUS_ADDRESS", address().c_str(), 1);
}

PrivateSessionBus::~PrivateSessionBus() {
    stop(keyring_);
    stop(bus_);
    if (hadAddress_)
        ::setenv("DBUS_SESSION_BUS_ADDRESS", previousAddress_.c_str(), 1);
    else
        ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
}

std::string PrivateSessionBus::address() const {
    return "unix:path=" + (dir_.path() / "bus").string();
}

bool PrivateSessionBus::startBus() {
    // A session bus that starts nothing on demand: the Secret Service is there only when the
    // test starts one.
    const std::string config = (dir_.path() / "bus.conf").string();
    // The bus listens only on the socket in the temporary folder and lets any client send to and
    // own any name, so a test connection can claim the Secret Service name.
    writeFileBytes(config, "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus "
                           "Configuration 1.0//EN\"\n"
                           " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                           "<busconfig>\n"
                           "  <type>session</type>\n"
                           "  <listen>unix:path=" +
                               (dir_.path() / "bus").string() +
                               "</listen>\n"
                               "  <auth>EXTERNAL</auth>\n"
                               "  <policy context=\"default\">\n"
                               "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                               "    <allow eavesdrop=\"true\"/>\n"
                               "    <allow own=\"*\"/>\n"
                               "  </policy>\n"
                               "</busconfig>\n");
    const std::string log = (dir_.path() / "dbus-daemon.log").string();
    bus_ =
        spawn({"dbus-daemon", "--config-file=" + config, "--nofork", "--nopidfile"}, {}, -1, log);
    const auto limit = std::chrono::steady_clock::now() + kStartLimit;
    // Polls every 20 ms. A failed fork leaves bus_ at -1, which skips the loop and is reported
    // below.
    while (bus_ > 0 && !canConnect((dir_.path() / "bus").string())) {
        const bool gone = exited(bus_);
        if (gone || std::chrono::steady_clock::now() > limit) {
            error_ = "dbus-daemon did not start (is the package dbus-daemon installed?): " +
                     readFileBytes(log);
            // exited already reaped the child, so -1 keeps stop from waiting on an id that is
            // gone.
            if (gone)
                bus_ = -1;
            stop(bus_);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (bus_ <= 0) {
        error_ = "fork failed";
        return false;
    }
    return true;
}

bool PrivateSessionBus::startKeyring() {
    const std::filesystem::path home = dir_.path() / "home";
    const std::filesystem::path runtime = dir_.path() / "run";
    std::filesystem::create_directories(home);
    std::filesystem::create_directories(runtime);
    ::chmod(runtime.c_str(), 0700);
    int pipeEnds[2];
    // Close-on-exec: the daemon sees the end of its input only when no copy of the writing end
    // is left open, its own included.
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) {
        error_ = "pipe failed";
        return false;
    }
    const std::string log = (dir_.path() / "gnome-keyring.log").string();
    keyring_ =
        spawn({"gnome-keyring-daemon", "--foreground", "--components=secrets", "--unlock"},
              {"DBUS_SESSION_BUS_ADDRESS=" + address(), "HOME=" + home.string(),
               "XDG_RUNTIME_DIR=" + runtime.string(), "XDG_DATA_HOME=" + (home / "data").string(),
               "XDG_CONFIG_HOME=" + (home / "config").string(),
               "XDG_CACHE_HOME=" + (home / "cache").string()},
              pipeEnds[0], log);
    ::close(pipeEnds[0]);
    // The login keyring's password, read until the end of input: the keyring is created with it
    // and unlocked.
    const std::string password = "test-keyring";
    // A short or failed write leaves written false. The loop below is then skipped and the failure
    // is reported after it, like a failed fork.
    const bool written = ::write(pipeEnds[1], password.data(), password.size()) ==
                         static_cast<ssize_t>(password.size());
    ::close(pipeEnds[1]);
    const auto limit = std::chrono::steady_clock::now() + kStartLimit;
    // The readiness test is the same dbus-send query the tests rely on. It is run every 50 ms,
    // since each try starts a shell.
    while (keyring_ > 0 && written && !SecretServiceAnswers(address())) {
        const bool gone = exited(keyring_);
        if (gone || std::chrono::steady_clock::now() > limit) {
            error_ = "gnome-keyring-daemon did not start a Secret Service (is the package "
                     "gnome-keyring installed?): " +
                     readFileBytes(log);
            if (gone)
                keyring_ = -1;
            stop(keyring_);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (keyring_ <= 0 || !written) {
        error_ = "gnome-keyring-daemon could not be started";
        return false;
    }
    return true;
}

} // namespace zv::test
