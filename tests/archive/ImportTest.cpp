// The data set import: the sample day archived by jlha, imported into an empty program folder,
// and the import's special files, companions, messages and failures.
#include "archive/ImportArchive.h"
#include "archive/LhaWriter.h"
#include "dataset/Cp932.h"
#include "support/TestSupport.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <map>

namespace zv {
namespace {

namespace fs = std::filesystem;
using test::LhaArchiveBytes;

const fs::path kArchives = fs::path(ZV_FIXTURES_DIR) / "archive";
const fs::path kSamples = ZV_SAMPLES_DIR;

std::string sample(const char* name) {
    return test::readFileBytes(kSamples / name);
}

std::map<std::string, std::string> filesIn(const fs::path& dir) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(dir))
        files[e.path().filename().string()] =
            e.is_regular_file() ? test::readFileBytes(e.path()) : "<dir>";
    return files;
}

// A program folder and a download folder, and the callbacks answered as the user would see them.
struct Import {
    test::TempDir root;
    fs::path home = root.path() / "home";
    fs::path downloads = root.path() / "downloads";
    std::vector<std::string> messages;
    std::vector<std::string> batches;
    std::vector<int> gauge;

    Import() {
        fs::create_directories(home);
        fs::create_directories(downloads);
    }
    fs::path put(const std::string& name, const std::string& bytes) {
        test::writeFileBytes(downloads / name, bytes);
        return downloads / name;
    }
    ImportResult run(const fs::path& archive) {
        ImportCallbacks callbacks;
        callbacks.progress = [this](int p) { gauge.push_back(p); };
        callbacks.showMessage = [this](const std::string& m) { messages.push_back(m); };
        callbacks.runBatch = [this](const RaceDay& day, const std::string& path) {
            EXPECT_GT(day.raceCount, 0);
            batches.push_back(path);
        };
        return ImportArchive(archive.string(), home.string(), callbacks);
    }
};

TEST(ImportArchive, TheSampleDayAndItsOddsIntoAnEmptyFolder) {
    Import im;
    fs::copy_file(kArchives / "hb050709.lzh", im.downloads / "hb050709.lzh");
    fs::copy_file(kArchives / "j050709.lzh", im.downloads / "j050709.lzh");

    const ImportResult result = im.run(im.downloads / "hb050709.lzh");

    ASSERT_EQ(result.outcome, ImportOutcome::Loaded);
    EXPECT_TRUE(im.messages.empty());
    EXPECT_EQ(result.extractedArchives.size(), 2u);
    EXPECT_EQ(result.day.raceCount, 24);
    EXPECT_EQ(result.day.oddsLines.size(), 24u);
    EXPECT_EQ(filesIn(im.home),
              (std::map<std::string, std::string>{{"Gap", "<dir>"},
                                                  {"vxd_den1.qz2", sample("vxd_den1.qz2")},
                                                  {"vxd_den2.qz2", sample("vxd_den2.qz2")},
                                                  {"vxd_ods.qz2", sample("vxd_ods.qz2")},
                                                  {"vxd_uma.qz2", sample("vxd_uma.qz2")}}));
    // The day's GAP data file is missing: the batch run makes it.
    EXPECT_EQ(im.batches, std::vector<std::string>{(im.home / "Gap" / "050709.gap").string()});
    ASSERT_FALSE(im.gauge.empty());
    EXPECT_EQ(im.gauge.back(), 0);
    EXPECT_NE(std::find(im.gauge.begin(), im.gauge.end(), 100), im.gauge.end());

    // With the GAP data file there, a second import runs no batch.
    test::writeFileBytes(im.home / "Gap" / "050709.gap", "");
    EXPECT_EQ(im.run(im.downloads / "hb050709.lzh").outcome, ImportOutcome::Loaded);
    EXPECT_EQ(im.batches.size(), 1u);
}

TEST(ImportArchive, NewerLayoutFilesAreRewrittenAndTokFilesPutInPlace) {
    Import im;
    const std::string den1 = sample("vxd_den1.qz2"), den2 = sample("vxd_den2.qz2"),
                      uma = sample("vxd_uma.qz2"), ods = sample("vxd_ods.qz2");
    im.put("qz3_hb050709.lzh", LhaArchiveBytes({{.name = "vxd_den1.qz3", .bytes = den1},
                                                {.name = "vxd_den2.qz3", .bytes = den2},
                                                {.name = "vxd_uma.qz3", .bytes = uma}}));
    im.put("qz3_jb050709.lzh", LhaArchiveBytes({{.name = "vxd_ods.qz3", .bytes = ods},
                                                {.name = "vxd_ods2.qz3", .bytes = "old"}}));

    const ImportResult result = im.run(im.downloads / "qz3_hb050709.lzh");

    ASSERT_EQ(result.outcome, ImportOutcome::Loaded);
    const auto converted = [](DataFileKind kind, const std::string& bytes) {
        std::string out;
        for (const std::string& line : SplitLines(bytes))
            out += ConvertNewLayoutLine(kind, line) + "\r\n";
        return out;
    };
    EXPECT_EQ(filesIn(im.home), (std::map<std::string, std::string>{
                                    {"Gap", "<dir>"},
                                    {"vxd_den1.qz2", converted(DataFileKind::Header, den1)},
                                    {"vxd_den2.qz2", converted(DataFileKind::Entries, den2)},
                                    {"vxd_ods.qz2", converted(DataFileKind::Odds, ods)},
                                    {"vxd_uma.qz2", uma}}));

    // "vxd_tok1.qz2" and "vxd_tok2.qz2" become the header and entries files.
    im.put("hb050710.lzh", LhaArchiveBytes({{.name = "vxd_den1.qz2", .bytes = den1},
                                            {.name = "VXD_TOK1.QZ2", .bytes = den1.substr(0, 779)},
                                            {.name = "vxd_tok2.qz2", .bytes = den2},
                                            {.name = "vxd_uma.qz2", .bytes = uma}}));
    ASSERT_EQ(im.run(im.downloads / "hb050710.lzh").outcome, ImportOutcome::Loaded);
    EXPECT_EQ(test::readFileBytes(im.home / "vxd_den1.qz2"), den1.substr(0, 779));
    EXPECT_EQ(test::readFileBytes(im.home / "vxd_den2.qz2"), den2);
    EXPECT_FALSE(fs::exists(im.home / "vxd_tok1.qz2"));
    EXPECT_FALSE(fs::exists(im.home / "vxd_tok2.qz2"));
}

TEST(ImportArchive, OddsAloneJoinTheDayAlreadyThere) {
    Import im;
    const fs::path odds = im.put(
        "j050709.lzh", LhaArchiveBytes({{.name = "VXD_ODS.QZ2", .bytes = sample("vxd_ods.qz2")}}));
    // Into an empty folder there is no day to load: a message, and the caller keeps its day.
    EXPECT_EQ(im.run(odds).outcome, ImportOutcome::NotLoaded);
    EXPECT_EQ(im.messages, std::vector<std::string>{NotLoadedMessage()});
    EXPECT_TRUE(im.batches.empty());
    EXPECT_TRUE(fs::exists(im.home / "vxd_ods.qz2"));

    for (const char* name : {"vxd_den1.qz2", "vxd_den2.qz2", "vxd_uma.qz2"})
        fs::copy_file(kSamples / name, im.home / name);
    fs::remove(im.home / "vxd_ods.qz2");
    im.messages.clear();
    const ImportResult result = im.run(odds);
    EXPECT_EQ(result.outcome, ImportOutcome::Loaded);
    EXPECT_TRUE(im.messages.empty());
    EXPECT_EQ(result.day.oddsLines.size(), 24u);
}

TEST(ImportArchive, RefusalsAndExtractionErrorsChangeNothing) {
    Import im;
    test::writeFileBytes(im.home / "vxd_den1.qz2", "previous day");
    const auto before = filesIn(im.home);

    // Header and entries only: not data of the service.
    const fs::path noData =
        im.put("hb050709.lzh", LhaArchiveBytes({{.name = "vxd_den1.qz2", .bytes = "h"},
                                                {.name = "vxd_den2.qz2", .bytes = "e"}}));
    EXPECT_EQ(im.run(noData).outcome, ImportOutcome::NoDataMembers);
    EXPECT_EQ(im.messages.back(),
              toCp932("指定した書庫ファイルにデータは含まれておりません。\r\n\r\n正しいVXDデータを"
                      "ご利用ください。"));

    // A sound archive whose companion is damaged: neither is extracted.
    im.put("hb050709.lzh", LhaArchiveBytes({{.name = "vxd_uma.qz2", .bytes = "horses"}}));
    im.put("j050709.lzh", LhaArchiveBytes({{.name = "vxd_ods.qz2", .bytes = "odds", .crc = 7}}));
    EXPECT_EQ(im.run(noData).outcome, ImportOutcome::ExtractionFailed);
    EXPECT_EQ(
        im.messages.back(),
        toCp932("データの展開でエラーが発生しました。\r\n\r\n3 : vxd_ods.qz2: CRCエラー\r\n\r\n"
                "開発元にお問い合わせください。"));

    // Not an archive at all, and a missing file.
    EXPECT_EQ(im.run(im.put("x.lzh", "plain text, not an archive")).outcome,
              ImportOutcome::NoDataMembers);
    EXPECT_EQ(im.run(im.downloads / "missing.lzh").outcome, ImportOutcome::ExtractionFailed);

    EXPECT_EQ(filesIn(im.home), before);
    EXPECT_TRUE(im.batches.empty());
}

TEST(ImportArchive, CompanionArchiveNames) {
    Import im;
    struct Case {
        std::vector<std::string> present;
        const char* archive;
        const char* companion; // nullptr: none
    } cases[] = {
        {{"hb050709.lzh", "j050709.lzh"}, "hb050709.lzh", "j050709.lzh"},
        {{"qz3_hb050709.lzh", "qz3_jb050709.lzh"}, "qz3_hb050709.lzh", "qz3_jb050709.lzh"},
        {{"hz050709.lzh", "J050709.LZH"}, "hz050709.lzh", "J050709.LZH"},
        {{"hb050709.lzh", "j050710.lzh"}, "hb050709.lzh", nullptr},
        // The odds archive of the newer form names itself: it is not its own companion.
        {{"qz3_jb050709.lzh"}, "qz3_jb050709.lzh", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.archive);
        fs::remove_all(im.downloads);
        fs::create_directories(im.downloads);
        for (const std::string& name : c.present)
            im.put(name, "x");
        const auto companion = CompanionArchive((im.downloads / c.archive).string());
        if (c.companion)
            EXPECT_EQ(companion.value_or("<none>"), (im.downloads / c.companion).string());
        else
            EXPECT_FALSE(companion.has_value());
    }
}

TEST(ConvertNewLayoutFile, WritesTheQz2FileAndDeletesTheQz3File) {
    test::TempDir dir;
    const std::string line(900, '7');
    test::writeFileBytes(dir.path() / "vxd_ods.qz3", line + "\r" + line + "\n" + line);
    ASSERT_TRUE(ConvertNewLayoutFile((dir.path() / "vxd_ods.qz3").string()).has_value());
    const std::string once = ConvertNewLayoutLine(DataFileKind::Odds, line) + "\r\n";
    EXPECT_EQ(filesIn(dir.path()),
              (std::map<std::string, std::string>{{"vxd_ods.qz2", once + once + once}}));
    // Any other name is not converted, and nothing is lost.
    test::writeFileBytes(dir.path() / "vxd_uma.qz3", "x");
    EXPECT_FALSE(ConvertNewLayoutFile((dir.path() / "vxd_uma.qz3").string()).has_value());
    EXPECT_TRUE(fs::exists(dir.path() / "vxd_uma.qz3"));
}

} // namespace
} // namespace zv
