#pragma once
// A D-Bus session bus of the test's own (dbus-daemon on a socket in a temporary folder, with no
// services to start on demand), optionally with a real Secret Service on it: gnome-keyring-daemon
// with its login keyring created and unlocked in a temporary home, so no user's keyring is ever
// touched. The process's DBUS_SESSION_BUS_ADDRESS names the bus while the object lives.
//
// GLib keeps the first session bus a process reaches for the rest of the process: one bus per
// test process (ctest runs every test in its own).

#include "support/TestSupport.h"

#include <string>
#include <sys/types.h>

namespace zv::test {

class PrivateSessionBus {
public:
    enum class With { SecretService, NothingElse };
    explicit PrivateSessionBus(With with);
    ~PrivateSessionBus();
    PrivateSessionBus(const PrivateSessionBus&) = delete;
    PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

    // Empty when the bus (and the Secret Service asked for) runs; otherwise what failed.
    const std::string& error() const { return error_; }
    std::string address() const;

private:
    TempDir dir_;
    pid_t bus_ = -1;
    pid_t keyring_ = -1;
    std::string error_;
    std::string previousAddress_;
    bool hadAddress_ = false;

    bool startBus();
    bool startKeyring();
};

// Whether a Secret Service answers on the bus at `address` (asked with dbus-send).
bool SecretServiceAnswers(const std::string& address);

} // namespace zv::test
