// zv-cli download with the password where the window keeps it when a desktop keyring runs: in a
// real Secret Service (gnome-keyring on a session bus of the test's own), with no password in the
// settings file at all.

#include "PrivateSessionBus.h"
#include "cli/CliCommands.h"
#include "cli/DownloadCommand.h"
#include "download/ServiceFixture.h"
#include "keyring/PasswordStore.h"
#include "keyring/ServicePassword.h"

#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace zv::test {
namespace {

namespace fs = std::filesystem;

class DownloadKeyringTest : public ServiceTest {
protected:
    PrivateSessionBus bus{PrivateSessionBus::With::SecretService};
};

TEST_F(DownloadKeyringTest, TheStoredLoginsPasswordComesFromTheKeyring) {
    ASSERT_EQ(bus.error(), "");
    service->addAccount("BIGLOBE", "u1", "pw", true);
    service->addFile("j050709.lzh", "x");
    service->setProducts({{"OZZ", "100,200", {"j050709.lzh"}}});
    const fs::path options = home.path() / "MrZV.ini";
    const fs::path settings = home.path() / "zv.ini";
    writeFileBytes(options, "[Option]\r\nServiceHost=" + service->secureHost() +
                                "\r\nCaFile=" + SharedCertificates().caFile + "\r\n");
    writeFileBytes(settings, "[Data]\nProvider=0\nUserID=u1\n"); // no enciphered password
    unsetenv("ZV_PASSWORD");
    const auto list = [&] {
        std::ostringstream out, err;
        const int status = RunCli({"--home", home.str(), "download", "--options", options.string(),
                                   "--settings", settings.string(), "--list"},
                                  out, err, CliEnvironment{{}, RunDownloadCommand});
        return std::pair{status, out.str() + err.str()};
    };

    const SavedServicePassword saved = SaveServicePassword(service->secureHost(), "u1", "pw");
    ASSERT_TRUE(saved.inKeyring) << saved.keyringError;
    const auto [status, said] = list();
    EXPECT_EQ(status, kExitOk) << said;
    EXPECT_NE(said.find("j050709.lzh"), std::string::npos) << said;

    // Without the keyring's entry there is no password to sign in with, and no terminal to ask.
    ASSERT_EQ(DeleteKeyringPassword(KeyringHost(service->secureHost()), "u1").status,
              KeyringStatus::Done);
    const auto [without, saidWithout] = list();
    EXPECT_EQ(without, kExitFailure) << saidWithout;
}

} // namespace
} // namespace zv::test
