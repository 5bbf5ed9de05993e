/*
 * Tests the code-to-text lookup tables, which take and give CP932 bytes. A shared case table,
 * written in UTF-8 and converted with toCp932 before comparing, covers each lookup's known codes,
 * gaps and defaults. Further tests pin exact bytes for half-width kana and full-width characters.
 * Others sweep every two-digit venue code and three-digit breeding-region code for their byte
 * widths and check the class-with-grade text. The last compares the combined track lookup TrackOf
 * with TrackText and SurfaceNumber over every one-byte surface code.
 */
#include "dataset/CodeTables.h"

#include "dataset/Cp932.h"
#include "dataset/TextHelpers.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zv {
namespace {

// Some lookups give a kept text by reference, others a text of their own.
using Lookup = std::function<std::string(std::string_view)>;

// Codes and expected texts are written in UTF-8 and used as CP932 bytes, as the lookups take them.
struct Case {
    // Shown by SCOPED_TRACE so a failing case can be told apart from the rest of the table.
    const char* name;
    // Lookups that return a kept text by reference and those that build a new string fit one
    // table, since the function object returns a std::string either way.
    Lookup lookup;
    // Written in UTF-8 like expected; both go through toCp932 before the lookup and the
    // comparison.
    std::string_view code;
    const char* expected;
};

// Codes are matched exactly, as written. A one-byte, padded or empty code is never trimmed or
// zero-padded and falls to the lookup's default instead: venue "5", "04 " and "" all give "----",
// and position "5" gives two blanks. Position codes 01 to 18 give circled digits, and 41 to 58
// give the same digits wrapped in a grey FONT tag, so 45 is a grey ⑤.
const Case kCases[] = {
    // Venue: four bytes as a rule, two six-byte training centres, blanks for 48 and 49.
    {"venue 00", VenueName, "00", "京都"},
    {"venue 48 four blanks", VenueName, "48", "    "},
    {"venue 49 four blanks", VenueName, "49", "    "},
    {"venue 51", VenueName, "51", "美浦南"},
    {"venue 52", VenueName, "52", "美浦北"},
    {"venue 65 trailing blank", VenueName, "65", "UAE "},
    {"venue 72 two kana two blanks", VenueName, "72", "ﾁﾘ  "},
    {"venue 77 half-width", VenueName, "77", "ｽﾍﾟｲ"},
    {"venue 80 three kana a blank", VenueName, "80", "ﾏｶｵ "},
    {"venue 99", VenueName, "99", "北海"},
    {"venue 81 unknown", VenueName, "81", "----"},
    {"venue one-byte 5", VenueName, "5", "----"},
    {"venue not trimmed", VenueName, "04 ", "----"},
    {"venue empty", VenueName, "", "----"},
    // Reverse venue lookup for the ten central venues only.
    {"file code 京都", VenueFileCode, "京都", "00"},
    {"file code 函館", VenueFileCode, "函館", "09"},
    {"file code local venue", VenueFileCode, "大井", ""},
    {"file code not trimmed", VenueFileCode, "京都 ", ""},
    {"weekday 01", WeekdayText, "01", "(土)"},
    {"weekday 07", WeekdayText, "07", "(金)"},
    {"weekday 08 holiday", WeekdayText, "08", "(祝)"},
    {"weekday one byte", WeekdayText, "1", "(祝)"},
    {"age class 0", AgeClassText, "0", "サラ障害"},
    {"age class A", AgeClassText, "A", "アラブ4歳以上"},
    {"age class C", AgeClassText, "C", "アラブ4歳"},
    {"age class lower case", AgeClassText, "a", ""},
    {"age class D", AgeClassText, "D", ""},
    {"class 00001", ClassText, "00001", "新馬"},
    {"class 00004", ClassText, "00004", "オープン"},
    {"class 00500", ClassText, "00500", "50万"},
    {"class 05000", ClassText, "05000", "500万"},
    {"class 10000", ClassText, "10000", "1000万"},
    {"class 00000 not named here", ClassText, "00000", "0万"},
    {"grade 0", GradeText, "0", "G1 "},
    {"grade 3", GradeText, "3", "JG1 "},
    {"grade 5", GradeText, "5", "JG3 "},
    {"grade 6", GradeText, "6", ""},
    {"weight rule 02", WeightRuleText, "02", "ハンデ"},
    {"weight rule 90", WeightRuleText, "90", "規定"},
    {"weight rule 04", WeightRuleText, "04", ""},
    {"handicap 02", HandicapMark, "02", "H"},
    {"handicap 00", HandicapMark, "00", ""},
    {"handicap one byte", HandicapMark, "2", ""},
    {"condition 03 leading blank", ConditionText, "03", " 牝"},
    {"condition 34 full-width", ConditionText, "34", " ＪＲＡ認定"},
    {"condition 40", ConditionText, "40", " (国際)牡・牝"},
    {"condition 99 no blank", ConditionText, "99", ""},
    {"condition one byte", ConditionText, "3", ""},
    {"designation 01", DesignationText, "01", " (指定)"},
    {"designation 02 blanks both ends", DesignationText, "02", " (特指) "},
    {"designation 04", DesignationText, "04", " (指)"},
    {"designation 05", DesignationText, "05", ""},
    {"direction 2", DirectionText, "2", "直"},
    {"direction 3", DirectionText, "3", ""},
    {"course 3 half-width", CourseText, "3", "ﾀｽ"},
    {"course 6", CourseText, "6", "内外"},
    {"course 7", CourseText, "7", ""},
    {"course letter 4", CourseLetterText, "4", "A1"},
    {"course letter 6", CourseLetterText, "6", "E"},
    {"course letter 7", CourseLetterText, "7", ""},
    {"going 3", GoingText, "3", "不"},
    {"going 4", GoingText, "4", ""},
    {"pace 1", PaceText, "1", "M"},
    {"pace 3", PaceText, "3", ""},
    {"sex 2", SexText, "2", "セン"},
    {"sex 3", SexText, "3", ""},
    {"coat 01", CoatColourText, "01", "栗毛"},
    {"coat 13", CoatColourText, "13", "粕"},
    {"coat 35", CoatColourText, "35", "黒鹿毛"},
    {"coat 14 default", CoatColourText, "14", "鹿毛"},
    {"coat empty default", CoatColourText, "", "鹿毛"},
    {"entry mark 00", EntryMarkText, "00", ""},
    {"entry mark 13 gap", EntryMarkText, "13", ""},
    {"entry mark 19", EntryMarkText, "19", "(招)(父)(市)"},
    {"entry mark 27", EntryMarkText, "27", "(父)[外]"},
    {"entry mark 28", EntryMarkText, "28", ""},
    {"centre 50", TrainerCentreText, "50", " (栗)"},
    {"centre 52", TrainerCentreText, "52", " (北)"},
    {"centre 53", TrainerCentreText, "53", ""},
    {"region 000", BreedingRegionText, "000", "北檜山"},
    {"region 055 padded", BreedingRegionText, "055", "森    "},
    {"region 099 padded", BreedingRegionText, "099", "チリ  "},
    {"region 228 six blanks", BreedingRegionText, "228", "      "},
    {"region 255", BreedingRegionText, "255", "ロシア"},
    {"region 113 gap", BreedingRegionText, "113", ""},
    {"region 256", BreedingRegionText, "256", ""},
    {"region two bytes", BreedingRegionText, "55", ""},
    // Corner positions: incidents first, then plain and greyed (40 added) positions.
    {"position 31", PositionMark, "31", "落"},
    {"position 32", PositionMark, "32", "失"},
    {"position 33", PositionMark, "33", "止"},
    {"position 34", PositionMark, "34", "消"},
    {"position 35", PositionMark, "35", "除"},
    {"position 00", PositionMark, "00", "  "},
    {"position blank", PositionMark, " ", "  "},
    {"position empty", PositionMark, "", "  "},
    {"position 01", PositionMark, "01", "①"},
    {"position 05", PositionMark, "05", "⑤"},
    {"position 18", PositionMark, "18", "⑱"},
    {"position 19", PositionMark, "19", "  "},
    {"position one-byte 5", PositionMark, "5", "  "},
    {"position 36", PositionMark, "36", "  "},
    {"position 40", PositionMark, "40", "　"},
    {"position 41", PositionMark, "41", "<FONT COLOR=\"#999999\">①</FONT>"},
    {"position 45", PositionMark, "45", "<FONT COLOR=\"#999999\">⑤</FONT>"},
    {"position 58", PositionMark, "58", "<FONT COLOR=\"#999999\">⑱</FONT>"},
    {"position 59", PositionMark, "59", "  "},
    {"position 99", PositionMark, "99", "  "},
    {"position ab", PositionMark, "ab", "  "},
    {"straight 0", StraightText, "0", "最内"},
    {"straight 1", StraightText, "1", "内　 "},
    {"straight 2", StraightText, "2", "中　 "},
    {"straight 3", StraightText, "3", "外　"},
    {"straight 4", StraightText, "4", "大外"},
    {"straight 5", StraightText, "5", "　　"},
    {"straight blank", StraightText, " ", "　　"},
};

// Comparison is on CP932 bytes, since both the code and the expected text are converted first.
TEST(CodeTables, LookupsGiveTheirTextsAndDefaults) {
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.lookup(toCp932(c.code)), toCp932(c.expected));
    }
}

// The expected bytes are written out so this check does not rest on toCp932. Half-width kana take
// one byte each and full-width characters take two: venue 72 is two kana bytes plus two blanks,
// four bytes in all.
TEST(CodeTables, TextsAreTheExactCp932Bytes) {
    struct ByteCase {
        const char* name;
        std::string actual;
        std::string_view expected;
    } const cases[] = {
        {"venue 72", VenueName("72"), "\xC1\xD8  "},
        {"venue 75", VenueName("75"), "\xBC\xDD\xB6\xDE"},
        {"course 3", CourseText("3"), "\xC0\xBD"},
        {"grey 5", PositionMark("45"), "<FONT COLOR=\"#999999\">\x87\x44</FONT>"},
        {"full-width space", PositionMark("40"), "\x81\x40"},
        {"straight 1", StraightText("1"), "\x93\xE0\x81\x40 "},
        {"straight default", StraightText("9"), "\x81\x40\x81\x40"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.actual, c.expected);
    }
}

// Sweeps codes 00 to 99. Codes 51 and 52 give six bytes; codes up to 80, and 90, 91 and 99, give
// four; every other code gives the "----" default. No name may contain a '?'.
TEST(CodeTables, VenueNamesHaveTheirWidths) {
    for (int n = 0; n <= 99; ++n) {
        const std::string code = TwoDigits(n);
        SCOPED_TRACE(code);
        const std::string name = VenueName(code);
        EXPECT_EQ(name.find('?'), std::string::npos);
        if (n == 51 || n == 52)
            EXPECT_EQ(name.size(), 6u);
        else if (n <= 80 || n == 90 || n == 91 || n == 99)
            EXPECT_EQ(name.size(), 4u) << fromCp932(name);
        else
            EXPECT_EQ(name, "----");
    }
    // The ten central venues round-trip: VenueFileCode of a venue's name gives back its two-digit
    // code.
    for (int n = 0; n <= 9; ++n) {
        const std::string code = TwoDigits(n);
        SCOPED_TRACE(code);
        EXPECT_EQ(VenueFileCode(VenueName(code)), code);
    }
}

// Known regions are 000–112 and 200–255, 113 + 56 = 169 codes, each six bytes wide. Every other
// code up to 999 gives an empty text.
TEST(CodeTables, BreedingRegionsAreSixBytesWide) {
    int known = 0;
    for (int n = 0; n <= 999; ++n) {
        const std::string code = ZeroPad(std::to_string(n), 3);
        SCOPED_TRACE(code);
        const std::string region = BreedingRegionText(code);
        if (n <= 112 || (n >= 200 && n <= 255)) {
            ++known;
            EXPECT_EQ(region.size(), 6u) << fromCp932(region);
            EXPECT_EQ(region.find('?'), std::string::npos);
        } else {
            EXPECT_EQ(region, "");
        }
    }
    EXPECT_EQ(known, 169);
}

// Only open class 00004 uses its grade. Grades 0 to 2 give G1 to G3, and 3 to 5 give J.G1 to J.G3.
// Grade 7 or an empty grade falls back to the class text. Other classes ignore the grade: 00500
// with grade 0 gives 50万.
TEST(CodeTables, ClassGradeTextUsesTheGradeOnlyForOpenRaces) {
    struct GradeCase {
        std::string_view classCode;
        std::string_view gradeCode;
        const char* expected;
    } const cases[] = {
        {"00000", "0", "未受"},         {"00004", "0", "G1"},
        {"00004", "2", "G3"},           {"00004", "3", "J.G1"},
        {"00004", "5", "J.G3"},         {"00004", "7", "オープン"},
        {"00004", "", "オープン"},      {"00005", "0", "オープン，牝馬"},
        {"00007", "0", "勝入オープン"}, {"00009", "1", "オーブン，牝馬，アラブ混合"},
        {"00044", "0", "D4"},           {"00094", " ", "能力試験"},
        {"00500", "0", "50万"},         {"10000", "0", "1000万"},
        {"00045", "0", "4万"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.classCode) + "/" + std::string(c.gradeCode));
        EXPECT_EQ(ClassGradeText(c.classCode, c.gradeCode), toCp932(c.expected));
    }
}

// A jump flag of exactly "1" gives 障 whatever the surface. Otherwise surface code "1" gives 芝 and
// "0" gives ダ, with an empty flag treated like "0". A flag of " 1" is not trimmed, so it reads as
// not a jump, while a padded surface code gives no text.
TEST(CodeTables, TrackAndSurfaceNumbers) {
    struct TrackCase {
        std::string_view jumpFlag;
        std::string_view surfaceCode;
        const char* expected;
    } const cases[] = {
        {"1", "1", "障"}, {"1", "0", "障"},  {"0", "1", "芝"}, {"0", "0", "ダ"},
        {"", "0", "ダ"},  {" 1", "1", "芝"}, {"0", "2", ""},   {"0", " 1", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.jumpFlag) + "/" + std::string(c.surfaceCode));
        EXPECT_EQ(TrackText(c.jumpFlag, c.surfaceCode), toCp932(c.expected));
    }

    struct SurfaceCase {
        const char* text;
        int number;
    } const surfaces[] = {{"芝", 1}, {"ダ", 2}, {"障", 3}};
    // For the three surfaces, SurfaceNumber and SurfaceText undo each other, with numbers 1 to 3.
    for (const auto& s : surfaces) {
        SCOPED_TRACE(s.number);
        EXPECT_EQ(SurfaceNumber(toCp932(s.text)), s.number);
        EXPECT_EQ(SurfaceText(s.number), toCp932(s.text));
    }
    // Only the three exact texts have numbers; padded or longer text gives 0, and numbers outside
    // 1 to 3 give an empty text.
    EXPECT_EQ(SurfaceNumber(""), 0);
    EXPECT_EQ(SurfaceNumber(toCp932("芝 ")), 0);
    EXPECT_EQ(SurfaceNumber(toCp932("芝ダ")), 0);
    EXPECT_EQ(SurfaceText(0), "");
    EXPECT_EQ(SurfaceText(4), "");
    EXPECT_EQ(SurfaceText(-1), "");

    // The one lookup of both agrees with the two, for every one-byte code and the longer ones.
    std::vector<std::pair<std::string, std::string>> codes = {
        {"1", "1"}, {"1", ""}, {" 1", "1"}, {"0", ""}, {"0", "  "}, {"0", "10"}, {"", "01"}};
    // Adds all 256 one-byte surface codes under flags "0", "" and "2", 768 pairs on top of the
    // seven longer ones.
    for (int c = 0; c < 256; ++c)
        for (const char* flag : {"0", "", "2"})
            codes.emplace_back(flag, std::string(1, static_cast<char>(c)));
    for (const auto& [flag, code] : codes) {
        SCOPED_TRACE(flag + "/" + code);
        const Track track = TrackOf(flag, code);
        // TrackOf must agree with both separate lookups: the same text as TrackText, and the
        // surface number SurfaceNumber computes from that text.
        EXPECT_EQ(*track.text, TrackText(flag, code));
        EXPECT_EQ(track.surfaceNumber, SurfaceNumber(TrackText(flag, code)));
    }
}

} // namespace
} // namespace zv
