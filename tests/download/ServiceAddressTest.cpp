// Addresses of the service are read part by part: no text of the configuration file can move
// the host, the port or the user information of the address libcurl is given.

#include "download/ServiceAddress.h"

#include <gtest/gtest.h>

namespace zv {
namespace {

TEST(ServiceAddress, AddressesReadAsHostPortAndPathOrNotAtAll) {
    struct Case {
        std::string text;
        std::string url; // empty: refused
    };
    const Case cases[] = {
        {"data.Example.jp", "https://data.example.jp/"},
        {"data.example.jp:8443/auth/login.cgi?a=1&b=2",
         "https://data.example.jp:8443/auth/login.cgi?a=1&b=2"},
        {"127.0.0.1:18443/auth", "https://127.0.0.1:18443/auth"},
        {"[::1]:443/x", "https://[::1]:443/x"},
        {"a.example.jp/%E5%87%BA/", "https://a.example.jp/%E5%87%BA/"},
        {"", ""},
        {"trusted.example.jp@elsewhere.example/x", ""},
        {"trusted.example.jp\\@elsewhere.example/", ""},
        {"trusted.example.jp:0/", ""},
        {"trusted.example.jp:65536/", ""},
        {"trusted.example.jp:/", ""},
        {"trusted.example.jp:80:81/", ""},
        {"trusted.example.jp./", ""},
        {"trusted..example.jp/", ""},
        {"trusted.example.jp /", ""},
        {"trusted.example.jp\t/", ""},
        {"trusted.example.jp/a b", ""},
        {"trusted.example.jp/a\r\nHost: x", ""},
        {"trusted.example.jp/x#@elsewhere", ""},
        {"trusted.example.jp//elsewhere.example/", ""},
        {"trusted.example.jp/a:8080/", ""},
        {"trusted.example.jp/%2F%2Felsewhere/", ""},
        {"trusted.example.jp/%40elsewhere/", ""},
        {"trusted.example.jp/%5c/", ""},
        {"trusted.example.jp/%2e%2e/x", ""},
        {"trusted.example.jp/%0d%0a/", ""},
        {"trusted.example.jp/%zz/", ""},
        {"trusted.example.jp/a/../b", ""},
        {"2130706433/x", ""}, // libcurl reads it as 127.0.0.1: not the host that was checked
        {"0x7f.1/x", ""},
        {"\x8f\x6f.example.jp/", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto address = ParseServiceAddress("https", c.text);
        EXPECT_EQ(address ? AddressUrl(*address) : std::string(), c.url);
    }
    EXPECT_FALSE(ParseServiceAddress("file", "data.example.jp").has_value());
}

// The path of a product section is appended to the data host as a path, never as more host.
TEST(ServiceAddress, APathStaysAPath) {
    const auto bare = ParseServiceAddress("https", "data.example.jp");
    const auto withPath = ParseServiceAddress("https", "data.example.jp:8443/keiba");
    ASSERT_TRUE(bare && withPath);
    struct Case {
        const ServiceAddress& base;
        std::string path;
        std::string url; // empty: refused
    };
    const Case cases[] = {
        {*bare, "/data/g/", "https://data.example.jp/data/g/"},
        {*bare, "", "https://data.example.jp/"},
        {*withPath, "/data/g/", "https://data.example.jp:8443/keiba/data/g/"},
        {*withPath, "data/", "https://data.example.jp:8443/keibadata/"},
        {*bare, "@localhost:42447/data/g/", ""},
        {*bare, ".localhost:42447/data/g/", ""},
        {*bare, ":42447/data/g/", ""},
        {*bare, "evil.example/data/", ""},
        {*bare, "/data\\@localhost/", ""},
        {*bare, "//localhost:42447/data/", ""},
        {*withPath, "@localhost/", ""},
        {*withPath, "/../../x/", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const auto joined = AppendPath(c.base, c.path);
        EXPECT_EQ(joined ? AddressUrl(*joined) : std::string(), c.url);
    }
}

// What the allow-list is asked about is the host libcurl itself reads.
TEST(ServiceAddress, TheHostCheckedIsTheOneLibcurlContacts) {
    const std::pair<std::string, std::string> cases[] = {
        {"https://data.example.jp/x", "data.example.jp"},
        {"https://DATA.example.jp.:8443/x", "data.example.jp"},
        {"https://data.example.jp@localhost:42447/data/g/", ""}, // user information
        {"https://data.example.jp:pw@localhost/", ""},
        {"https://data.example.jp.localhost:42447/data/g/", "data.example.jp.localhost"},
        {"https://[::1]:8443/", "[::1]"},
        {"https://2130706433/", "127.0.0.1"},
        {"https://", ""},
        {"not a url", ""},
    };
    for (const auto& [url, host] : cases)
        EXPECT_EQ(CurlHost(url), host) << url;
    // A redirect's address as libcurl gives it carries the request's credentials.
    EXPECT_EQ(WithoutUserInformation("https://u1:pw@127.0.0.1:8443/x?a=1"),
              "https://127.0.0.1:8443/x?a=1");
    EXPECT_EQ(CurlOrigin("https://Data.example.jp/x"), "https://data.example.jp:443");
    EXPECT_EQ(CurlOrigin("http://data.example.jp:8080/x"), "http://data.example.jp:8080");
}

} // namespace
} // namespace zv
