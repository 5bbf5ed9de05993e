// zv-cli import: the sample day archived by jlha, imported headless.
#include "cli/CliCommands.h"
#include "support/TestSupport.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>

namespace zv {
namespace {

namespace fs = std::filesystem;
const fs::path kArchives = fs::path(ZV_FIXTURES_DIR) / "archive";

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
    fs::copy_file(kArchives / "hb050709.lzh", root.path() / "hb050709.lzh");
    fs::copy_file(kArchives / "j050709.lzh", root.path() / "j050709.lzh");

    std::string out, err;
    ASSERT_EQ(cli({"--home", home.string(), "import", (root.path() / "hb050709.lzh").string()},
                  &out, &err),
              kExitOk)
        << err;
    EXPECT_NE(out.find("loaded 24 race(s) of 2005/07/09"), std::string::npos) << out;
    for (const char* name : {"vxd_den1.qz2", "vxd_den2.qz2", "vxd_uma.qz2", "vxd_ods.qz2"})
        EXPECT_EQ(test::readFileBytes(home / name),
                  test::readFileBytes(fs::path(ZV_SAMPLES_DIR) / name));
    // The day's GAP data file comes from the batch command, when this zv-cli has one.
    test::TempDir empty;
    if (cli({"--home", empty.str(), "batch"}) != kExitUsage)
        EXPECT_TRUE(fs::exists(home / "Gap" / "050709.gap")) << err;
    else
        EXPECT_NE(err.find("no batch command"), std::string::npos) << err;
}

TEST(ImportCommand, ADamagedArchiveIsReportedAndChangesNothing) {
    test::TempDir root;
    const std::string bytes = test::readFileBytes(kArchives / "hb050709.lzh");
    test::writeFileBytes(root.path() / "hb050709.lzh", bytes.substr(0, bytes.size() / 2));
    const fs::path home = root.path() / "home";
    fs::create_directories(home);
    std::string err;
    EXPECT_EQ(cli({"--home", home.string(), "import", (root.path() / "hb050709.lzh").string()},
                  nullptr, &err),
              kExitFailure);
    EXPECT_NE(err.find("データの展開でエラーが発生しました。\n\n4 : vxd_uma.qz2: "),
              std::string::npos)
        << err;
    EXPECT_TRUE(fs::is_empty(home));
    EXPECT_EQ(cli({"--home", home.string(), "import"}), kExitUsage);
}

} // namespace
} // namespace zv
