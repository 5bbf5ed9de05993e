#include "keyring/PasswordStore.h"

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <libsecret/secret.h>
#include <mutex>
#include <thread>

namespace zv {
namespace {

// How long a Secret Service may take to answer the first question (and to be started by D-Bus
// activation). A running service answers in milliseconds; a desktop's service started on
// demand in well under a second.
constexpr int kProbeMilliseconds = 3000;

// The functions of libsecret and of the GLib libraries it brings, found once in the library
// opened at run time. The declarations of the headers give their types.
struct SecretLibrary {
    std::string missing; // why the library cannot be used; empty when it can
    decltype(&secret_password_storev_sync) storev = nullptr;
    decltype(&secret_password_lookupv_sync) lookupv = nullptr;
    decltype(&secret_password_clearv_sync) clearv = nullptr;
    decltype(&secret_password_free) passwordFree = nullptr;
    decltype(&g_hash_table_new) hashTableNew = nullptr;
    decltype(&g_hash_table_insert) hashTableInsert = nullptr;
    decltype(&g_hash_table_unref) hashTableUnref = nullptr;
    decltype(&g_str_hash) strHash = nullptr;
    decltype(&g_str_equal) strEqual = nullptr;
    decltype(&g_error_free) errorFree = nullptr;
    decltype(&g_bus_get_sync) busGetSync = nullptr;
    decltype(&g_dbus_connection_call_sync) callSync = nullptr;
    decltype(&g_dbus_connection_set_exit_on_close) setExitOnClose = nullptr;
    decltype(&g_variant_new) variantNew = nullptr;
    decltype(&g_variant_unref) variantUnref = nullptr;
    decltype(&g_object_unref) objectUnref = nullptr;
    decltype(&g_cancellable_new) cancellableNew = nullptr;
    decltype(&g_cancellable_cancel) cancellableCancel = nullptr;
    decltype(&g_cancellable_is_cancelled) isCancelled = nullptr;
};

template <typename F> bool find(void* handle, const char* name, F& function, std::string& missing) {
    function = reinterpret_cast<F>(dlsym(handle, name));
    if (!function && missing.empty())
        missing = std::string("libsecret-1.so.0 lacks ") + name;
    return function != nullptr;
}

const SecretLibrary& secretLibrary() {
    static const SecretLibrary library = [] {
        SecretLibrary l;
        // Never closed: GLib cannot be unloaded once its types are registered.
        void* handle = dlopen("libsecret-1.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            l.missing = "libsecret is not installed (libsecret-1.so.0: ";
            const char* why = dlerror();
            l.missing += why ? why : "not found";
            l.missing += ")";
            return l;
        }
        // dlsym on the handle also searches the libraries it depends on (GLib, GIO).
        find(handle, "secret_password_storev_sync", l.storev, l.missing);
        find(handle, "secret_password_lookupv_sync", l.lookupv, l.missing);
        find(handle, "secret_password_clearv_sync", l.clearv, l.missing);
        find(handle, "secret_password_free", l.passwordFree, l.missing);
        find(handle, "g_hash_table_new", l.hashTableNew, l.missing);
        find(handle, "g_hash_table_insert", l.hashTableInsert, l.missing);
        find(handle, "g_hash_table_unref", l.hashTableUnref, l.missing);
        find(handle, "g_str_hash", l.strHash, l.missing);
        find(handle, "g_str_equal", l.strEqual, l.missing);
        find(handle, "g_error_free", l.errorFree, l.missing);
        find(handle, "g_bus_get_sync", l.busGetSync, l.missing);
        find(handle, "g_dbus_connection_call_sync", l.callSync, l.missing);
        find(handle, "g_dbus_connection_set_exit_on_close", l.setExitOnClose, l.missing);
        find(handle, "g_variant_new", l.variantNew, l.missing);
        find(handle, "g_variant_unref", l.variantUnref, l.missing);
        find(handle, "g_object_unref", l.objectUnref, l.missing);
        find(handle, "g_cancellable_new", l.cancellableNew, l.missing);
        find(handle, "g_cancellable_cancel", l.cancellableCancel, l.missing);
        find(handle, "g_cancellable_is_cancelled", l.isCancelled, l.missing);
        return l;
    }();
    return library;
}

const SecretSchema& schema() {
    static const SecretSchema s = [] {
        SecretSchema made{};
        made.name = kKeyringSchema;
        made.flags = SECRET_SCHEMA_NONE;
        made.attributes[0] = {"host", SECRET_SCHEMA_ATTRIBUTE_STRING};
        made.attributes[1] = {"user", SECRET_SCHEMA_ATTRIBUTE_STRING};
        return made;
    }();
    return s;
}

// GIO's own search for the session bus, without its last resort: with neither the variable nor
// the user's bus socket, it would start dbus-launch on the X display, which may wait or pop up.
std::string sessionBusMissing() {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address && *address)
        return {};
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::error_code ignored;
    if (runtime && *runtime &&
        std::filesystem::exists(std::filesystem::path(runtime) / "bus", ignored))
        return {};
    return "no D-Bus session bus (DBUS_SESSION_BUS_ADDRESS is not set)";
}

// Cancels a GIO call that takes longer than the probe may.
class Watchdog {
public:
    Watchdog(const SecretLibrary& l, GCancellable* cancellable)
        : thread_([this, &l, cancellable] {
              std::unique_lock lock(mutex_);
              if (!done_.wait_for(lock, std::chrono::milliseconds(kProbeMilliseconds),
                                  [this] { return finished_; }))
                  l.cancellableCancel(cancellable);
          }) {}
    ~Watchdog() {
        {
            std::lock_guard lock(mutex_);
            finished_ = true;
        }
        done_.notify_all();
        thread_.join();
    }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    std::mutex mutex_;
    std::condition_variable done_;
    bool finished_ = false;
    std::thread thread_;
};

std::string takeMessage(const SecretLibrary& l, GError*& error) {
    std::string text = error && error->message ? error->message : "unknown error";
    if (error)
        l.errorFree(error);
    error = nullptr;
    return text;
}

// Empty when a Secret Service answers on the session bus; otherwise why none does. Asked before
// every operation: libsecret itself would wait 25 seconds for a service that does not answer.
std::string serviceMissing(const SecretLibrary& l) {
    if (std::string missing = sessionBusMissing(); !missing.empty())
        return missing;
    GCancellable* cancellable = l.cancellableNew();
    GError* error = nullptr;
    std::string missing;
    {
        Watchdog watchdog(l, cancellable);
        GDBusConnection* bus = l.busGetSync(G_BUS_TYPE_SESSION, cancellable, &error);
        if (!bus) {
            missing = "the D-Bus session bus cannot be reached: " + takeMessage(l, error);
        } else {
            // GLib keeps this connection for the whole process and, by default, ends the
            // process when the bus goes away (a session ending, a test's private bus stopped):
            // the program decides that itself.
            l.setExitOnClose(bus, FALSE);
            // The service's own property: only a Secret Service answers it. D-Bus starts an
            // installed service that is not running yet.
            GVariant* reply = l.callSync(
                bus, "org.freedesktop.secrets", "/org/freedesktop/secrets",
                "org.freedesktop.DBus.Properties", "Get",
                l.variantNew("(ss)", "org.freedesktop.Secret.Service", "Collections"), nullptr,
                G_DBUS_CALL_FLAGS_NONE, kProbeMilliseconds, cancellable, &error);
            if (reply)
                l.variantUnref(reply);
            else
                missing = "no Secret Service answers on the session bus: " + takeMessage(l, error);
            l.objectUnref(bus);
        }
    }
    if (!missing.empty() && l.isCancelled(cancellable))
        missing += " (no answer within " + std::to_string(kProbeMilliseconds / 1000) + " s)";
    l.objectUnref(cancellable);
    return missing;
}

// The library and a running service, or the NoKeyring result saying why not.
const SecretLibrary* reachKeyring(KeyringResult& result) {
    const SecretLibrary& l = secretLibrary();
    result.status = KeyringStatus::NoKeyring;
    result.message = l.missing.empty() ? serviceMissing(l) : l.missing;
    return result.message.empty() ? &l : nullptr;
}

class Attributes {
public:
    Attributes(const SecretLibrary& l, const std::string& host, const std::string& userId)
        : l_(l), table_(l.hashTableNew(l.strHash, l.strEqual)) {
        // The table borrows the texts, which outlive it.
        l.hashTableInsert(table_, const_cast<char*>("host"), const_cast<char*>(host.c_str()));
        l.hashTableInsert(table_, const_cast<char*>("user"), const_cast<char*>(userId.c_str()));
    }
    ~Attributes() { l_.hashTableUnref(table_); }
    Attributes(const Attributes&) = delete;
    Attributes& operator=(const Attributes&) = delete;
    GHashTable* get() const { return table_; }

private:
    const SecretLibrary& l_;
    GHashTable* table_;
};

} // namespace

KeyringResult SaveKeyringPassword(const std::string& host, const std::string& userId,
                                  const std::string& password) {
    KeyringResult result;
    const SecretLibrary* l = reachKeyring(result);
    if (!l)
        return result;
    const Attributes attributes(*l, host, userId);
    const std::string label = "Mr.ZV data service: " + userId + " at " + host;
    GError* error = nullptr;
    // No time limit here: the keyring may ask the user to unlock it.
    if (l->storev(&schema(), attributes.get(), SECRET_COLLECTION_DEFAULT, label.c_str(),
                  password.c_str(), nullptr, &error)) {
        result.status = KeyringStatus::Done;
        result.message.clear();
    } else {
        result.status = KeyringStatus::Failed;
        result.message = takeMessage(*l, error);
    }
    return result;
}

KeyringResult LookupKeyringPassword(const std::string& host, const std::string& userId) {
    KeyringResult result;
    const SecretLibrary* l = reachKeyring(result);
    if (!l)
        return result;
    const Attributes attributes(*l, host, userId);
    GError* error = nullptr;
    gchar* password = l->lookupv(&schema(), attributes.get(), nullptr, &error);
    if (password) {
        result.status = KeyringStatus::Done;
        result.password = password;
        l->passwordFree(password); // wipes the copy before freeing it
    } else if (error) {
        result.status = KeyringStatus::Failed;
        result.message = takeMessage(*l, error);
    } else {
        result.status = KeyringStatus::NotFound;
    }
    return result;
}

KeyringResult DeleteKeyringPassword(const std::string& host, const std::string& userId) {
    KeyringResult result;
    const SecretLibrary* l = reachKeyring(result);
    if (!l)
        return result;
    const Attributes attributes(*l, host, userId);
    GError* error = nullptr;
    if (l->clearv(&schema(), attributes.get(), nullptr, &error)) {
        result.status = KeyringStatus::Done;
    } else if (error) {
        result.status = KeyringStatus::Failed;
        result.message = takeMessage(*l, error);
    } else {
        result.status = KeyringStatus::NotFound;
    }
    return result;
}

} // namespace zv
