#pragma once
// A real Firebird server for the tests that share one history: /usr/sbin/firebird started as a
// child process on 127.0.0.1 at a free port, with its own configuration, security database and
// lock folder in a temporary folder. No system service is used or left running: the server is
// stopped when the object goes, and dies with the test process if that ends first.

#include "support/TestSupport.h"

#include <string>
#include <sys/types.h>
#include <vector>

namespace zv::test {

class FirebirdServer {
public:
    FirebirdServer(); // prepares the folder; start() runs the server
    ~FirebirdServer();
    FirebirdServer(const FirebirdServer&) = delete;
    FirebirdServer& operator=(const FirebirdServer&) = delete;

    // Starts the server and waits until it accepts connections; false (with `error`) otherwise.
    bool start(std::string& error);
    // Ends the server at once, as a crash or a pulled plug would (SIGKILL), and reaps it.
    void kill();
    // Asks the server to end (SIGTERM), then kills it if it has not ended within a second.
    void stop();
    bool running() const { return pid_ > 0; }

    int port() const { return port_; }
    const std::string& user() const { return user_; }
    const std::string& password() const { return password_; }
    // A database name on this server for a file in its temporary folder: 127.0.0.1/PORT:/…/file.
    std::string databaseName(const std::string& file) const;
    // The environment a client process needs for this server's login (ISC_USER, ISC_PASSWORD).
    std::vector<std::string> clientEnvironment() const;

private:
    TempDir dir_;
    int port_ = 0;
    std::string user_ = "SYSDBA";
    std::string password_;
    pid_t pid_ = -1;
};

struct ProcessResult {
    int status = -1; // the exit status, or -1 when the process did not exit normally
    std::string out;
    std::string err;
};

// A process running `argv` with the current environment plus `extraEnvironment` (NAME=value),
// its output collected in files of `folder`.
class ChildProcess {
public:
    ChildProcess(const std::vector<std::string>& argv,
                 const std::vector<std::string>& extraEnvironment, const std::string& folder);
    ~ChildProcess(); // waits for the process
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ProcessResult wait();
    bool finished(); // true once the process has ended (then wait() returns at once)

private:
    pid_t pid_ = -1;
    std::string outPath_, errPath_;
    ProcessResult result_;
};

} // namespace zv::test
