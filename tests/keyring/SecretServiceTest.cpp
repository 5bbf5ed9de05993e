// The password in a real Secret Service: gnome-keyring-daemon on a private session bus, with its
// keyring in a temporary home. Store, find, replace and delete; the entry found by host and user
// alone; the enciphered value of the settings read while none is in the keyring, and gone from
// the settings once the password is saved (the move at the next login).
#include "PrivateSessionBus.h"
#include "download/PasswordCipher.h"
#include "keyring/HistoryPassword.h"
#include "keyring/PasswordStore.h"
#include "keyring/ServicePassword.h"

#include <gtest/gtest.h>

using namespace zv;

namespace {

// One keyring for the process: GLib keeps the first session bus it reaches.
test::PrivateSessionBus* bus = nullptr;

class KeyringEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        bus = new test::PrivateSessionBus(test::PrivateSessionBus::With::SecretService);
    }
    void TearDown() override {
        delete bus;
        bus = nullptr;
    }
};
const auto* const environment = ::testing::AddGlobalTestEnvironment(new KeyringEnvironment);

class SecretServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Without the keyring these tests prove nothing: they fail.
        ASSERT_TRUE(bus && bus->error().empty()) << (bus ? bus->error() : "no bus");
    }
};

TEST_F(SecretServiceTest, StoreFindReplaceAndDelete) {
    const std::string host = "data.example.jp";
    EXPECT_EQ(LookupKeyringPassword(host, "u1").status, KeyringStatus::NotFound);
    EXPECT_EQ(DeleteKeyringPassword(host, "u1").status, KeyringStatus::NotFound);

    KeyringResult saved = SaveKeyringPassword(host, "u1", "pw1");
    ASSERT_EQ(saved.status, KeyringStatus::Done) << saved.message;
    EXPECT_TRUE(saved.keyringAvailable());
    KeyringResult found = LookupKeyringPassword(host, "u1");
    ASSERT_EQ(found.status, KeyringStatus::Done) << found.message;
    EXPECT_EQ(found.password, "pw1");

    // The entry belongs to this host and this user only.
    EXPECT_EQ(LookupKeyringPassword(host, "u2").status, KeyringStatus::NotFound);
    EXPECT_EQ(LookupKeyringPassword("other.example.jp", "u1").status, KeyringStatus::NotFound);
    ASSERT_EQ(SaveKeyringPassword("other.example.jp", "u1", "elsewhere").status,
              KeyringStatus::Done);

    // Saved again: replaced, not a second entry.
    ASSERT_EQ(SaveKeyringPassword(host, "u1", "パス word 2").status, KeyringStatus::Done);
    EXPECT_EQ(LookupKeyringPassword(host, "u1").password, "パス word 2");

    EXPECT_EQ(DeleteKeyringPassword(host, "u1").status, KeyringStatus::Done);
    EXPECT_EQ(LookupKeyringPassword(host, "u1").status, KeyringStatus::NotFound);
    EXPECT_EQ(DeleteKeyringPassword(host, "u1").status, KeyringStatus::NotFound);
    EXPECT_EQ(LookupKeyringPassword("other.example.jp", "u1").password, "elsewhere");
}

TEST_F(SecretServiceTest, EncipheredValueMovesToTheKeyringWhenSaved) {
    // Stored by an earlier version: only the enciphered value in the settings.
    const std::string host = " Svc.Example.JP:8443 ";
    const std::string enciphered = EncipherPassword("old-pw");
    StoredServicePassword read = ReadServicePassword(host, "u1", enciphered);
    EXPECT_EQ(read.from, StoredServicePassword::From::Enciphered);
    EXPECT_EQ(read.password, "old-pw");
    EXPECT_EQ(read.error, "");

    // The next login saves it: into the keyring, nothing left for the settings.
    const SavedServicePassword saved = SaveServicePassword(host, "u1", read.password);
    EXPECT_TRUE(saved.inKeyring);
    EXPECT_EQ(saved.enciphered, "");
    EXPECT_EQ(saved.keyringError, "");
    EXPECT_EQ(LookupKeyringPassword("svc.example.jp:8443", "u1").password, "old-pw");

    // Read back from the keyring, the settings holding nothing; and the keyring wins over a
    // value some other copy of the program left in the settings.
    read = ReadServicePassword("svc.example.jp:8443", "u1", "");
    EXPECT_EQ(read.from, StoredServicePassword::From::Keyring);
    EXPECT_EQ(read.password, "old-pw");
    read = ReadServicePassword(host, "u1", EncipherPassword("stale"));
    EXPECT_EQ(read.from, StoredServicePassword::From::Keyring);
    EXPECT_EQ(read.password, "old-pw");

    // Another user of the same service has nothing in the keyring.
    read = ReadServicePassword(host, "u2", "");
    EXPECT_EQ(read.from, StoredServicePassword::From::Nowhere);
    EXPECT_EQ(read.password, "");
}

// A history server's password written in plain text into the user's option file moves to the
// keyring at its first use and leaves the file; the machine's file is never written.
TEST_F(SecretServiceTest, HistoryPasswordLeavesTheOptionFileForTheKeyring) {
    test::TempDir dir;
    const std::string machine = (dir.path() / "machine.ini").string();
    const std::string user = (dir.path() / "user.ini").string();
    test::writeFileBytes(machine, "[Option]\nHistoryDatabase=db.example:/srv/ZV.FDB\n");
    test::writeFileBytes(user, "[Option]\nHistoryUser=taro\nHistoryPassword= s3cret \n");
    const OptionFiles files{{machine, user}, user};
    const std::string database = "db.example:/srv/ZV.FDB";

    const HistoryPassword first =
        ResolveHistoryPassword(files, OptionValues::Read(files), database, "taro");
    EXPECT_EQ(first.password, " s3cret ");
    EXPECT_EQ(first.notice, "");
    EXPECT_EQ(test::readFileBytes(user), "[Option]\nHistoryUser=taro\n");
    EXPECT_EQ(LookupKeyringPassword(HistoryKeyringHost(database), "taro").password, " s3cret ");
    // The next start finds it in the keyring.
    EXPECT_EQ(ResolveHistoryPassword(files, OptionValues::Read(files), database, "taro").password,
              " s3cret ");

    // One typed in the options window replaces it there, and nothing reaches the files.
    EXPECT_EQ(SaveHistoryPassword(files, database, "taro", "new one"), "");
    EXPECT_EQ(ResolveHistoryPassword(files, OptionValues::Read(files), database, "taro").password,
              "new one");
    EXPECT_EQ(test::readFileBytes(user), "[Option]\nHistoryUser=taro\n");
    EXPECT_EQ(test::readFileBytes(machine), "[Option]\nHistoryDatabase=db.example:/srv/ZV.FDB\n");
}

} // namespace
