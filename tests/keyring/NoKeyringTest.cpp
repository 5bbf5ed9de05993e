// Without a keyring the password stays usable, enciphered in the settings, and no call waits for
// a service that is not there: no session bus at all, a bus address naming nothing, a bus on
// which nobody answers the connection, a bus without a Secret Service. Each test changes this
// process's bus, so each needs a process of its own (ctest gives it one).
#include "PrivateSessionBus.h"
#include "download/PasswordCipher.h"
#include "keyring/PasswordStore.h"
#include "keyring/ServicePassword.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

using namespace zv;

namespace {

// Every keyring call answers NoKeyring with a reason containing `reason`, and the password is
// kept and read back enciphered. `everyCall` false: the lookup alone (each call on a silent bus
// waits out the probe's limit).
void expectFallback(const std::string& reason, bool everyCall = true) {
    std::vector<KeyringResult> results{LookupKeyringPassword("svc.example.jp", "u1")};
    if (everyCall) {
        results.push_back(SaveKeyringPassword("svc.example.jp", "u1", "pw1"));
        results.push_back(DeleteKeyringPassword("svc.example.jp", "u1"));
    }
    for (const KeyringResult& result : results) {
        EXPECT_EQ(result.status, KeyringStatus::NoKeyring);
        EXPECT_FALSE(result.keyringAvailable());
        EXPECT_NE(result.message.find(reason), std::string::npos) << result.message;
        EXPECT_EQ(result.password, "");
    }
    const SavedServicePassword saved = SaveServicePassword("svc.example.jp", "u1", "pw1");
    EXPECT_FALSE(saved.inKeyring);
    EXPECT_EQ(saved.keyringError, ""); // no keyring is no error: the fallback is the design
    EXPECT_EQ(saved.enciphered, EncipherPassword("pw1"));
    const StoredServicePassword read =
        ReadServicePassword("svc.example.jp", "u1", saved.enciphered);
    EXPECT_EQ(read.from, StoredServicePassword::From::Enciphered);
    EXPECT_EQ(read.password, "pw1");
    EXPECT_EQ(read.error, "");
}

TEST(NoKeyringTest, NoSessionBusAtAll) {
    test::TempDir runtime; // a runtime folder without the user's "bus" socket
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    ::setenv("XDG_RUNTIME_DIR", runtime.str().c_str(), 1);
    expectFallback("no D-Bus session bus");
}

TEST(NoKeyringTest, BusAddressNamesNothing) {
    test::TempDir dir;
    ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + dir.str() + "/nothing").c_str(), 1);
    expectFallback("the D-Bus session bus cannot be reached");
}

TEST(NoKeyringTest, BusThatNeverAnswers) {
    // A socket that takes the connection and never says a word: the probe gives up.
    test::TempDir dir;
    const std::string path = dir.str() + "/silent";
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, sizeof(address.sun_path) - 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ASSERT_EQ(::listen(fd, 16), 0);
    ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + path).c_str(), 1);
    expectFallback("the D-Bus session bus cannot be reached", false);
    ::close(fd);
}

TEST(NoKeyringTest, BusWithoutSecretService) {
    test::PrivateSessionBus bus(test::PrivateSessionBus::With::NothingElse);
    ASSERT_EQ(bus.error(), "");
    expectFallback("no Secret Service answers on the session bus");
}

} // namespace
