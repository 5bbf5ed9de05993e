/*
 * Drives SignIn end to end against the fake service. The fixture gives each of the two providers
 * one member and one guest account, all with password "pw", plus two products, and each test signs
 * in through Run. The tests check the Login fields and offers on success, the CP932 messages on
 * each kind of failure, and the waits recorded in sleeps when the configuration file fails. They
 * also check whether settei.txt ends up in the home folder: it is there after every success and
 * absent after each failing configuration case.
 */
#include "ServiceFixture.h"
#include "dataset/Cp932.h"

#include <filesystem>

namespace zv::test {
namespace {

namespace fs = std::filesystem;

class SignInAgainstService : public ServiceTest {
protected:
    // The last addAccount argument decides membership, and the test expects it back as memberFlag
    // 1 or 0. Each product pairs a name with a comma-separated price string and its file names;
    // the offers and prices the first test expects reach SignIn only through the service.
    SignInAgainstService() {
        service->addAccount("BIGLOBE", "bm", "pw", true);
        service->addAccount("BIGLOBE", "bg", "pw", false);
        service->addAccount("@nifty", "nm", "pw", true);
        service->addAccount("@nifty", "ng", "pw", false);
        service->setProducts({{"OZZ", "100,200", {"o1.lzh"}},
                              {"SYUTSUBA+KYOUSOUBA_ALL", "300,400", {"hb1.lzh", "hb2.lzh"}}});
    }
    // Every account's password is "pw", so only the wrong-credentials test passes a third
    // argument.
    Result<Login> Run(const std::string& provider, const std::string& user,
                      const std::string& password = "pw") {
        return SignIn(Connection(), provider, user, password, signInCallbacks);
    }
};

TEST_F(SignInAgainstService, BothProvidersMembersAndGuestsGetTheirLabelsAndOffers) {
    struct Case {
        std::string provider, user;
        int member;
        std::string label, path, price, oddsPrice;
    };
    // Per provider there is one member and one guest case. The path differs by the member/guest
    // folder and a provider letter, and both price pairs depend only on membership.
    const Case cases[] = {
        {"BIGLOBE", "bm", 1, "bmはBIGLOBEメンバーとして認証されています", "/data/member/b/", "420",
         "210"},
        {"BIGLOBE", "bg", 0, "bgはBIGLOBEゲストとして認証されています", "/data/guest/b/", "315",
         "105"},
        {"@nifty", "nm", 1, "nmは@niftyメンバーとして認証されています", "/data/member/n/", "420",
         "210"},
        {"@nifty", "ng", 0, "ngは@niftyゲストとして認証されています", "/data/guest/n/", "315",
         "105"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.provider + " " + c.user);
        const auto login = Run(c.provider, c.user);
        // Error messages are CP932, so they are converted before gtest prints them.
        ASSERT_TRUE(login.has_value()) << fromCp932(login.error().message);
        EXPECT_EQ(login->memberFlag, c.member);
        EXPECT_EQ(login->memberLabel, toCp932(c.label));
        EXPECT_EQ(login->provider, c.provider);
        EXPECT_EQ(login->userId, c.user);
        EXPECT_EQ(login->password, "pw");
        const std::string base = "https://" + service->secureHost() + c.path;
        // EXPECT_EQ on vectors compares order, so SignIn must list the two hb files before o1,
        // which is not the order the products were given in.
        const std::vector<Offer> expected = {
            {"hb1.lzh", toCp932("出馬表+競走馬"), c.price, base},
            {"hb2.lzh", toCp932("出馬表+競走馬"), c.price, base},
            {"o1.lzh", toCp932("予想オッズ"), c.oddsPrice, base},
        };
        EXPECT_EQ(login->offers, expected);
        EXPECT_TRUE(fs::exists(home.path() / "settei.txt"));
    }
    // No case needed a retry, so nothing may have slept.
    EXPECT_TRUE(sleeps.empty());
}

TEST_F(SignInAgainstService, WrongCredentialsAreRefusedForBothProviders) {
    for (const std::string provider : {"BIGLOBE", "@nifty"}) {
        // The member account of each provider is tried with a wrong password, and both providers
        // must give the same message.
        const auto login = Run(provider, provider == "BIGLOBE" ? "bm" : "nm", "wrong");
        ASSERT_FALSE(login.has_value());
        EXPECT_EQ(login.error().message,
                  toCp932("認証できませんでした。ユーザーIDとパスワードをお確かめください。"));
    }
}

TEST_F(SignInAgainstService, ConfigurationFileIsTriedThreeTimesOneSecondApart) {
    // The next two configuration requests fail and the third succeeds, so three tries give exactly
    // two 1000 ms waits.
    service->failConfigNext(2);
    EXPECT_TRUE(Run("BIGLOBE", "bm").has_value());
    EXPECT_EQ(sleeps, (std::vector<int>{1000, 1000}));

    sleeps.clear();
    // The first login left settei.txt behind; removing it lets the last check show that a failed
    // run writes none.
    fs::remove(home.path() / "settei.txt");
    // Now all three tries fail, yet there are still only two waits: none follows the last try. The
    // message names the secure host and the HTTP status.
    service->failConfigNext(3);
    const auto login = Run("BIGLOBE", "bm");
    ASSERT_FALSE(login.has_value());
    EXPECT_EQ(login.error().message,
              toCp932("FenrowOnLineの設定ファイルが取得できませんでした。\r\n\r\n"
                      "もう一度認証をやり直してください。\r\n\r\n"
                      "サーバー(" +
                      service->secureHost() + ")がエラーを返しました(HTTP 500)。"));
    EXPECT_EQ(sleeps, (std::vector<int>{1000, 1000}));
    EXPECT_FALSE(fs::exists(home.path() / "settei.txt"));
    EXPECT_EQ(Seen("/auth/biglobe").size(), 1u); // only the first login got that far
}

TEST_F(SignInAgainstService, BadConfigurationFilesEndTheLoginWithoutACrash) {
    // Not one of them asks for the password: the message says the file is wrong.
    const std::string notObtained =
        toCp932("FenrowOnLineの設定ファイルが取得できませんでした。\r\n\r\n"
                "もう一度認証をやり直してください。\r\n\r\n");
    const std::string garbage =
        notObtained + toCp932("受け取った設定ファイルの内容が正しくありません"
                              "(ログイン先の指定がありません)。");
    // The 4 MB limit in this text and kServiceConfigMaxBytes are separate values; the last case
    // only sends one byte more than the constant.
    const std::string huge = notObtained + toCp932("サーバー(" + service->secureHost() +
                                                   ")の応答が上限の4 MBを超えたため、"
                                                   "受信を打ち切りました。");
    // The binary case gives its length, 14, explicitly because the literal holds NUL bytes, which
    // the const char* constructor would stop at.
    const std::pair<std::string, std::string> cases[] = {
        {"", garbage},                                                    // empty: no login address
        {std::string("\0\xff[\x01]\r\nURLB\0=\x80", 14), garbage},        // binary
        {"URLB=" + service->secureHost() + "/auth/biglobe\r\n", garbage}, // no sections
        {std::string(kServiceConfigMaxBytes + 1, 'x'), huge},             // huge
    };
    for (const auto& [config, message] : cases) {
        service->setConfig(config);
        // Clearing recorded requests makes the Seen check below count only this case.
        service->clearRequests();
        const auto login = Run("BIGLOBE", "bm");
        ASSERT_FALSE(login.has_value());
        EXPECT_EQ(login.error().message, message) << config.size() << " bytes";
        // A configuration file that fails to parse must stop the login before the provider's auth
        // page is requested.
        EXPECT_TRUE(Seen("/auth/biglobe").empty());
        EXPECT_FALSE(fs::exists(home.path() / "settei.txt"));
    }
}

TEST_F(SignInAgainstService, APriceThatIsNotANumberEndsTheLogin) {
    // The price is written with capital letters O in place of zeros, and the error comes back as
    // the plain integer-conversion text with no CP932 wrapper.
    service->setConfig(service->standardConfig({{"OZZ", "1OO", {"o1.lzh"}}}));
    const auto login = Run("BIGLOBE", "bg");
    ASSERT_FALSE(login.has_value());
    EXPECT_EQ(login.error().message, "'1OO' is not a valid integer value");
}

TEST_F(SignInAgainstService, AProgramFolderThatCannotTakeTheFileIsAnErrorBeforeAnyRequest) {
    ServiceConnection connection = Connection();
    // A program folder that does not exist cannot receive settei.txt; the error names that file
    // and comes before any request or wait.
    connection.programFolder = (home.path() / "missing").string();
    const auto login = SignIn(connection, "BIGLOBE", "bm", "pw", signInCallbacks);
    ASSERT_FALSE(login.has_value());
    EXPECT_NE(login.error().message.find("settei.txt"), std::string::npos);
    EXPECT_TRUE(service->requests().empty());
    EXPECT_TRUE(sleeps.empty());
}

} // namespace
} // namespace zv::test
