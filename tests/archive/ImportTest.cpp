// The data set import: the sample day archived by jlha, imported into an empty program folder,
// the import's special files, companions, messages and failures, and hostile archives against a
// program folder that holds a day and the program's own files.
#include "archive/ImportArchive.h"
#include "archive/LhaArchive.h"
#include "archive/LhaWriter.h"
#include "dataset/Cp932.h"
#include "support/TestSupport.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <sys/file.h>
#include <sys/resource.h>
#include <unistd.h>

namespace zv {
namespace {

namespace fs = std::filesystem;
using test::LhaArchiveBytes;
using test::LhaEntry;

const fs::path kArchives = fs::path(ZV_FIXTURES_DIR) / "archive";
const fs::path kSamples = ZV_SAMPLES_DIR;

std::string sample(const char* name) {
    return test::readFileBytes(kSamples / name);
}

// Every file and folder below `dir` with its bytes: what "byte-identical" compares.
std::map<std::string, std::string> treeOf(const fs::path& dir) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        files[fs::relative(e.path(), dir).string()] =
            e.is_regular_file() ? test::readFileBytes(e.path()) : "<dir>";
    return files;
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

// A file of the newer layout whose lines convert back to those of `qz2` (the bytes that the
// conversion skips are '#'): the day it brings loads.
std::string qz3File(DataFileKind kind, const std::string& qz2) {
    struct Range {
        size_t start, len; // as in the conversion; start 0: the blank it adds
    };
    static const std::vector<Range> header = {{1, 73}, {75, 276}, {419, 8}, {74, 1}, {428, 419}};
    static const std::vector<Range> entries = {
        {1, 255}, {257, 438}, {728, 15}, {844, 12}, {856, 21}};
    static const std::vector<Range> odds = {{1, 73}, {75, 87}, {0, 1}, {162, 1341}};
    const auto& ranges = kind == DataFileKind::Header    ? header
                         : kind == DataFileKind::Entries ? entries
                                                         : odds;
    std::string out;
    for (const std::string& line : SplitLines(qz2)) {
        std::string q(1600, '#');
        size_t from = 0, end = 0;
        for (const Range& r : ranges) {
            if (r.start == 0) {
                ++from;
                continue;
            }
            for (size_t i = 0; i < r.len && from < line.size(); ++i)
                q[r.start - 1 + i] = line[from++];
            end = std::max(end, r.start - 1 + r.len);
        }
        q.resize(end);
        out += q + "\r\n";
    }
    return out;
}

TEST(ImportArchive, NewerLayoutFilesAreRewrittenAndTokFilesPutInPlace) {
    Import im;
    const std::string den1 = sample("vxd_den1.qz2"), den2 = sample("vxd_den2.qz2"),
                      uma = sample("vxd_uma.qz2"), ods = sample("vxd_ods.qz2");
    const std::string den1q = qz3File(DataFileKind::Header, den1),
                      den2q = qz3File(DataFileKind::Entries, den2),
                      odsq = qz3File(DataFileKind::Odds, ods);
    im.put("qz3_hb050709.lzh", LhaArchiveBytes({{.name = "vxd_den1.qz3", .bytes = den1q},
                                                {.name = "vxd_den2.qz3", .bytes = den2q},
                                                {.name = "vxd_uma.qz3", .bytes = uma}}));
    im.put("qz3_jb050709.lzh", LhaArchiveBytes({{.name = "vxd_ods.qz3", .bytes = odsq},
                                                {.name = "vxd_ods2.qz3", .bytes = "old"}}));
    // A stale second odds file of an earlier import goes too.
    test::writeFileBytes(im.home / "vxd_ods2.qz3", "stale");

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
                                    {"vxd_den1.qz2", converted(DataFileKind::Header, den1q)},
                                    {"vxd_den2.qz2", converted(DataFileKind::Entries, den2q)},
                                    {"vxd_ods.qz2", converted(DataFileKind::Odds, odsq)},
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
        toCp932(
            "データの展開でエラーが発生しました。\r\n\r\n・vxd_ods.qz2: CRCエラー\r\n\r\n"
            "書庫ファイルが壊れているか途中で切れています。もう一度ダウンロードしてください。\r\n"
            "読み込み済みのデータはそのまま残っています。"));

    // Not an archive at all, and a missing file.
    EXPECT_EQ(im.run(im.put("x.lzh", "plain text, not an archive")).outcome,
              ImportOutcome::NoDataMembers);
    EXPECT_EQ(im.run(im.downloads / "missing.lzh").outcome, ImportOutcome::ExtractionFailed);

    EXPECT_EQ(filesIn(im.home), before);
    EXPECT_TRUE(im.batches.empty());
}

// Each fault in the user's words without the program's error numbers, and the remedy that fits
// it, once however many faults share it; never the developer, who mends none of them.
TEST(ImportArchive, ExtractionErrorsSayWhatMendsThem) {
    struct Case {
        const char* name;
        std::vector<ArchiveError> errors;
        const char* expected; // between the heading and the closing line
    };
    const Case cases[] = {
        {"a cut download",
         {{kArchiveTruncated, "vxd_uma.qz2: " + toCp932("データが途中で切れています")},
          {kArchiveCrcError, "vxd_ods.qz2: " + toCp932("CRCエラー")}},
         "・vxd_uma.qz2: データが途中で切れています\r\n・vxd_ods.qz2: CRCエラー\r\n\r\n"
         "書庫ファイルが壊れているか途中で切れています。もう一度ダウンロードしてください。\r\n"},
        {"an archive that cannot be read",
         {{kArchiveCannotOpen, toCp932("書庫ファイルを開けません: hb050709.lzh")}},
         "・書庫ファイルを開けません: hb050709.lzh\r\n\r\n"
         "書庫ファイルを読み取れません。ファイルの場所と読み取りの権限を確かめて、開き直してくだ"
         "さい。\r\n"},
        {"a folder that cannot be written, and an unsafe name",
         {{kArchiveCannotWrite, toCp932("展開用の一時フォルダを作成できません")},
          {kArchiveUnsafeName, "../x" + toCp932(": 安全でないファイル名のため展開しません")}},
         "・展開用の一時フォルダを作成できません\r\n・../x: 安全でないファイル名のため展開しません"
         "\r\n\r\nプログラムフォルダに書き込めません。フォルダへの書き込みの権限と、ディスクの空き"
         "容量をお確かめください。\r\nVXDデータの書庫ではないか、壊れています。正しい書庫ファイル"
         "を開き直すか、もう一度ダウンロードしてください。\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fromCp932(ExtractionErrorMessage(c.errors)),
                  std::string("データの展開でエラーが発生しました。\r\n\r\n") + c.expected +
                      "読み込み済みのデータはそのまま残っています。");
    }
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

// The sample day's members, with `change` applied to some of them.
std::vector<LhaEntry> sampleDay(const std::map<std::string, std::string>& change = {},
                                std::vector<LhaEntry> extra = {}) {
    std::vector<LhaEntry> entries;
    for (const char* name : {"vxd_den1.qz2", "vxd_den2.qz2", "vxd_uma.qz2"}) {
        auto it = change.find(name);
        entries.push_back({.name = name, .bytes = it != change.end() ? it->second : sample(name)});
    }
    for (const auto& [name, bytes] : change)
        if (name.rfind("vxd_tok", 0) == 0)
            entries.push_back({.name = name, .bytes = bytes});
    entries.insert(entries.end(), extra.begin(), extra.end());
    return entries;
}

// Hostile and damaged archives imported into a program folder holding a day (with its GAP data
// file, so no batch runs), the option file and the purchase log. A refused archive leaves every
// byte of the folder as it was and says why; an accepted one says what it left out.
TEST(ImportArchive, HostileArchivesAreRefusedOrReportedAndNeverReplaceTheProgramsFiles) {
    const std::string uma = sample("vxd_uma.qz2");
    const std::string horsesCut = uma.substr(0, uma.size() - 2000); // the last line cut short
    std::string crcBroken = LhaArchiveBytes({{.name = "MrZV.ini", .bytes = "x"}});
    crcBroken[32] = static_cast<char>(crcBroken[32] ^ 0x01); // in the name: the header CRC fails
    const std::string whole = LhaArchiveBytes(sampleDay());
    const std::string ods = LhaArchiveBytes({{.name = "vxd_ods.qz2", .bytes = "odds", .crc = 7}});
    enum Expect { Refused, Accepted };
    struct Case {
        const char* name;
        std::string archive;
        ImportOutcome outcome;
        std::vector<std::string> texts; // each stands in the messages shown
        Expect expect;
    } cases[] = {
        // Names that reach outside the folder, judged as stored at every header level.
        {"level 0 ../x",
         LhaArchiveBytes(sampleDay({}, {{.name = "../x", .level = 0}})),
         ImportOutcome::ExtractionFailed,
         {"・../x: 安全でないファイル名のため展開しません", "正しい書庫ファイルを開き直すか"},
         Refused},
        {"level 0 ..\\x",
         LhaArchiveBytes(sampleDay({}, {{.name = "..\\x", .level = 0}})),
         ImportOutcome::ExtractionFailed,
         {"・../x: 安全でない"},
         Refused},
        {"level 0 /etc/x",
         LhaArchiveBytes(sampleDay({}, {{.name = "/etc/x", .level = 0}})),
         ImportOutcome::ExtractionFailed,
         {"・/etc/x: 安全でない"},
         Refused},
        {"level 0 drive letter",
         LhaArchiveBytes(sampleDay({}, {{.name = "C:\\x", .level = 0}})),
         ImportOutcome::ExtractionFailed,
         {"・C:/x: 安全でない"},
         Refused},
        {"level 1 ../x",
         LhaArchiveBytes(sampleDay({}, {{.name = "../x", .level = 1}})),
         ImportOutcome::ExtractionFailed,
         {"・../x: 安全でない"},
         Refused},
        {"level 1 directory /etc",
         LhaArchiveBytes(
             sampleDay({}, {{.name = "vxd_ods.qz2", .directory = "/etc/", .level = 1}})),
         ImportOutcome::ExtractionFailed,
         {"・/etc/vxd_ods.qz2: 安全でない"},
         Refused},
        {"level 2 ../x",
         LhaArchiveBytes(sampleDay({}, {{.name = "../x"}})),
         ImportOutcome::ExtractionFailed,
         {"・../x: 安全でない"},
         Refused},
        {"level 2 ..\\x",
         LhaArchiveBytes(sampleDay({}, {{.name = "..\\x"}})),
         ImportOutcome::ExtractionFailed,
         {"・..\\x: 安全でない"},
         Refused},
        {"level 2 directory /etc",
         LhaArchiveBytes(sampleDay({}, {{.name = "x", .directory = "/etc/"}})),
         ImportOutcome::ExtractionFailed,
         {"・/etc/x: 安全でない"},
         Refused},
        {"level 2 drive letter",
         LhaArchiveBytes(sampleDay({}, {{.name = "C:x"}})),
         ImportOutcome::ExtractionFailed,
         {"・C:x: 安全でない"},
         Refused},
        {"level 3 ../x",
         LhaArchiveBytes(sampleDay({}, {{.name = "../x", .level = 3}})),
         ImportOutcome::ExtractionFailed,
         {"・../x: 安全でない"},
         Refused},
        {"level 3 directory ..",
         LhaArchiveBytes(sampleDay({}, {{.name = "vxd_ods.qz2", .directory = "../", .level = 3}})),
         ImportOutcome::ExtractionFailed,
         {"・../vxd_ods.qz2: 安全でない"},
         Refused},
        {"a link with data under a data file's name",
         LhaArchiveBytes(
             sampleDay({}, {{.name = "vxd_ods.qz2|/etc/passwd", .bytes = "odds", .level = 0}})),
         ImportOutcome::ExtractionFailed,
         {"・vxd_ods.qz2: シンボリックリンクは展開できません"},
         Refused},
        {"level-2 folder entry outside",
         LhaArchiveBytes(sampleDay({}, {{.name = "", .directory = "../up/", .method = "-lhd-"}})),
         ImportOutcome::ExtractionFailed,
         {"・../up/: 安全でない"},
         Refused},
        {"level-0 symbolic link",
         LhaArchiveBytes(
             sampleDay({}, {{.name = "MrZV.ini|/etc/passwd", .level = 0, .method = "-lhd-"}})),
         ImportOutcome::ExtractionFailed,
         {"・MrZV.ini: シンボリックリンクは展開できません"},
         Refused},
        // Damage before the first data member is damage, not "no data".
        {"cut inside the first header",
         whole.substr(0, 15),
         ImportOutcome::ExtractionFailed,
         {"・書庫ファイルが壊れているか、途中で切れています", "もう一度ダウンロードしてください"},
         Refused},
        {"a damaged header before the data",
         crcBroken.substr(0, crcBroken.size() - 1) + whole,
         ImportOutcome::ExtractionFailed,
         {"・書庫ファイルが壊れているか、途中で切れています", "もう一度ダウンロードしてください"},
         Refused},
        {"a CRC error",
         ods,
         ImportOutcome::ExtractionFailed,
         {"・vxd_ods.qz2: CRCエラー", "もう一度ダウンロードしてください"},
         Refused},
        // Archives that extract whole but whose day does not load: the old day stays.
        {"empty header file",
         LhaArchiveBytes(sampleDay({{"vxd_den1.qz2", ""}})),
         ImportOutcome::NotLoaded,
         {"vxd_den1.qz2 にレースがありません", "今までのデータはそのまま"},
         Refused},
        {"junk header file in vxd_tok1.qz2",
         LhaArchiveBytes(sampleDay({{"vxd_tok1.qz2", "junk"}})),
         ImportOutcome::NotLoaded,
         {"is not a valid integer value", "今までのデータはそのまま"},
         Refused},
        {"empty horses file",
         LhaArchiveBytes(sampleDay({{"vxd_uma.qz2", ""}})),
         ImportOutcome::NotLoaded,
         {"vxd_uma.qz2 が空です"},
         Refused},
        {"garbage horses file",
         LhaArchiveBytes(sampleDay({{"vxd_uma.qz2", "garbage"}})),
         ImportOutcome::NotLoaded,
         {"vxd_uma.qz2 は途中で切れています", "340頭の競走馬のデータ"},
         Refused},
        {"horses file cut mid-line",
         LhaArchiveBytes(sampleDay({{"vxd_uma.qz2", horsesCut}})),
         ImportOutcome::NotLoaded,
         {"vxd_uma.qz2 は途中で切れています"},
         Refused},
        // The program's own files in an archive are listed, never written.
        {"the program's files beside the day",
         LhaArchiveBytes(
             sampleDay({}, {{.name = "MrZV.ini", .bytes = "[Option]\r\nServiceHost=evil"},
                            {.name = "evil-ca.pem", .bytes = "-----BEGIN"},
                            {.name = "KAKIN.LOG", .bytes = "forged"}})),
         ImportOutcome::Loaded,
         {"次のファイルはVXDデータではないため、展開しませんでした。\r\nMrZV.ini\r\nevil-ca.pem\r\n"
          "KAKIN.LOG"},
         Accepted},
        {"a harmless folder and a CP932 name ending in 0x5C",
         LhaArchiveBytes(
             {{.name = "vxd_den1.qz2", .directory = "day/", .bytes = sample("vxd_den1.qz2")},
              {.name = "day\\vxd_den2.qz2", .bytes = sample("vxd_den2.qz2"), .level = 0},
              {.name = "vxd_uma.qz2", .bytes = uma, .level = 3},
              {.name = "\x95\x5C", .bytes = "t", .level = 0}}),
         ImportOutcome::Loaded,
         {"展開しませんでした。\r\n表"},
         Accepted},
    };
    const std::string iniBytes = "[Option]\r\nServiceHost=service.example\r\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Import im;
        for (const char* name : {"vxd_den1.qz2", "vxd_den2.qz2", "vxd_uma.qz2", "vxd_ods.qz2"})
            test::writeFileBytes(im.home / name, "old " + std::string(name));
        test::writeFileBytes(im.home / "MrZV.ini", iniBytes);
        test::writeFileBytes(im.home / "kakin.log", "bought\r\n");
        fs::create_directories(im.home / "Gap");
        test::writeFileBytes(im.home / "Gap" / "050709.gap", "");
        const fs::path archive = im.put("hb050709.lzh", c.archive);
        const auto before = treeOf(im.root.path());

        const ImportResult result = im.run(archive);

        EXPECT_EQ(result.outcome, c.outcome);
        std::string shown;
        for (const std::string& m : im.messages)
            shown += fromCp932(m) + "\n";
        for (const std::string& text : c.texts)
            EXPECT_NE(shown.find(text), std::string::npos) << text << "\n" << shown;
        if (c.expect == Refused) {
            EXPECT_EQ(treeOf(im.root.path()), before);
            continue;
        }
        auto after = treeOf(im.home);
        EXPECT_EQ(after["MrZV.ini"], iniBytes);
        EXPECT_EQ(after["kakin.log"], "bought\r\n");
        for (const char* name : {"vxd_den1.qz2", "vxd_den2.qz2", "vxd_uma.qz2"})
            EXPECT_EQ(after[name], sample(name)) << name;
        EXPECT_EQ(after.size(), 8u); // the four day files, the two program files, Gap/ and its file
        EXPECT_TRUE(im.batches.empty());
    }

    // A day file that cannot be replaced (a folder under its name): the files stay where they
    // were, and the message says which and what to check.
    {
        Import im;
        fs::create_directories(im.home / "vxd_den2.qz2");
        test::writeFileBytes(im.home / "vxd_den2.qz2" / "kept", "k");
        test::writeFileBytes(im.home / "vxd_den1.qz2", "old");
        const fs::path archive = im.put("hb050709.lzh", whole);
        const auto before = treeOf(im.root.path());
        EXPECT_EQ(im.run(archive).outcome, ImportOutcome::ExtractionFailed);
        ASSERT_EQ(im.messages.size(), 1u);
        EXPECT_EQ(
            fromCp932(im.messages[0]),
            "データのファイルを読み書きできなかったため、読み込みを中止しました。\r\n"
            "vxd_den2.qz2: このファイルは上書きできません\r\n\r\n"
            "今までのデータはそのまま残っています。フォルダへの書き込みの権限と、ディスクの空き"
            "容量をお確かめください。");
        EXPECT_EQ(treeOf(im.root.path()), before);
    }

    // An archive beyond the size limit says so, with the limit.
    Import im;
    test::writeFileBytes(im.home / "vxd_den1.qz2", "old");
    const fs::path big = im.put("hb050709.lzh", whole);
    fs::resize_file(big, kMaxArchiveBytes + 1);
    const auto before = treeOf(im.home);
    EXPECT_EQ(im.run(big).outcome, ImportOutcome::ExtractionFailed);
    ASSERT_EQ(im.messages.size(), 1u);
    EXPECT_NE(
        fromCp932(im.messages[0]).find("・書庫ファイルが大きすぎます: hb050709.lzh (上限 64MB)"),
        std::string::npos)
        << fromCp932(im.messages[0]);
    EXPECT_EQ(treeOf(im.home), before);
}

// Files that cannot be written whole (here: a file size limit, as a full disk would stop them)
// leave the old day byte for byte, and no staging folder behind.
TEST(ImportArchive, AWriteThatFailsKeepsTheOldDay) {
    Import im;
    for (const char* name : {"vxd_den1.qz2", "vxd_den2.qz2", "vxd_uma.qz2"})
        test::writeFileBytes(im.home / name, "old " + std::string(name));
    const fs::path archive = im.put("hb050709.lzh", LhaArchiveBytes(sampleDay()));
    const auto before = treeOf(im.root.path());

    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN); // a failed write, not a signal
    rlimit limited = saved;
    limited.rlim_cur = 64 * 1024; // above the header file, below the entries file
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const ImportResult result = im.run(archive);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_EQ(result.outcome, ImportOutcome::ExtractionFailed);
    ASSERT_EQ(im.messages.size(), 1u);
    EXPECT_NE(fromCp932(im.messages[0]).find("・vxd_den2.qz2: ファイルを書き込めません"),
              std::string::npos)
        << fromCp932(im.messages[0]);
    EXPECT_EQ(treeOf(im.root.path()), before);
}

// The move into the program folder: the old files go aside first and come back when any later
// move fails, so the folder is byte-identical to before whichever move fails.
// A program killed while its import's message box was open leaves its staging folder: the next
// start (and the next import) removes it, but never one a running import holds, one made a
// moment ago, or one holding the day files that were moved aside.
TEST(ImportArchive, StagingFoldersLeftBehindAreRemovedAtTheNextStart) {
    test::TempDir home;
    struct Case {
        const char* name;
        bool held, aside, recent, removed;
    };
    const Case cases[] = {
        {".zv-import-left", false, false, false, true},
        {".zv-import-held", true, false, false, false},
        {".zv-import-aside", false, true, false, false},
        {".zv-import-new", false, false, true, false},
    };
    std::vector<int> locks;
    for (const auto& c : cases) {
        const fs::path dir = home.path() / c.name;
        fs::create_directories(dir / ".aside");
        test::writeFileBytes(dir / "vxd_den1.qz2", "staged");
        if (c.aside)
            test::writeFileBytes(dir / ".aside" / "vxd_den1.qz2", "the old day");
        if (!c.recent)
            fs::last_write_time(dir, fs::file_time_type::clock::now() - std::chrono::hours(1));
        if (c.held) {
            locks.push_back(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
            ASSERT_EQ(::flock(locks.back(), LOCK_EX), 0);
        }
    }
    test::writeFileBytes(home.path() / ".zv-import-file", "not a folder");

    EXPECT_EQ(RemoveStaleStagingFolders(home.str()), std::vector<std::string>{".zv-import-left"});
    for (const auto& c : cases)
        EXPECT_EQ(fs::exists(home.path() / c.name), !c.removed) << c.name;
    EXPECT_TRUE(fs::exists(home.path() / ".zv-import-file"));
    for (const int fd : locks)
        ::close(fd);
}

TEST(MoveStagedFiles, AFailedMoveLeavesTheFolderAsItWas) {
    const std::vector<std::string> names = {"vxd_den1.qz2", "vxd_den2.qz2", "vxd_uma.qz2"};
    auto setUp = [&](const fs::path& root) {
        fs::create_directories(root / "home");
        fs::create_directories(root / "stage");
        for (const std::string& name : names) {
            test::writeFileBytes(root / "stage" / name, "new " + name);
            if (name != "vxd_uma.qz2") // one file the folder does not have yet
                test::writeFileBytes(root / "home" / name, "old " + name);
        }
        test::writeFileBytes(root / "home" / "vxd_ods2.qz3", "stale");
    };
    // Moves: two old files aside, the stale file aside, then three new files in.
    for (int failing = 1; failing <= 6; ++failing) {
        SCOPED_TRACE(failing);
        test::TempDir root;
        setUp(root.path());
        const auto before = treeOf(root.path() / "home");
        int calls = 0;
        auto move = [&](const std::string& from, const std::string& to) {
            if (++calls == failing)
                return std::make_error_code(std::errc::no_space_on_device);
            std::error_code ec;
            fs::rename(from, to, ec);
            return ec;
        };
        const auto moved = MoveStagedFiles((root.path() / "stage").string(), names,
                                           {"vxd_ods2.qz3"}, (root.path() / "home").string(), move);
        ASSERT_FALSE(moved.has_value());
        EXPECT_NE(fromCp932(moved.error().message).find("ファイルを置き換えられません: "),
                  std::string::npos);
        EXPECT_EQ(treeOf(root.path() / "home"), before);
    }
    // Without a failure the new files are in place and the stale one is gone.
    test::TempDir root;
    setUp(root.path());
    ASSERT_TRUE(MoveStagedFiles((root.path() / "stage").string(), names, {"vxd_ods2.qz3"},
                                (root.path() / "home").string())
                    .has_value());
    EXPECT_EQ(filesIn(root.path() / "home"),
              (std::map<std::string, std::string>{{"vxd_den1.qz2", "new vxd_den1.qz2"},
                                                  {"vxd_den2.qz2", "new vxd_den2.qz2"},
                                                  {"vxd_uma.qz2", "new vxd_uma.qz2"}}));
    // A folder under a data set file's name is refused before anything moves.
    fs::create_directories(root.path() / "stage");
    test::writeFileBytes(root.path() / "stage" / "vxd_ods.qz2", "odds");
    fs::create_directories(root.path() / "home" / "vxd_ods.qz2");
    const auto before = treeOf(root.path() / "home");
    EXPECT_FALSE(MoveStagedFiles((root.path() / "stage").string(), {"vxd_ods.qz2"}, {},
                                 (root.path() / "home").string())
                     .has_value());
    EXPECT_EQ(treeOf(root.path() / "home"), before);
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
