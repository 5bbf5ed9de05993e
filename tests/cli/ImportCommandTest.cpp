// zv-cli import: the sample day archived by jlha, imported headless, and what the command says
// of members it leaves out and of a day it refuses.
#include "archive/LhaWriter.h"
#include "cli/CliCommands.h"
#include "support/TestSupport.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>

namespace zv {
namespace {

namespace fs = std::filesystem;
// The real archives, copied or used in place by the tests.
const fs::path kArchives = fs::path(ZV_FIXTURES_DIR) / "archive";

// Runs the CLI in-process and hands back stdout and stderr only when asked for.
int cli(const std::vector<std::string>& args, std::string* out = nullptr,
        std::string* err = nullptr) {
    std::ostringstream o, e;
    const int status = RunCli(args, o, e);
    if (out)
        *out = o.str();
    if (err)
        *err = e.str();
    return status;
}

TEST(ImportCommand, TheSampleDayPairIntoAnEmptyFolder) {
    test::TempDir root;
    const fs::path home = root.path() / "home";
    fs::create_directories(home);
    // The day's pair sits beside an empty home, and only hb050709.lzh is named.
    fs::copy_file(kArchives / "hb050709.lzh", root.path() / "hb050709.lzh");
    fs::copy_file(kArchives / "j050709.lzh", root.path() / "j050709.lzh");

    std::string out, err;
    ASSERT_EQ(cli({"--home", home.string(), "import", (root.path() / "hb050709.lzh").string()},
                  &out, &err),
              kExitOk)
        << err;
    EXPECT_NE(out.find("2005/07/09(土) の 24 レースを "), std::string::npos) << out;
    // vxd_ods.qz2 must also equal the sample, so the odds archive in the same folder is read along
    // with the named one.
    for (const char* name : {"vxd_den1.qz2", "vxd_den2.qz2", "vxd_uma.qz2", "vxd_ods.qz2"})
        EXPECT_EQ(test::readFileBytes(home / name),
                  test::readFileBytes(fs::path(ZV_SAMPLES_DIR) / name));
    // The day's GAP data file comes from the batch command, when this zv-cli has one.
    test::TempDir empty;
    // Probed in an empty home: kExitUsage means this zv-cli has no batch command. The import's
    // stderr must then say so.
    if (cli({"--home", empty.str(), "batch"}) != kExitUsage)
        EXPECT_TRUE(fs::exists(home / "Gap" / "050709.gap")) << err;
    else
        EXPECT_NE(err.find("batch コマンドがありません"), std::string::npos) << err;
}

// A program folder named for the first time is made, as the window's first start makes its own.
TEST(ImportCommand, IntoAFolderThatDoesNotExistYet) {
    test::TempDir root;
    const fs::path home = root.path() / "new" / "home";
    std::string out, err;
    ASSERT_EQ(
        cli({"--home", home.string(), "import", (kArchives / "hb050709.lzh").string()}, &out, &err),
        kExitOk)
        << err;
    EXPECT_EQ(test::readFileBytes(home / "vxd_ods.qz2"),
              test::readFileBytes(fs::path(ZV_SAMPLES_DIR) / "vxd_ods.qz2"));
    // The folder is made where the data lives, and stderr mentions no temporary folder.
    EXPECT_EQ(err.find("一時フォルダ"), std::string::npos) << err;
}

TEST(ImportCommand, ADamagedArchiveIsReportedAndChangesNothing) {
    test::TempDir root;
    const std::string bytes = test::readFileBytes(kArchives / "hb050709.lzh");
    // Keeps only the first half of the archive, so vxd_uma.qz2 is cut.
    test::writeFileBytes(root.path() / "hb050709.lzh", bytes.substr(0, bytes.size() / 2));
    const fs::path home = root.path() / "home";
    fs::create_directories(home);
    std::string err;
    EXPECT_EQ(cli({"--home", home.string(), "import", (root.path() / "hb050709.lzh").string()},
                  nullptr, &err),
              kExitFailure);
    // The faults in words, then the remedy of a cut download: a new one.
    EXPECT_NE(err.find("データの展開でエラーが発生しました。\n\n・vxd_uma.qz2: データが途中で切れて"
                       "います\n"),
              std::string::npos)
        << err;
    EXPECT_NE(err.find("\n\n書庫ファイルが壊れているか途中で切れています。もう一度ダウンロードして"
                       "ください。\n読み込み済みのデータはそのまま残っています。\n"),
              std::string::npos)
        << err;
    // The message has no line about 開発元.
    EXPECT_EQ(err.find("開発元"), std::string::npos) << err;
    // The home folder is left empty: nothing from the cut archive is kept.
    EXPECT_TRUE(fs::is_empty(home));
    // import with no archive named is a usage error.
    EXPECT_EQ(cli({"--home", home.string(), "import"}), kExitUsage);
}

TEST(ImportCommand, LeftOutMembersAndARefusedDayAreSaidOnStderr) {
    test::TempDir root;
    const fs::path home = root.path() / "home";
    fs::create_directories(home / "Gap");
    // An empty GAP file for the day, so no batch run is needed.
    test::writeFileBytes(home / "Gap" / "050709.gap", ""); // no batch run
    test::writeFileBytes(home / "MrZV.ini", "[Option]\r\n");
    auto sample = [](const char* name) {
        return test::readFileBytes(fs::path(ZV_SAMPLES_DIR) / name);
    };
    // Builds an archive with the sample race cards, the given horse file and a stray MrZV.ini
    // member.
    auto archive = [&](const std::string& horses) {
        test::writeFileBytes(
            root.path() / "hb050709.lzh",
            test::LhaArchiveBytes({{.name = "vxd_den1.qz2", .bytes = sample("vxd_den1.qz2")},
                                   {.name = "vxd_den2.qz2", .bytes = sample("vxd_den2.qz2")},
                                   {.name = "vxd_uma.qz2", .bytes = horses},
                                   {.name = "MrZV.ini", .bytes = "[Option]\r\nCaFile=x"}}));
        return (root.path() / "hb050709.lzh").string();
    };
    std::string out, err;
    ASSERT_EQ(cli({"--home", home.string(), "import", archive(sample("vxd_uma.qz2"))}, &out, &err),
              kExitOk)
        << err;
    // The non-VXD member is named on stderr and not extracted, and the home's own MrZV.ini keeps
    // its bytes.
    EXPECT_EQ(err, "zv-cli: 次のファイルはVXDデータではないため、展開しませんでした。\nMrZV.ini\n");
    EXPECT_EQ(test::readFileBytes(home / "MrZV.ini"), "[Option]\r\n");

    // Horses cut short: refused with the reason, the day just imported stays.
    ASSERT_EQ(cli({"--home", home.string(), "import", archive("garbage")}, &out, &err),
              kExitFailure);
    // A horse file of "garbage" counts as cut short. The import is refused with that reason.
    EXPECT_NE(err.find("zv-cli: 書庫ファイルのデータに誤りがあるため、読み込みを中止しました。\n"
                       "vxd_uma.qz2 は途中で切れています。"),
              std::string::npos)
        << err;
    EXPECT_NE(err.find("今までのデータはそのまま残っています。"), std::string::npos) << err;
    // The day imported just before is still in place.
    EXPECT_EQ(test::readFileBytes(home / "vxd_uma.qz2"), sample("vxd_uma.qz2"));
}

} // namespace
} // namespace zv
