/*
 * Exercises RequestPage and RequestFile against the fake service, directly and through FakeProxy.
 * RequestPage returns the page body, or on failure a status code or -1 followed by CR LF.
 * RequestFile returns a Result whose bool says whether the file arrived, and any failed transfer
 * leaves nothing at the target path. The tests cover certificate trust through caFile, each
 * provider's method, HTTP version and headers, redirects and cookies, stalls, cancelling, progress
 * callbacks, local files that cannot be created under two locales, and proxies with and without
 * credentials.
 */
#include "ServiceFixture.h"
#include "dataset/Cp932.h"
#include "download/HttpTransport.h"

#include <clocale>
#include <filesystem>

namespace zv::test {
namespace {

namespace fs = std::filesystem;

// Byte i is (i * 131 + seed) & 0xFF; with seed 7 the first bytes are 7, 138 and 13 (269 - 256), so
// two copies are equal only if every byte arrived in place.
std::string Bytes(size_t n, unsigned seed) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i)
        s[i] = static_cast<char>((i * 131 + seed) & 0xFF);
    return s;
}

class Transport : public ServiceTest {
protected:
    // u1 is a BIGLOBE member, g1 a BIGLOBE guest and n1 an @nifty guest; x.lzh, 300000 bytes, is
    // what the file tests fetch.
    Transport() {
        service->addAccount("BIGLOBE", "u1", "pw", true);
        service->addAccount("BIGLOBE", "g1", "pw", false);
        service->addAccount("@nifty", "n1", "pw", false);
        service->addFile("x.lzh", Bytes(300000, 7));
    }
    // The fixture's options include a caFile; the untrusted-certificate test shows that without it
    // the fake service's certificate is refused.
    HttpOptions Http() const { return Connection().http; }
    std::string Local(const std::string& name) const { return (home.path() / name).string(); }
};

TEST_F(Transport, PageOverTrustedHttpsComesBackWithCrLfLineEnds) {
    const std::string page = RequestPage(Http(), "BIGLOBE", "u1", "pw", SecureUrl("/auth/biglobe"));
    // rfind with position 0 checks for a prefix; the page must come back with CR LF line ends.
    EXPECT_EQ(page.rfind("<html>\r\n<head>", 0), 0u);
    EXPECT_NE(page.find(toCp932("このページにはフレームが使用されていますが")), std::string::npos);
    EXPECT_EQ(page.substr(page.size() - 9), "</html>\r\n");
}

TEST_F(Transport, UntrustedCertificateIsRefusedBeforeAnythingIsSent) {
    HttpOptions systemStoreOnly = Http();
    // With caFile cleared only the system store is consulted and the handshake fails. The page
    // becomes "-1\r\n", the file call still has a value but false, no file is written and the
    // service records no request.
    systemStoreOnly.caFile.clear();
    EXPECT_EQ(RequestPage(systemStoreOnly, "BIGLOBE", "u1", "pw", SecureUrl("/auth/biglobe")),
              "-1\r\n");
    const auto got = RequestFile(systemStoreOnly, "BIGLOBE", "u1", "pw",
                                 SecureUrl("/data/member/b/x.lzh"), Local("x.lzh"));
    ASSERT_TRUE(got.has_value());
    EXPECT_FALSE(*got);
    EXPECT_FALSE(fs::exists(Local("x.lzh")));
    EXPECT_TRUE(service->requests().empty());
}

TEST_F(Transport, FailedPagesGiveTheirStatusCodeOrMinusOne) {
    // A guest on the member auth page gets 403, a wrong password 401 and an unknown path 404. A
    // refused port and a URL without a host both give -1.
    EXPECT_EQ(RequestPage(Http(), "BIGLOBE", "g1", "pw", SecureUrl("/auth/biglobe")), "403\r\n");
    EXPECT_EQ(RequestPage(Http(), "BIGLOBE", "u1", "bad", SecureUrl("/auth/biglobe")), "401\r\n");
    EXPECT_EQ(RequestPage(Http(), "BIGLOBE", "u1", "pw", SecureUrl("/nothing")), "404\r\n");
    EXPECT_EQ(RequestPage(Http(), "BIGLOBE", "u1", "pw", "http://127.0.0.1:1/"), "-1\r\n");
    EXPECT_EQ(RequestPage(Http(), "BIGLOBE", "u1", "pw", "https://"), "-1\r\n");
    // A body one byte over kMaxPageBytes gives -1 rather than a cut-off page.
    service->addFile("huge.lzh", std::string(kMaxPageBytes + 1, 'h'));
    EXPECT_EQ(RequestPage(Http(), "BIGLOBE", "u1", "pw", SecureUrl("/data/member/b/huge.lzh")),
              "-1\r\n");
}

TEST_F(Transport, PagesSendFixedHeadersAndCredentialsOnlyWhenBothAreGiven) {
    RequestPage(Http(), "BIGLOBE", "u1", "pw", SecureUrl("/auth/biglobe"));
    // The @nifty page is requested with an empty password, so one of the two credentials is
    // missing.
    RequestPage(Http(), "@nifty", "n1", "", SecureUrl("/auth/nifty"));
    const auto b = Seen("/auth/biglobe");
    const auto n = Seen("/auth/nifty");
    ASSERT_EQ(b.size(), 1u);
    ASSERT_EQ(n.size(), 1u);
    // Headers are looked up by lower-case name; both providers send the same Accept and User-Agent
    // and no cookie.
    for (const auto& r : {b[0], n[0]}) {
        EXPECT_EQ(r.method, "GET");
        EXPECT_EQ(r.header("accept"), "text/html, */*");
        EXPECT_EQ(r.header("user-agent"), "Mozilla/3.0 (compatible; Indy Library)");
        EXPECT_FALSE(r.hasHeader("cookie"));
    }
    // BIGLOBE pages use HTTP/1.1 with Basic authorization built from u1 and pw. The @nifty page
    // uses HTTP/1.0 and, its password being empty, sends no authorization.
    EXPECT_EQ(b[0].version, "HTTP/1.1");
    EXPECT_EQ(b[0].header("authorization"), "Basic dTE6cHc=");
    EXPECT_EQ(n[0].version, "HTTP/1.0");
    EXPECT_FALSE(n[0].hasHeader("authorization"));
}

TEST_F(Transport, FilesPerProviderArriveWhole) {
    // @nifty files come by POST over HTTP/1.0 with an empty body and Content-Length 0, and BIGLOBE
    // files by GET over HTTP/1.1; both must match the generated bytes exactly.
    const auto nifty =
        RequestFile(Http(), "@nifty", "n1", "pw", SecureUrl("/data/guest/n/x.lzh"), Local("n.lzh"));
    ASSERT_TRUE(nifty.has_value());
    EXPECT_TRUE(*nifty);
    const auto big = RequestFile(Http(), "BIGLOBE", "u1", "pw", SecureUrl("/data/member/b/x.lzh"),
                                 Local("b.lzh"));
    ASSERT_TRUE(big.has_value());
    EXPECT_TRUE(*big);
    EXPECT_EQ(readFileBytes(Local("n.lzh")), Bytes(300000, 7));
    EXPECT_EQ(readFileBytes(Local("b.lzh")), Bytes(300000, 7));

    const auto n = Seen("/data/guest/n/x.lzh");
    ASSERT_EQ(n.size(), 1u);
    EXPECT_EQ(n[0].method, "POST");
    EXPECT_EQ(n[0].version, "HTTP/1.0");
    EXPECT_EQ(n[0].header("content-length"), "0");
    EXPECT_FALSE(n[0].hasHeader("content-type"));
    EXPECT_EQ(n[0].body, "");
    const auto b = Seen("/data/member/b/x.lzh");
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0].method, "GET");
    EXPECT_EQ(b[0].version, "HTTP/1.1");
}

TEST_F(Transport, FileRequestsAlwaysSendCredentialsEvenEmptyOnes) {
    // Unlike pages, file requests send an Authorization header even when user and password are
    // both empty.
    const auto got = RequestFile(Http(), "BIGLOBE", "", "",
                                 PlainUrl("/keibaguest/settei/settei.txt"), Local("settei.txt"));
    ASSERT_TRUE(got.has_value());
    EXPECT_TRUE(*got);
    const auto seen = Seen("/keibaguest/settei/settei.txt");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].header("authorization"), "Basic Og==");
}

TEST_F(Transport, RedirectsAreFollowedAndCookiesLiveOnlyWithinOneRequest) {
    // The target request is expected to carry the cookie named zvfake, which only the redirect
    // could have supplied.
    const auto got = RequestFile(Http(), "BIGLOBE", "u1", "pw",
                                 SecureUrl("/redirect/data/member/b/x.lzh"), Local("r.lzh"));
    ASSERT_TRUE(got.has_value());
    EXPECT_TRUE(*got);
    EXPECT_EQ(readFileBytes(Local("r.lzh")), Bytes(300000, 7));
    const auto target = Seen("/data/member/b/x.lzh");
    ASSERT_EQ(target.size(), 1u);
    EXPECT_EQ(target[0].header("cookie"), "zvfake=redirect");

    // A new call to the same target sends no cookie, so nothing is kept from one RequestFile call
    // to the next.
    RequestFile(Http(), "BIGLOBE", "u1", "pw", SecureUrl("/data/member/b/x.lzh"), Local("s.lzh"));
    const auto again = Seen("/data/member/b/x.lzh");
    ASSERT_EQ(again.size(), 2u);
    EXPECT_FALSE(again[1].hasHeader("cookie"));
}

TEST_F(Transport, FailedFileLeavesNoFileEvenWhereOneExisted) {
    // Each round first writes an older file at the target, so the check shows that a failure
    // deletes an existing file rather than merely not creating one. Both a 500 and a connection
    // closed mid-transfer are tried.
    for (const auto how : {fake::Failure::ServerError, fake::Failure::CloseMidTransfer}) {
        SCOPED_TRACE(how == fake::Failure::ServerError ? "500" : "closed mid-transfer");
        writeFileBytes(Local("x.lzh"), "an older file of that name");
        service->failNext("x.lzh", 1, how);
        const auto got = RequestFile(Http(), "BIGLOBE", "u1", "pw",
                                     SecureUrl("/data/member/b/x.lzh"), Local("x.lzh"));
        ASSERT_TRUE(got.has_value());
        EXPECT_FALSE(*got);
        EXPECT_FALSE(fs::exists(Local("x.lzh")));
    }
    // A 401 refusal removes the file in the same way.
    const auto refused = RequestFile(Http(), "BIGLOBE", "u1", "bad",
                                     SecureUrl("/data/member/b/x.lzh"), Local("x.lzh"));
    EXPECT_FALSE(*refused);
    EXPECT_FALSE(fs::exists(Local("x.lzh")));
}

TEST_F(Transport, AStalledTransferFailsInsteadOfHanging) {
    HttpOptions impatient = Http();
    // The stall timeout is cut to one second so the stalled transfer fails quickly instead of
    // waiting out the default.
    impatient.stallTimeoutSeconds = 1;
    service->failNext("x.lzh", 1, fake::Failure::Stall);
    const auto got = RequestFile(impatient, "BIGLOBE", "u1", "pw",
                                 SecureUrl("/data/member/b/x.lzh"), Local("x.lzh"));
    ASSERT_TRUE(got.has_value());
    EXPECT_FALSE(*got);
    EXPECT_FALSE(fs::exists(Local("x.lzh")));
}

// The message says which file and the system's reason, in the user's language: under
// ja_JP.UTF-8 the reason is UTF-8, converted once into the CP932 message (never pasted in, which
// read "險ｱ蜿ｯ縺後≠繧翫∪縺帙ｓ" for "許可がありません").
TEST_F(Transport, ALocalFileThatCannotBeCreatedIsAnErrorBeforeAnyRequest) {
    // The folder does not exist, so the file cannot be opened and the system reason is "No such
    // file or directory" in the active locale.
    const std::string path = (home.path() / "missing" / "settei.txt").string();
    struct Case {
        const char* locale;
        const char* reason;
    };
    for (const Case& c : {Case{"C", "No such file or directory"},
                          Case{"ja_JP.UTF-8", "そのようなファイルやディレクトリはありません"}}) {
        SCOPED_TRACE(c.locale);
        // The Japanese case needs that locale installed; the locale is reset to "C" before any
        // assertion so a failure cannot leave it set for later tests.
        ASSERT_TRUE(std::setlocale(LC_ALL, c.locale)) << "scripts/setup makes " << c.locale;
        const auto got = RequestFile(Http(), "BIGLOBE", "u1", "pw", SecureUrl("/settei.txt"), path);
        std::setlocale(LC_ALL, "C");
        ASSERT_FALSE(got.has_value());
        EXPECT_EQ(fromCp932(got.error().message),
                  "ファイル「" + path + "」を作成できません(" + c.reason + ")。");
    }
    // Neither locale case sent anything to the service.
    EXPECT_TRUE(service->requests().empty());
}

TEST_F(Transport, ProgressAnnouncesTheTotalCountsUpAndEnds) {
    std::vector<std::int32_t> totals;
    std::vector<std::int64_t> counts;
    int ends = 0;
    // Aggregate order: total callback, the per-chunk count callback, the end callback, and a
    // fourth member left empty.
    TransferProgress progress{[&](std::int32_t t) { totals.push_back(t); },
                              [&](std::int64_t c) { counts.push_back(c); },
                              [&] { ++ends; },
                              {}};
    RequestFile(Http(), "BIGLOBE", "u1", "pw", SecureUrl("/data/member/b/x.lzh"), Local("p.lzh"),
                &progress);
    // The total is announced once with the file size. Counts arrive more than once, never go down
    // and end at that size, and the end callback runs exactly once.
    EXPECT_EQ(totals, std::vector<std::int32_t>{300000});
    ASSERT_GT(counts.size(), 1u);
    EXPECT_TRUE(std::is_sorted(counts.begin(), counts.end()));
    EXPECT_EQ(counts.back(), 300000);
    EXPECT_EQ(ends, 1);
}

TEST_F(Transport, ACancelledTransferFailsAndLeavesNoFile) {
    // Given up once the first bytes are in: the file goes, as after any failed transfer.
    bool cancel = false;
    TransferProgress progress;
    // The first count sets the flag, so cancelled answers true once the first bytes are in.
    progress.work = [&](std::int64_t) { cancel = true; };
    progress.cancelled = [&] { return cancel; };
    const auto got = RequestFile(Http(), "BIGLOBE", "u1", "pw", SecureUrl("/data/member/b/x.lzh"),
                                 Local("c.lzh"), &progress);
    ASSERT_TRUE(got.has_value());
    EXPECT_FALSE(*got);
    EXPECT_FALSE(std::filesystem::exists(Local("c.lzh")));
}

TEST_F(Transport, ASecondFakeServiceCannotTakeAPortTheFirstHolds) {
    // Two copies on one port would share its connections between them without a word.
    const auto& certs = SharedCertificates();
    // Binding a port the first service already holds throws std::runtime_error, whether it is the
    // plain port or the TLS port; in the second call the plain port argument is 0.
    EXPECT_THROW(fake::FakeService(certs.certFile, certs.keyFile, service->httpPort()),
                 std::runtime_error);
    EXPECT_THROW(fake::FakeService(certs.certFile, certs.keyFile, 0, service->httpsPort()),
                 std::runtime_error);
    // The first one still answers.
    EXPECT_NE(RequestPage(Http(), "BIGLOBE", "u1", "pw", SecureUrl("/auth/biglobe"))
                  .find(toCp932("このページにはフレームが使用されていますが")),
              std::string::npos);
}

class Proxied : public Transport {
protected:
    // Points the proxy settings at the fake proxy on the loopback address, with empty credentials
    // unless some are given.
    HttpOptions Via(const fake::FakeProxy& proxy, std::string user = {},
                    std::string password = {}) const {
        HttpOptions o = Http();
        o.proxy = {"127.0.0.1", std::move(user), std::move(password), proxy.port()};
        return o;
    }
};

TEST_F(Proxied, PlainRequestsGoThroughTheProxyAndHttpsThroughATunnel) {
    fake::FakeProxy proxy;
    // The HTTPS auth page goes through a CONNECT to the secure host, and the guest's 403 still
    // comes back through the tunnel.
    EXPECT_EQ(RequestPage(Via(proxy), "BIGLOBE", "g1", "pw", SecureUrl("/auth/biglobe")),
              "403\r\n");
    const auto got = RequestFile(Via(proxy), "@nifty", "", "",
                                 PlainUrl("/keibaguest/settei/settei.txt"), Local("settei.txt"));
    EXPECT_TRUE(got.has_value() && *got);
    // The proxy sees only two requests: the CONNECT, and the plain POST sent with the full URL as
    // its target over HTTP/1.0.
    const auto seen = proxy.requests();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].method, "CONNECT");
    EXPECT_EQ(seen[0].target, service->secureHost());
    EXPECT_EQ(seen[1].method, "POST");
    EXPECT_EQ(seen[1].target, PlainUrl("/keibaguest/settei/settei.txt"));
    EXPECT_EQ(seen[1].version, "HTTP/1.0");
    EXPECT_EQ(Seen("/keibaguest/settei/settei.txt").size(), 1u);
}

TEST_F(Proxied, CredentialsAnswerTheProxyOnlyWhenBothAreGiven) {
    // This proxy wants pu/pp. The first try goes without Proxy-Authorization, and the retry after
    // the challenge carries it, so the proxy records two requests for one page.
    fake::FakeProxy proxy(0, "pu", "pp");
    EXPECT_EQ(RequestPage(Via(proxy, "pu", "pp"), "BIGLOBE", "u1", "pw",
                          PlainUrl("/keibaguest/settei/settei.txt"))
                  .rfind("[SITE_AUTH]\r\n", 0),
              0u);
    const auto seen = proxy.requests();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_FALSE(seen[0].hasHeader("proxy-authorization")); // not sent until asked
    EXPECT_EQ(seen[1].header("proxy-authorization"), "Basic " + std::string("cHU6cHA="));

    // With a single blank as password the proxy's 407 is returned as is, and only one more request
    // reaches the proxy, so no second try was made.
    EXPECT_EQ(RequestPage(Via(proxy, "pu", " "), "BIGLOBE", "u1", "pw",
                          PlainUrl("/keibaguest/settei/settei.txt")),
              "407\r\n");
    EXPECT_EQ(proxy.requests().size(), 3u);
}

TEST_F(Proxied, ABlankProxyAddressMeansNoProxy) {
    fake::FakeProxy proxy;
    HttpOptions o = Via(proxy);
    // An address of blanks only makes the request go directly: the service sees it and the proxy
    // sees nothing.
    o.proxy.address = "   ";
    EXPECT_NE(RequestPage(o, "BIGLOBE", "u1", "pw", SecureUrl("/auth/biglobe")), "-1\r\n");
    EXPECT_TRUE(proxy.requests().empty());
    EXPECT_EQ(Seen("/auth/biglobe").size(), 1u);
}

} // namespace
} // namespace zv::test
