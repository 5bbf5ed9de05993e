// Reading LHA archives and extracting them into a folder: real archives made by jlha, and
// hostile ones made by our own writer.
#include "archive/ArchiveExtraction.h"
#include "archive/LhaArchive.h"
#include "archive/LhaWriter.h"
#include "archive/MemberNames.h"
#include "dataset/Cp932.h"
#include "support/TestSupport.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>

namespace zv {
namespace {

namespace fs = std::filesystem;
using test::LhaArchiveBytes;
using test::LhaEntry;

// Fixture archives are decoded and their members compared byte for byte with the files under
// kSamples.
const fs::path kArchives = fs::path(ZV_FIXTURES_DIR) / "archive";
const fs::path kSamples = ZV_SAMPLES_DIR;

// Every file below `root` with its content, skipping `except`.
std::map<std::string, std::string> tree(const fs::path& root, const fs::path& except = {}) {
    // Keys are paths relative to root, and directories map to "<dir>", so an added empty folder
    // also changes the map.
    std::map<std::string, std::string> files;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
         ++it) {
        // The excluded path is neither listed nor entered, so the rest of the tree can be compared
        // while that folder changes.
        if (!except.empty() && it->path() == except) {
            it.disable_recursion_pending();
            continue;
        }
        files[fs::relative(it->path(), root).string()] =
            it->is_regular_file() ? test::readFileBytes(it->path()) : "<dir>";
    }
    return files;
}

// Each fixture must decode without errors into the listed members, in order, with the sample
// files' bytes. ListArchive must agree on the count and the last name, and progress must run from
// 0 to 100.
TEST(LhaArchive, DecodesTheCompressedAndTheStoredArchivesOfTheSampleDay) {
    struct Case {
        const char* archive;
        std::vector<std::string> members;
    } cases[] = {
        {"hb050709.lzh", {"vxd_den1.qz2", "vxd_den2.qz2", "vxd_uma.qz2"}}, // -lh5-
        {"j050709.lzh", {"vxd_ods.qz2"}},                                  // -lh0-
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.archive);
        const std::string bytes = test::readFileBytes(kArchives / c.archive);
        std::vector<int> progress;
        const DecodedArchive decoded =
            DecodeArchive(bytes, [&](int percent) { progress.push_back(percent); });
        EXPECT_TRUE(decoded.errors.empty());
        ASSERT_EQ(decoded.members.size(), c.members.size());
        for (size_t i = 0; i < c.members.size(); ++i) {
            EXPECT_EQ(decoded.members[i].fileName, c.members[i]);
            EXPECT_EQ(decoded.members[i].bytes, test::readFileBytes(kSamples / c.members[i]));
        }
        const auto listed = ListArchive(bytes);
        ASSERT_EQ(listed.size(), c.members.size());
        EXPECT_EQ(listed.back().fileName, c.members.back());
        ASSERT_FALSE(progress.empty());
        EXPECT_EQ(progress.front(), 0);
        EXPECT_EQ(progress.back(), 100);
        // is_sorted allows the same percentage to repeat but not to fall.
        EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    }
}

TEST(LhaArchive, OurWriterMakesArchivesThatDecodeAtBothHeaderLevels) {
    // Both header levels are written; the second member has no bytes, so a zero-length member must
    // also survive the round trip.
    for (int level : {0, 2}) {
        SCOPED_TRACE(level);
        const std::string bytes =
            LhaArchiveBytes({{.name = "a.txt", .bytes = "alpha", .level = level},
                             {.name = "b.txt", .bytes = "", .level = level}});
        const DecodedArchive decoded = DecodeArchive(bytes);
        EXPECT_TRUE(decoded.errors.empty());
        ASSERT_EQ(decoded.members.size(), 2u);
        EXPECT_EQ(decoded.members[0].bytes, "alpha");
        EXPECT_EQ(decoded.members[1].fileName, "b.txt");
    }
}

// Damage that liblhasa reads without complaint, or as a clean end of the archive.
TEST(LhaArchive, ReportsDamageThatTheLibraryPassesOver) {
    const LhaEntry good{.name = "vxd_ods.qz2", .bytes = std::string(300, 'x')};
    // The first entry encoded alone, so member.size() is the offset in whole where the second
    // header starts.
    const std::string member = test::LhaMember(good);
    const std::string whole = LhaArchiveBytes({good, {.name = "b.txt", .bytes = "beta"}});
    const std::string lh5 = test::readFileBytes(kArchives / "hb050709.lzh");
    std::string flipped = lh5;
    // One byte inside the compressed data is changed; a CRC error is expected rather than a
    // damaged archive.
    flipped[5000] = static_cast<char>(flipped[5000] ^ 0x55);
    std::string hugeHeaderSize = whole; // level 2: total header size 0xFFFF, beyond the archive
    hugeHeaderSize[member.size()] = '\xFF';
    hugeHeaderSize[member.size() + 1] = '\xFF';
    std::string tinyHeaderSize =
        LhaArchiveBytes({{.name = "x", .bytes = "data", .level = 0}}); // level 0: below the minimum
    tinyHeaderSize[0] = 5;
    std::string badLevel2Header = whole;
    badLevel2Header[member.size() + 30] ^= 0x01; // inside the second member's header

    struct Case {
        const char* name;
        std::string bytes;
        int error;
    } cases[] = {
        {"wrong CRC", LhaArchiveBytes({{.name = "x", .bytes = "data", .crc = 0x1234}}),
         kArchiveCrcError},
        {"flipped byte in -lh5- data", flipped, kArchiveCrcError},
        {"cut inside stored data", whole.substr(0, 100), kArchiveTruncated},
        {"cut inside -lh5- data", lh5.substr(0, 80000), kArchiveTruncated},
        {"cut inside the second header", whole.substr(0, member.size() + 10), kArchiveDamaged},
        {"cut at a member boundary (no end mark)", whole.substr(0, member.size()), kArchiveDamaged},
        {"second header fails its CRC", badLevel2Header, kArchiveDamaged},
        {"header size beyond the archive", hugeHeaderSize, kArchiveDamaged},
        {"header size below the minimum", tinyHeaderSize, kArchiveDamaged},
        {"bytes after the end mark", whole + "trailing", kArchiveDamaged},
        {"length beyond the member limit",
         LhaArchiveBytes({{.name = "x", .bytes = "data", .length = kMaxMemberBytes + 1}}),
         kArchiveTooLarge},
        {"unknown method", LhaArchiveBytes({{.name = "x", .bytes = "data", .method = "-lh9-"}}),
         kArchiveUnsupported},
    };
    // Only the first error's number is compared, and its message is printed, converted from CP932,
    // when the number differs.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DecodedArchive decoded = DecodeArchive(c.bytes);
        ASSERT_FALSE(decoded.errors.empty());
        EXPECT_EQ(decoded.errors.front().number, c.error)
            << fromCp932(decoded.errors.front().message);
    }
    // Padding some archivers add after the end mark is not damage.
    EXPECT_TRUE(DecodeArchive(whole + std::string(3, '\x1A')).errors.empty());
}

// A null expected value means refused; value_or prints "<refused>" when a name that should pass is
// refused.
TEST(MemberNames, PlainNamesPassHarmlessFoldersAreDroppedHostileNamesAreRefused) {
    struct Case {
        const char* directory;
        const char* fileName;
        const char* expected; // nullptr: refused
    } cases[] = {
        {"", "vxd_den1.qz2", "vxd_den1.qz2"},
        {"data/day/", "vxd_den1.qz2", "vxd_den1.qz2"},
        {"", "\x83\x5C\x83\x74\x83\x67.txt",
         "\x83\x5C\x83\x74\x83\x67.txt"}, // ソフト: 0x5C trail byte
        {"/tmp/x/", "a.txt", nullptr},
        {"../", "a.txt", nullptr},
        {"a/../../", "a.txt", nullptr},
        {"C:/", "a.txt", nullptr},
        {"", "C:a.txt", nullptr},
        {"", "..", nullptr},
        {"", "a\\b.txt", nullptr},
        {"", "a\nb", nullptr},
        {"", "", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.directory) + c.fileName);
        // A harmless directory part is dropped, so "data/day/" yields the bare file name.
        const auto name = SafeMemberFileName(c.directory, c.fileName);
        if (c.expected)
            EXPECT_EQ(name.value_or("<refused>"), c.expected);
        else
            EXPECT_FALSE(name.has_value());
    }
    // File-name comparison ignores ASCII case, but the two-byte pair that follows must stay
    // distinct.
    EXPECT_TRUE(SameFileName("VXD_DEN1.QZ2", "vxd_den1.qz2"));
    EXPECT_FALSE(SameFileName("\x83\x41", "\x83\x61")); // ア is not ャ
}

// Hostile archives extracted into home/ beside an existing folder outside/: nothing may be
// written outside home/, and an archive that is not whole changes nothing at all.
TEST(ExtractArchives, HostileArchivesWriteNothingOutsideTheFolder) {
    test::TempDir root;
    const fs::path home = root.path() / "home";
    const fs::path outside = root.path() / "outside";
    fs::create_directories(home);
    fs::create_directories(outside);
    // A path that points into outside/, to check that absolute names are refused.
    const std::string abs = outside.string() + "/";

    struct Case {
        const char* name;
        std::vector<LhaEntry> entries;
        std::vector<std::string> written; // files in home afterwards; empty: refused
    } cases[] = {
        // liblhasa cleans these into "evil.txt" and ".._evil.txt": judged as stored, refused.
        {"level-0 name with ..", {{.name = "..\\..\\evil.txt", .bytes = "e", .level = 0}}, {}},
        {"level-2 directory with ..",
         {{.name = "evil.txt", .directory = "../../", .bytes = "e"}},
         {}},
        {"level-2 file name with a slash", {{.name = "../evil.txt", .bytes = "e"}}, {}},
        {"harmless folder",
         {{.name = "vxd_ods.qz2", .directory = "day/", .bytes = "o"}},
         {"vxd_ods.qz2"}},
        {"level-0 absolute path", {{.name = abs + "abs.txt", .bytes = "a", .level = 0}}, {}},
        {"level-2 absolute directory", {{.name = "abs.txt", .directory = abs, .bytes = "a"}}, {}},
        {"drive letter", {{.name = "C:\\abs.txt", .bytes = "a", .level = 0}}, {}},
        {"control byte", {{.name = "a\x01.txt", .bytes = "a"}}, {}},
        {"a hostile member among good ones",
         {{.name = "vxd_ods.qz2", .bytes = "o"},
          {.name = "abs.txt", .directory = abs, .bytes = "a"}},
         {}},
    };
    // Each case starts from a fresh home/ holding a file from a previous extraction, so any
    // overwrite or deletion shows.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(home);
        fs::create_directories(home);
        test::writeFileBytes(home / "vxd_den1.qz2", "previous day");
        const fs::path archive = root.path() / "in.lzh";
        test::writeFileBytes(archive, LhaArchiveBytes(c.entries));
        // Taken with home/ excluded, so the snapshot covers outside/ and the archive itself.
        const auto before = tree(root.path(), home);

        const auto errors = ExtractArchives({archive.string()}, home.string()).errors;

        // Nothing beside home/ may change, whether the archive is refused or accepted.
        EXPECT_EQ(tree(root.path(), home), before);
        EXPECT_TRUE(fs::is_empty(outside));
        std::vector<std::string> files;
        for (const auto& e : fs::directory_iterator(home))
            files.push_back(e.path().filename().string());
        std::sort(files.begin(), files.end());
        std::vector<std::string> expected = c.written;
        expected.push_back("vxd_den1.qz2");
        std::sort(expected.begin(), expected.end());
        // An empty written list means the whole archive is refused, even when good members come
        // before the bad one: the error must be kArchiveUnsafeName and home/ must keep only its
        // previous file.
        if (c.written.empty()) {
            ASSERT_FALSE(errors.empty());
            EXPECT_EQ(errors.front().number, kArchiveUnsafeName);
            EXPECT_EQ(files, std::vector<std::string>{"vxd_den1.qz2"});
        } else {
            EXPECT_TRUE(errors.empty()) << fromCp932(errors.front().message);
            EXPECT_EQ(files, expected);
        }
        // The previous file keeps its bytes in every case, since no archive here contains that
        // name.
        EXPECT_EQ(test::readFileBytes(home / "vxd_den1.qz2"), "previous day");
    }
}

// The first archive is whole; the second has a CRC error in its last member. Exactly one error is
// expected, and home/ must stay exactly as it was, so not even the good archive's member is
// written.
TEST(ExtractArchives, ADamagedArchiveLeavesTheFolderAsItWas) {
    test::TempDir root;
    const fs::path home = root.path() / "home";
    fs::create_directories(home);
    test::writeFileBytes(home / "vxd_uma.qz2", "previous horses");
    const std::string good = LhaArchiveBytes({{.name = "vxd_den1.qz2", .bytes = "headers"}});
    const std::string bad = LhaArchiveBytes({{.name = "vxd_den2.qz2", .bytes = "entries"},
                                             {.name = "vxd_uma.qz2", .bytes = "x", .crc = 1}});
    test::writeFileBytes(root.path() / "good.lzh", good);
    test::writeFileBytes(root.path() / "bad.lzh", bad);
    const auto before = tree(home);

    const auto errors =
        ExtractArchives({(root.path() / "good.lzh").string(), (root.path() / "bad.lzh").string()},
                        home.string())
            .errors;

    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].number, kArchiveCrcError);
    // The message is the member's name followed by CP932 text, not the archive path.
    EXPECT_EQ(errors[0].message, "vxd_uma.qz2" + toCp932(": CRCエラー"));
    EXPECT_EQ(tree(home), before);
}

// Members that are not data set files are left out and reported. A data set name repeated in a
// later archive, in a different case, replaces the earlier bytes. Existing files that are not data
// set files keep their content.
TEST(ExtractArchives, OnlyDataSetFilesAreWrittenCaseInsensitivelyAndLaterMembersWin) {
    test::TempDir root;
    const fs::path home = root.path() / "home";
    fs::create_directories(home);
    test::writeFileBytes(home / "ReadMe.txt", "old");
    test::writeFileBytes(home / "tool", "#!");
    // The exec bit travels with the file through the rename below, so a data set file name ends up
    // holding a program.
    fs::permissions(home / "tool", fs::perms::owner_exec, fs::perm_options::add);
    test::writeFileBytes(root.path() / "a.lzh",
                         LhaArchiveBytes({{.name = "VXD_DEN1.QZ2", .bytes = "first"},
                                          {.name = "README.TXT", .bytes = "new"}}));
    test::writeFileBytes(root.path() / "b.lzh",
                         LhaArchiveBytes({{.name = "vxd_den1.qz2", .bytes = "second"},
                                          {.name = "tool", .bytes = "x"}}));

    const ExtractionOutcome outcome = ExtractArchives(
        {(root.path() / "a.lzh").string(), (root.path() / "b.lzh").string()}, home.string());

    EXPECT_TRUE(outcome.errors.empty());
    // leftOut keeps the order in which the members were met across the archives.
    EXPECT_EQ(outcome.leftOut, (std::vector<std::string>{"README.TXT", "tool"}));
    // The data set file ends up under the lowercase name with the second archive's bytes.
    EXPECT_EQ(tree(home), (std::map<std::string, std::string>{
                              {"ReadMe.txt", "old"}, {"tool", "#!"}, {"vxd_den1.qz2", "second"}}));
    EXPECT_EQ(fromCp932(LeftOutMembersNotice(outcome.leftOut)),
              "次のファイルはVXDデータではないため、展開しませんでした。\r\nREADME.TXT\r\ntool");

    // A program under a data set file's name is never replaced.
    fs::rename(home / "tool", home / "vxd_den2.qz2");
    test::writeFileBytes(root.path() / "c.lzh",
                         LhaArchiveBytes({{.name = "vxd_den2.qz2", .bytes = "x"}}));
    const auto refused = ExtractArchives({(root.path() / "c.lzh").string()}, home.string()).errors;
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0].number, kArchiveCannotWrite);
    EXPECT_EQ(test::readFileBytes(home / "vxd_den2.qz2"), "#!");
}

// Names as the headers of every level store them, before liblhasa cleans them.
TEST(MemberNames, StoredNamesAreReadFromTheRawHeaderAtEveryLevel) {
    // ListArchive must report the directory and file name exactly as stored, split at the last
    // separator of each level's format.
    struct Case {
        LhaEntry entry;
        const char* directory;
        const char* fileName;
    } cases[] = {
        {{.name = "..\\x", .level = 0}, "../", "x"},
        {{.name = "/etc/x", .level = 0}, "/etc/", "x"},
        {{.name = "C:\\x", .level = 0}, "C:/", "x"},
        {{.name = "day\\\x95\x5C", .level = 0}, "day/", "\x95\x5C"}, // 表: 0x5C trail byte
        {{.name = "../x", .directory = "sub/", .level = 1}, "sub/../", "x"},
        {{.name = "../x", .level = 2}, "", "../x"},
        {{.name = "x", .directory = "/etc/", .level = 2}, "/etc/", "x"},
        {{.name = "..\\x", .level = 3}, "", "..\\x"},
        {{.name = "x", .directory = "../", .level = 3}, "../", "x"},
    };
    for (const Case& c : cases) {
        // The trace names both the stored name and the level, since some names repeat across
        // cases.
        SCOPED_TRACE(c.entry.name + " level " + std::to_string(c.entry.level));
        const std::string bytes = LhaArchiveBytes({c.entry});
        // liblhasa reads every level that the writer makes.
        const auto listed = ListArchive(bytes);
        ASSERT_EQ(listed.size(), 1u);
        EXPECT_EQ(listed[0].directory, c.directory);
        EXPECT_EQ(listed[0].fileName, c.fileName);
    }
}

} // namespace
} // namespace zv
