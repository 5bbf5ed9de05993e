/*
 * Tests the sign-in rules that need no network: judging the login answer, the member label, the
 * price with tax, reading offers from the service configuration, the option file, and which hosts
 * may receive credentials. ReadOffers combines the ServiceConfig sections with the provider and
 * standing, and IsTrustedHost judges a host taken by HostOfAddress against a ServiceConnection
 * filled by ApplyServiceOptions.
 */
#include "dataset/Cp932.h"
#include "download/SignIn.h"

#include <gtest/gtest.h>

namespace zv {
namespace {

TEST(SignInRules, LoginAnswerIsJudgedBySubstringsPerProvider) {
    const std::string frame = toCp932("<p>このページにはフレームが使用されていますが</p>");
    struct Case {
        std::string provider, answer;
        LoginAnswer expected;
    };
    // The frame text means Member for either provider and outweighs any code after it. "403" means
    // Guest for BIGLOBE but Failed for @nifty, and "200" the reverse. Any other provider takes
    // "403" as Guest.
    const Case cases[] = {
        {"BIGLOBE", frame, LoginAnswer::Member},
        {"BIGLOBE", "403\r\n", LoginAnswer::Guest},
        {"BIGLOBE", "200\r\n", LoginAnswer::Failed},
        {"BIGLOBE", "-1\r\n", LoginAnswer::Failed},
        {"BIGLOBE", frame + "403 200", LoginAnswer::Member},
        {"@nifty", frame, LoginAnswer::Member},
        {"@nifty", "<b>200</b>\r\n", LoginAnswer::Guest},
        {"@nifty", "403\r\n", LoginAnswer::Failed},
        {"@nifty", frame + "403", LoginAnswer::Member},
        {"other", "403\r\n", LoginAnswer::Guest},
    };
    for (const auto& c : cases)
        EXPECT_EQ(JudgeLoginAnswer(c.provider, c.answer), c.expected)
            << c.provider << " " << fromCp932(c.answer);
}

TEST(SignInRules, MemberLabelsNameUserProviderAndStanding) {
    EXPECT_EQ(MemberLabel("u1", "BIGLOBE", true),
              toCp932("u1はBIGLOBEメンバーとして認証されています"));
    EXPECT_EQ(MemberLabel("u1", "BIGLOBE", false),
              toCp932("u1はBIGLOBEゲストとして認証されています"));
    EXPECT_EQ(MemberLabel("n", "@nifty", true), toCp932("nは@niftyメンバーとして認証されています"));
    EXPECT_EQ(MemberLabel("n", "@nifty", false), toCp932("nは@niftyゲストとして認証されています"));
}

TEST(SignInRules, PriceWithTaxRoundsHalvesToEven) {
    // Five percent is added: 300 gives 315, and 70 gives 73.5, rounded to 74.
    const std::pair<long long, long long> cases[] = {{300, 315}, {30, 31}, {70, 74}, {200, 210},
                                                     {400, 420}, {0, 0},   {1, 1}};
    for (const auto& [before, after] : cases)
        EXPECT_EQ(PriceWithTax(before), after) << before;
}

// Data hosts for guests and members: URLB serves BIGLOBE and URLN serves @nifty, so a BIGLOBE
// guest gets g.b and an @nifty member gets m.n.
ServiceConfig Config(const std::string& products) {
    return ServiceConfig::Parse("[SITE_DATA_GUEST]\r\nURLB=g.b\r\nURLN=g.n\r\n"
                                "[SITE_DATA_MEMBER]\r\nURLB=m.b\r\nURLN=m.n\r\n" +
                                products);
}

TEST(SignInRules, OffersFollowSectionOrderWithHostPathAndPricePerStanding) {
    const auto config = Config("[OZZ]\r\nPATHB=/ob/g/ , /ob/m/\r\nPATHN=/on/g/,/on/m/\r\n"
                               "PRICE=100,200\r\nFILE=o1.lzh\r\n"
                               "[SYUTSUBA+KYOUSOUBA_ALL]\r\nPATHB=/sb/g/,/sb/m/\r\n"
                               "PATHN=/sn/g/,/sn/m/\r\nPRICE=300,400\r\nFILE=s1.lzh\r\n"
                               "FILE=s2.lzh\r\nFILES=no.lzh\r\nfile=no.lzh\r\n");
    const auto guestB = ReadOffers(config, "BIGLOBE", 0);
    ASSERT_TRUE(guestB.has_value());
    const std::vector<Offer> expectedGuestB = {
        {"s1.lzh", toCp932("出馬表+競走馬"), "315", "https://g.b/sb/g/"},
        {"s2.lzh", toCp932("出馬表+競走馬"), "315", "https://g.b/sb/g/"},
        {"o1.lzh", toCp932("予想オッズ"), "105", "https://g.b/ob/g/"},
    };
    EXPECT_EQ(*guestB, expectedGuestB);
    const auto memberN = ReadOffers(config, "@nifty", 1);
    ASSERT_TRUE(memberN.has_value());
    const std::vector<Offer> expectedMemberN = {
        {"s1.lzh", toCp932("出馬表+競走馬"), "420", "https://m.n/sn/m/"},
        {"s2.lzh", toCp932("出馬表+競走馬"), "420", "https://m.n/sn/m/"},
        {"o1.lzh", toCp932("予想オッズ"), "210", "https://m.n/on/m/"},
    };
    EXPECT_EQ(*memberN, expectedMemberN);
}

TEST(SignInRules, PriceFieldsFollowTheCommaFieldPicker) {
    struct Case {
        std::string price;
        int member;
        std::string expected;
    };
    // A single price serves both standings. In "300,,400" the member price is 400, which gives
    // 420.
    const Case cases[] = {{"300,400", 0, "315"},
                          {"300,400", 1, "420"},
                          {"300", 0, "315"},
                          {"300", 1, "315"},
                          {"300,,400", 1, "420"}};
    for (const auto& c : cases) {
        const auto offers =
            ReadOffers(Config("[SUNDBL_SYUTSUBA+KYOUSOUBA]\r\nPRICE=" + c.price + "\r\nFILE=x\r\n"),
                       "BIGLOBE", c.member);
        ASSERT_TRUE(offers.has_value());
        ASSERT_EQ(offers->size(), 1u);
        EXPECT_EQ(offers->front().price, c.expected) << c.price << " member " << c.member;
        EXPECT_EQ(offers->front().kindText, toCp932("出馬表+競走馬(日曜重賞付)"));
    }
}

TEST(SignInRules, SectionsWithoutFilesOfferNothingAndBadPricesAreErrors) {
    // A section with a price but no FILE line offers nothing and is no error; a price that is not
    // a number, or no price at all, is an error.
    const auto none = ReadOffers(Config("[OZZ]\r\nPRICE=100\r\n"), "BIGLOBE", 0);
    ASSERT_TRUE(none.has_value());
    EXPECT_TRUE(none->empty());
    const auto bad = ReadOffers(Config("[OZZ]\r\nPRICE=abc,100\r\nFILE=x\r\n"), "BIGLOBE", 0);
    ASSERT_FALSE(bad.has_value());
    EXPECT_EQ(bad.error().message, "'abc' is not a valid integer value");
    // A product section without a price cannot be sold either.
    EXPECT_FALSE(ReadOffers(Config("[OZZ]\r\nFILE=x\r\n"), "BIGLOBE", 0).has_value());
}

TEST(SignInRules, PricesNoListCanCarryLeaveTheirOffersOutWithANotice) {
    struct Case {
        std::string price;
        std::string shown; // the price with tax; empty when the offers are refused
    };
    // 2045222521 plus 5% is 2147483647.05, which fits a 32-bit int, while 2045222522 gives
    // 2147483648.1, which does not. Negative prices are refused as well.
    const Case cases[] = {
        {"99999999999", ""},          {"-100", ""}, {"-2147483648", ""}, {"2045222522", ""},
        {"2045222521", "2147483647"}, {"0", "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.price);
        std::vector<std::string> notices;
        const auto offers =
            ReadOffers(Config("[OZZ]\r\nPRICE=" + c.price +
                              "\r\nFILE=o1.lzh\r\nFILE=o2.lzh\r\n"
                              "[SYUTSUBA+KYOUSOUBA_ALL]\r\nPRICE=300\r\nFILE=hb.lzh\r\n"),
                       "BIGLOBE", 0, &notices);
        ASSERT_TRUE(offers.has_value());
        // A refused price drops only its own section's offers, here both OZZ files, and adds one
        // notice giving the raw price and the file count.
        if (c.shown.empty()) {
            ASSERT_EQ(offers->size(), 1u);
            EXPECT_EQ(offers->front().fileName, "hb.lzh");
            EXPECT_EQ(notices,
                      std::vector<std::string>{toCp932(
                          "「予想オッズ」の価格(" + c.price +
                          ")は扱えない金額のため、その2件のファイルは一覧に載せていません。")});
        } else {
            ASSERT_EQ(offers->size(), 3u);
            EXPECT_EQ(offers->back().price, c.shown);
            EXPECT_TRUE(notices.empty());
        }
    }
}

TEST(SignInRules, OptionFileNamesTheServiceHostAndTheTrustedAuthorities) {
    ServiceConnection c;
    // Defaults: no service host, the configuration fetched over HTTPS, no trusted hosts and no CA
    // file. An unknown key such as DeveloperMode changes none of them.
    ApplyServiceOptions("[Option]\r\nDeveloperMode=1\r\n", c);
    EXPECT_EQ(c.configHost, ""); // no service is built in
    EXPECT_TRUE(c.configHttps);
    EXPECT_TRUE(c.trustedHosts.empty());
    EXPECT_EQ(c.http.caFile, "");
    // Section and key names ignore case and values are trimmed; TrustedHosts is split on commas,
    // with each entry trimmed and lowercased.
    ApplyServiceOptions(
        "[option]\r\nservicehost= data.example.jp \r\nCaFile=/etc/zv/ca.pem\r\n"
        "ServiceConfigHttps=0\r\nTrustedHosts=Auth.Example.NET, cdn.example.org\r\n",
        c);
    EXPECT_EQ(c.configHost, "data.example.jp");
    EXPECT_EQ(c.http.caFile, "/etc/zv/ca.pem");
    EXPECT_FALSE(c.configHttps);
    EXPECT_EQ(c.trustedHosts, (std::vector<std::string>{"auth.example.net", "cdn.example.org"}));
}

TEST(SignInRules, CredentialsGoOnlyToTheConfigurationDomainAndTheHostsTrustedBesideIt) {
    ServiceConnection c;
    c.configHost = "settei.fenrow.co.jp:8080";
    c.trustedHosts = {"auth.example.net", "10.0.0.5"};
    struct Case {
        std::string address;
        bool trusted;
    };
    // The configuration host is reduced to its domain (settei.fenrow.co.jp becomes fenrow.co.jp,
    // not co.jp). That domain and its subdomains are trusted, and so are TrustedHosts entries and
    // their subdomains. An IP address matches only itself, and addresses with user information or
    // a backslash are not trusted.
    const Case cases[] = {
        {"www.fenrow.co.jp/auth", true},       // the configuration host's own domain
        {"FENROW.CO.JP:443/x", true},          // case and port do not matter
        {"other.co.jp/auth", false},           // "co.jp" is the registry's, not the service's
        {"fenrow.co.jp.evil.example/", false}, // a suffix elsewhere
        {"evilfenrow.co.jp/", false},          // not a subdomain
        {"auth.example.net/login", true},      // TrustedHosts
        {"a.auth.example.net/login", true},
        {"example.net/login", false},
        {"10.0.0.5:8443/x", true},
        {"1.10.0.0.5/x", false}, // an IP address matches only itself
        {"www.fenrow.co.jp@evil.example/x", false},
        {"evil.example\\@www.fenrow.co.jp/", false},
        {"", false},
    };
    for (const auto& row : cases)
        EXPECT_EQ(IsTrustedHost(HostOfAddress(row.address), c), row.trusted) << row.address;

    // The port is dropped and two labels kept here, while IP addresses and single-label hosts stay
    // whole.
    EXPECT_EQ(DefaultTrustedDomain("data.example.jp:80"), "example.jp");
    EXPECT_EQ(DefaultTrustedDomain("a.b.example.com"), "example.com");
    EXPECT_EQ(DefaultTrustedDomain("127.0.0.1:18080"), "127.0.0.1");
    EXPECT_EQ(DefaultTrustedDomain("localhost:1"), "localhost");
    // With an IP as the configuration host and no trusted hosts, that IP is trusted on any port,
    // and localhost is not.
    c.configHost = "127.0.0.1:18080";
    c.trustedHosts.clear();
    EXPECT_TRUE(IsTrustedHost(HostOfAddress("127.0.0.1:18443/auth"), c));
    EXPECT_FALSE(IsTrustedHost(HostOfAddress("localhost:18443/auth"), c));
}

} // namespace
} // namespace zv
