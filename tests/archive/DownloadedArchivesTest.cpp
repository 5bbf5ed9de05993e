// Which archive of a download is imported: the race-card archive that stood highest in the list,
// wherever the odds archives stood; odds alone only as odds.
#include "archive/DownloadedArchives.h"

#include "dataset/Cp932.h"

#include <gtest/gtest.h>

namespace zv {
namespace {

TEST(DownloadedArchivesTest, ChoosesTheRaceCardArchiveThatStoodHighest) {
    const struct {
        std::vector<std::string> downloaded; // in the order they were downloaded
        std::string imported;
        bool oddsOnly;
    } cases[] = {
        // The odds archive listed above the race cards is downloaded last: still the race cards.
        {{"/v/hb261214.lzh", "/v/j261214.lzh"}, "/v/hb261214.lzh", false},
        {{"/v/j261214.lzh", "/v/hb261214.lzh"}, "/v/hb261214.lzh", false},
        {{"/v/hb261214.lzh", "/v/hb261213.lzh", "/v/j261213.lzh"}, "/v/hb261213.lzh", false},
        {{"/v/qz3_jb261220.lzh", "/v/qz3_hb261220.lzh"}, "/v/qz3_hb261220.lzh", false},
        {{"/v/j261213.lzh", "/v/j261214.lzh"}, "/v/j261214.lzh", true},
        {{"/v/qz3_jb261214.lzh"}, "/v/qz3_jb261214.lzh", true},
        {{"/v/hb261214.lzh", "/v/hz261214.lzh"}, "/v/hz261214.lzh", false},
    };
    for (const auto& c : cases) {
        const auto chosen = ChooseArchiveToImport(c.downloaded);
        ASSERT_TRUE(chosen) << c.imported;
        EXPECT_EQ(chosen->path, c.imported);
        EXPECT_EQ(chosen->oddsOnly, c.oddsOnly) << c.imported;
    }
    EXPECT_FALSE(ChooseArchiveToImport({}));
}

TEST(DownloadedArchivesTest, NamesTheDaysOfOddsThatDoNotBelongToTheLoadedDay) {
    EXPECT_EQ(ArchiveDayDigits("/x/y/qz3_jb261214.lzh"), "261214");
    EXPECT_EQ(ArchiveDayDigits("j12.lzh"), "");
    EXPECT_TRUE(IsOddsArchiveName("/v/j261214.lzh"));
    EXPECT_FALSE(IsOddsArchiveName("/j/hb261214.lzh"));
    const auto odds = ChooseArchiveToImport({"/v/j261214.lzh"});
    ASSERT_TRUE(odds);
    const std::string message = fromCp932(OddsOfAnotherDayMessage(*odds, "261213"));
    EXPECT_NE(message.find("j261214.lzh"), std::string::npos) << message;
    EXPECT_NE(message.find("2026/12/14"), std::string::npos) << message;
    EXPECT_NE(message.find("2026/12/13"), std::string::npos) << message;
}

} // namespace
} // namespace zv
