/*
 * Checks BuildRequestSettings, which maps a request kind, provider, user credentials and proxy
 * settings to a method, HTTP version, credentials, headers and proxy fields. Also checks two
 * HttpTransport helpers: ProgressPercent, for the progress gauge, and JoinLinesCrLf, for page
 * text.
 */
#include "download/RequestSettings.h"

#include "download/HttpTransport.h"

#include <gtest/gtest.h>

namespace zv {
namespace {

// These two headers appear in every request here; only the @nifty file request adds
// Content-Length: 0.
const std::string kAccept = "Accept: text/html, */*";
const std::string kAgent = "User-Agent: Mozilla/3.0 (compatible; Indy Library)";

// The Authorization header itself is libcurl's: TransportTest reads it where the server got it.
TEST(RequestSettings, MethodVersionAndCredentialsPerProviderAndKind) {
    using Credentials = std::optional<ServerCredentials>;
    // From the table: BIGLOBE uses HTTP/1.1 and @nifty HTTP/1.0. Page requests carry credentials
    // only when user and password are both non-empty, while file requests always carry them, even
    // when both are empty. Only the @nifty file request is a POST. The provider match is exact, so
    // "nifty" is handled like BIGLOBE.
    struct Case {
        RequestKind kind;
        std::string provider, user, password;
        std::string method;
        bool http10;
        Credentials credentials;
        std::vector<std::string> headers;
    };
    const std::vector<std::string> plain = {kAccept, kAgent};
    const Case cases[] = {
        {RequestKind::Page, "BIGLOBE", "u1", "pw", "GET", false, ServerCredentials{"u1", "pw"},
         plain},
        {RequestKind::Page, "BIGLOBE", "u1", "", "GET", false, std::nullopt, plain},
        {RequestKind::Page, "@nifty", "", "pw", "GET", true, std::nullopt, plain},
        {RequestKind::Page, "@nifty", "u1", "pw", "GET", true, ServerCredentials{"u1", "pw"},
         plain},
        {RequestKind::File, "BIGLOBE", "", "", "GET", false, ServerCredentials{"", ""}, plain},
        {RequestKind::File,
         "@nifty",
         "u1",
         "pw",
         "POST",
         true,
         ServerCredentials{"u1", "pw"},
         {kAccept, kAgent, "Content-Length: 0"}},
        {RequestKind::File, "nifty", "u1", "pw", "GET", false, ServerCredentials{"u1", "pw"},
         plain},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.provider + " " + c.user + ":" + c.password);
        // The empty proxy settings leave every case without a proxy, and redirects are always
        // followed.
        const auto s = BuildRequestSettings(c.kind, c.provider, c.user, c.password, {});
        EXPECT_EQ(s.method, c.method);
        EXPECT_EQ(s.http10, c.http10);
        EXPECT_EQ(s.credentials, c.credentials);
        EXPECT_EQ(s.headers, c.headers);
        EXPECT_TRUE(s.followRedirects);
        EXPECT_FALSE(s.proxy.has_value());
    }
}

TEST(RequestSettings, ProxyNeedsANonBlankAddressAndBothCredentialsForThem) {
    struct Case {
        ProxySettings proxy;
        bool proxied, credentials;
    };
    // A proxy is used when its address is non-blank after trimming, yet the address is passed on
    // untrimmed (" proxy "). Proxy credentials need both id and password non-blank, and they too
    // are passed untrimmed (" id", "pw ").
    const Case cases[] = {
        {{"", "id", "pw", 8080}, false, false},     {{"   ", "id", "pw", 8080}, false, false},
        {{" proxy ", "", "", 8080}, true, false},   {{"proxy", "id", " ", 8080}, true, false},
        {{"proxy", "  ", "pw", 8080}, true, false}, {{"proxy", " id", "pw ", 3128}, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("[" + c.proxy.address + "] [" + c.proxy.userId + "] [" + c.proxy.password +
                     "]");
        const auto s = BuildRequestSettings(RequestKind::Page, "BIGLOBE", "", "", c.proxy);
        EXPECT_EQ(s.proxy.has_value(), c.proxied);
        EXPECT_EQ(s.proxyCredentials.has_value(), c.credentials);
        if (c.proxied) {
            EXPECT_EQ(*s.proxy, c.proxy.address); // as typed
            EXPECT_EQ(s.proxyPort, c.proxy.port);
        }
        if (c.credentials) {
            EXPECT_EQ(s.proxyCredentials->userId, c.proxy.userId);
            EXPECT_EQ(s.proxyCredentials->password, c.proxy.password);
        }
    }
}

TEST(HttpHelpers, GaugeRoundsHalvesToEvenAndShowsNothingWithoutATotal) {
    // Halves go to the even percent: 1/200 is 0.5 and gives 0, 3/200 is 1.5 and gives 2, 5/200 is
    // 2.5 and gives 2, and 7/200 is 3.5 and gives 4. The 3000000000 row uses counts beyond 32-bit
    // int range.
    const std::tuple<long long, long long, int> cases[] = {
        {0, 10, 0},  {1, 200, 0},   {3, 200, 2},
        {5, 200, 2}, {7, 200, 4},   {1, 3, 33},
        {2, 3, 67},  {10, 10, 100}, {3000000000LL, 3000000000LL, 100}};
    for (const auto& [count, total, expected] : cases)
        EXPECT_EQ(ProgressPercent(count, total), expected) << count << "/" << total;
    EXPECT_EQ(ProgressPercent(5, 0), std::nullopt);
}

TEST(HttpHelpers, PageLinesAreJoinedWithCrLfAfterEveryLine) {
    // A newline, a CRLF and a lone CR each end a line, and every line gets CRLF, the last one
    // included. A trailing newline adds no extra empty line, a blank line inside is kept, and
    // empty input stays empty.
    EXPECT_EQ(JoinLinesCrLf("a\nb\r\nc\rd"), "a\r\nb\r\nc\r\nd\r\n");
    EXPECT_EQ(JoinLinesCrLf("a\n\nb\n"), "a\r\n\r\nb\r\n");
    EXPECT_EQ(JoinLinesCrLf(""), "");
}

} // namespace
} // namespace zv
