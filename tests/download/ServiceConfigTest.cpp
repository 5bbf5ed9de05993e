/*
 * Tests ServiceConfig::Parse, which reads [section] headers and key=value lines, and
 * LoadServiceConfig, which reads a file and refuses one that is missing or too large. Value gives
 * one key's value, Lines gives a section's raw lines in order, and HasSection tells whether a
 * section exists.
 */
#include "download/ServiceConfig.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace zv {
namespace {

TEST(ServiceConfig, SectionsAndKeysIgnoreCaseValuesTakeEverythingAfterTheFirstEqualSign) {
    // The first of two equal keys wins, so URLB keeps "host/a=b ". A value is everything after the
    // first '=', trailing blanks included, and LF-only line ends work too.
    const auto config = ServiceConfig::Parse("[site_auth]\r\n"
                                             "urlb=host/a=b \r\n"
                                             "URLB=second\r\n"
                                             "\r\n"
                                             " URLN=indented\r\n"
                                             "[OZZ]\n"
                                             "PRICE= 300 , 200\n");
    EXPECT_TRUE(config.HasSection("SITE_AUTH"));
    EXPECT_EQ(config.Value("SITE_AUTH", "URLB"), "host/a=b ");
    EXPECT_EQ(config.Value("Site_Auth", "UrlB"), "host/a=b ");
    // The leading blank makes the key " URLN", which never matches "URLN".
    EXPECT_EQ(config.Value("SITE_AUTH", "URLN"), ""); // no trimming: the key is " URLN"
    EXPECT_EQ(config.Value("ozz", "price"), " 300 , 200");
    EXPECT_EQ(config.Value("MISSING", "PRICE"), "");
    EXPECT_FALSE(config.HasSection("MISSING"));
}

TEST(ServiceConfig, LinesKeepFileLinesWholeAndInOrder) {
    const auto config = ServiceConfig::Parse("[OZZ]\r\nFILE=b.lzh\r\nfile=lower.lzh\r\n"
                                             "FILE==odd\r\n\r\nFILE=a.lzh\rFILE=c.lzh\n"
                                             "[NEXT]\r\nFILE=x\r\n");
    // Lines returns the section's raw lines whatever their case or content (even "FILE==odd"),
    // drops empty lines, splits on a lone CR, and stops at the next section header.
    EXPECT_EQ(config.Lines("OZZ"),
              (std::vector<std::string>{"FILE=b.lzh", "file=lower.lzh", "FILE==odd", "FILE=a.lzh",
                                        "FILE=c.lzh"}));
}

TEST(ServiceConfig, EmptyBinaryAndSectionlessTextGiveAnEmptyConfiguration) {
    // Binary bytes, and key lines before any section header, both yield nothing: keys belong only
    // to a section.
    for (const std::string& text : {std::string(), std::string("\0\1\2[\xff\n=\r", 8),
                                    std::string("URLB=x\r\nPRICE=1\r\n")}) {
        const auto config = ServiceConfig::Parse(text);
        EXPECT_EQ(config.Value("SITE_AUTH", "URLB"), "");
        EXPECT_FALSE(config.HasSection("OZZ"));
    }
}

TEST(ServiceConfig, LoadRefusesMissingAndOversizedFiles) {
    test::TempDir dir;
    EXPECT_FALSE(LoadServiceConfig((dir.path() / "absent.txt").string()).has_value());
    const auto huge = dir.path() / "huge.txt";
    // The header plus kServiceConfigMaxBytes bytes goes over the limit, so the file is refused.
    test::writeFileBytes(huge, "[OZZ]\r\n" + std::string(kServiceConfigMaxBytes, 'x'));
    EXPECT_FALSE(LoadServiceConfig(huge.string()).has_value());
    const auto fine = dir.path() / "fine.txt";
    test::writeFileBytes(fine, "[OZZ]\r\nPRICE=300\r\n");
    const auto loaded = LoadServiceConfig(fine.string());
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(loaded->Value("OZZ", "PRICE"), "300");
}

} // namespace
} // namespace zv
