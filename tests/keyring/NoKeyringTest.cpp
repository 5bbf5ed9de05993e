// Without a keyring the password stays usable, enciphered in the settings, and no call waits for
// a service that is not there: no session bus at all, a bus address naming nothing, a bus on
// which nobody answers the connection, a bus without a Secret Service. Each test changes this
// process's bus, so each needs a process of its own (ctest gives it one). A Secret Service that
// holds its name and never answers is played by a connection of the test's own.
#include "PrivateSessionBus.h"
#include "download/PasswordCipher.h"
#include "keyring/PasswordStore.h"
#include "keyring/ServicePassword.h"

#include <cstdlib>
#include <gio/gio.h>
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
    expectFallback("no answer within 3 s", false);
    ::close(fd);
}

TEST(NoKeyringTest, BusWithoutSecretService) {
    test::PrivateSessionBus bus(test::PrivateSessionBus::With::NothingElse);
    ASSERT_EQ(bus.error(), "");
    expectFallback("no Secret Service answers on the session bus");
}

// Drops every method call that reaches the connection: no reply, no error.
GDBusMessage* dropCalls(GDBusConnection*, GDBusMessage* message, gboolean incoming, gpointer) {
    if (incoming && g_dbus_message_get_message_type(message) == G_DBUS_MESSAGE_TYPE_METHOD_CALL) {
        g_object_unref(message);
        return nullptr;
    }
    return message;
}

TEST(NoKeyringTest, SecretServiceThatNeverAnswers) {
    test::PrivateSessionBus bus(test::PrivateSessionBus::With::NothingElse);
    ASSERT_EQ(bus.error(), "");
    GError* error = nullptr;
    GDBusConnection* silent = g_dbus_connection_new_for_address_sync(
        bus.address().c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    ASSERT_TRUE(silent) << error->message;
    g_dbus_connection_set_exit_on_close(silent, FALSE);
    g_dbus_connection_add_filter(silent, dropCalls, nullptr, nullptr);
    GVariant* owned = g_dbus_connection_call_sync(
        silent, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "RequestName", g_variant_new("(su)", "org.freedesktop.secrets", 4u /* do not queue */),
        G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
    ASSERT_TRUE(owned) << error->message;
    guint32 answer = 0;
    g_variant_get(owned, "(u)", &answer);
    g_variant_unref(owned);
    ASSERT_EQ(answer, 1u); // the primary owner

    expectFallback("no Secret Service answers on the session bus", false);
    g_dbus_connection_close_sync(silent, nullptr, nullptr);
    g_object_unref(silent);
}

} // namespace
