/*
 * Tests how DecodeHeader turns one fixed-width CP932 race header line into decoded fields and
 * composed texts (title lines, race line, short description, menu caption), and checks
 * AbbreviateRaceName on its own. The helper yasudaKinenLine builds one complete line by writing
 * each field at its offset into a blank line. The other tests copy that line and overwrite only
 * the fields under test, so the rest of each expected text stays the same: 3回東京2日目11R and 発走15:40.
 * Inputs and outputs are CP932 bytes, so expected text is converted with toCp932 and results are
 * read back with fromCp932 before comparing.
 */
#include "dataset/RaceHeader.h"

#include "dataset/Cp932.h"
#include "dataset/Records.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace zv {
namespace {

using test::put;

// The 安田記念 header line: grade 0, Jpn 0, designation 01, condition 29, weight rule 03,
// direction 1, course 1, course letter 1.
std::string yasudaKinenLine() {
    // The line starts as blanks at the record's full converted length, so any field not written
    // below reads as spaces.
    std::string h(HeaderRecord::convertedLength, ' ');
    put(h, 1, "04");
    put(h, 3, "0000");
    put(h, 7, "03");
    put(h, 9, "02");
    put(h, 11, "11");
    put(h, 13, "20070603");
    put(h, 21, "02");
    put(h, 25, "0");
    put(h, 26, "057");
    // The race name goes in as CP932 bytes because the decoder reads CP932, not UTF-8.
    put(h, 29, toCp932("安田記念"));
    put(h, 73, "0");
    put(h, 74, "03");
    put(h, 94, "29");
    put(h, 96, "01");
    put(h, 98, "3");
    put(h, 100, "00004");
    put(h, 105, "1");
    put(h, 106, "1");
    put(h, 107, "1");
    put(h, 108, "1");
    put(h, 109, "1600");
    put(h, 331, "0");
    put(h, 332, "15:40");
    put(h, 337, "18");
    put(h, 358, "0");
    return h;
}

// The date text, weekday, venue and meeting texts come out of the digit fields above, so changing
// any put changes several expectations at once.
TEST(RaceHeader, DecodesTheTitleLineExample) {
    const RaceHeader r = DecodeHeader(yasudaKinenLine());
    EXPECT_EQ(fromCp932(r.dateText), "2007/06/03(日)");
    EXPECT_EQ(r.dateDigits, "20070603");
    EXPECT_EQ(fromCp932(r.venueName), "東京");
    EXPECT_EQ(fromCp932(r.meetingText), "3回東京2日目");
    EXPECT_EQ(r.raceNumberText, "11");
    EXPECT_EQ(r.runnerCountText, "18");
    EXPECT_EQ(fromCp932(r.trackText), "芝");
    EXPECT_EQ(fromCp932(r.courseText), "外");
    EXPECT_EQ(r.distanceText, "1600");
    EXPECT_EQ(fromCp932(r.classText), "オープン");
    EXPECT_EQ(r.gradeText, "G1");
    EXPECT_EQ(r.jpnFlag, "0");
    EXPECT_EQ(r.noPredictionFlag, "0");
    EXPECT_EQ(fromCp932(r.titleLine1), "3回東京2日目11R　第57回　安田記念 (G1)  発走15:40");
    EXPECT_EQ(fromCp932(r.titleLine2),
              "2007年6月03日(日) サラ3歳以上オープン (指定) 国際 定量 芝左外B1600m 18頭");
    EXPECT_EQ(fromCp932(r.raceLine), "東京11R サラ3歳以上 オープン 定量 安田記念 G1 ");
    EXPECT_EQ(fromCp932(r.shortDescription), "サラ3歳以上 オープン 定量 安田記念 G1 ");
    EXPECT_EQ(fromCp932(r.classOrNameText), "安田記念(G1)");
    EXPECT_EQ(fromCp932(r.menuCaption), "東京11R サラ3歳以上 オープン 安田記念 G1 ");
}

TEST(RaceHeader, GradeEditionAndNameVariants) {
    struct Case {
        const char* name;
        const char* edition;
        const char* raceName; // UTF-8
        const char* grade;
        const char* jpn;
        const char* classCode;
        const char* expectedGradeText;
        const char* expectedTitle1;
        const char* expectedClassOrName;
    } cases[] = {
        {"no edition, no name", "000", "", " ", "0", "10000", "1000万",
         "3回東京2日目11R  発走15:40", "3歳上1000万下"},
        {"blank edition keeps the name", "   ", "ステイヤーズステークス", " ", "0", "00004",
         "オープン", "3回東京2日目11R　ステイヤーズS  発走15:40", "ステイヤーズS"},
        {"edition without grade: empty parentheses", "005", "ロイヤルカップ", " ", "0", "00004",
         "オープン", "3回東京2日目11R　第5回　ＲC ()  発走15:40", "ＲC"},
        {"Jpn grade", "012", "安田記念", "0", "1", "00004", "Jpn(G1)",
         "3回東京2日目11R　第12回　安田記念 (Jpn(G1))  発走15:40", "安田記念(Jpn(G1))"},
        {"jump grade", "001", "中山大障害", "3", "0", "00004", "オープン",
         "3回東京2日目11R　第1回　中山大障害 ()  発走15:40", "中山大障害(JG1)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts again from the full line so that changes made by an earlier case do not
        // carry over.
        std::string h = yasudaKinenLine();
        put(h, 26, c.edition);
        // Padding the name to 30 bytes blanks out every byte of the default name, which is 8 bytes
        // in CP932; without it a shorter name would keep some of those bytes.
        put(h, 29, test::padRight30(toCp932(c.raceName)));
        put(h, 73, c.grade);
        put(h, 100, c.classCode);
        put(h, 358, c.jpn);
        const RaceHeader r = DecodeHeader(h);
        EXPECT_EQ(fromCp932(r.gradeText), c.expectedGradeText);
        EXPECT_EQ(fromCp932(r.titleLine1), c.expectedTitle1);
        EXPECT_EQ(fromCp932(r.classOrNameText), c.expectedClassOrName);
    }
}

TEST(RaceHeader, JpnSuffixAndTwoYearOldNewcomers) {
    std::string h = yasudaKinenLine();
    // Setting the flag at 358 to 1 makes the grade read Jpn(G1) in the short description as well.
    put(h, 358, "1");
    RaceHeader r = DecodeHeader(h);
    EXPECT_EQ(fromCp932(r.shortDescription), "サラ3歳以上 オープン 定量 安田記念 Jpn(G1) ");

    // With edition, name and grade all blank, the class-or-name text falls back to the age and
    // class codes at 98 and 100, here 2歳新馬.
    h = yasudaKinenLine();
    put(h, 26, "000");
    put(h, 29, std::string(30, ' '));
    put(h, 73, " ");
    put(h, 98, "1");
    put(h, 100, "00001");
    r = DecodeHeader(h);
    EXPECT_EQ(fromCp932(r.classOrNameText), "2歳新馬");
    EXPECT_EQ(fromCp932(r.shortDescription), "サラ2歳 新馬 定量  ");
}

TEST(RaceHeader, AbbreviateRaceName) {
    struct Case {
        const char* name;
        const char* expected;
    } cases[] = {
        {"阪神ジュベナイルフィリーズ", "阪神ジュベナイルフィリーズ"},
        {"阪神ジュベナイルF", "阪神JF"},
        {"ステイヤーズステークス", "ステイヤーズS"},
        {"ロイヤルカップ", "ＲC"},
        {"チャンピオンSチャレンジ", "CSC"},
        {"ジャパンカップ", "ジャパンC"},
        {"京王杯２歳ステークス", "京王杯2歳S"},
        {"ＵＨＢ賞", "ＵＨＢ賞"},
        {"アルゼンチン共和国杯", "アルゼンチン共和国杯"},
        {"京阪杯トロフィーレーシング", "京阪杯TR"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The name goes through CP932 in both directions because AbbreviateRaceName works on CP932
        // bytes.
        EXPECT_EQ(fromCp932(AbbreviateRaceName(toCp932(c.name))), c.expected);
    }
}

TEST(RaceHeader, ShortOrEmptyLinesDoNotCrash) {
    // These are an empty line, a line with only the first field, a line that stops partway through
    // the fields, and a line of repeated high bytes. Each one must still decode and give a
    // non-empty first title line.
    for (const std::string& line :
         {std::string(), std::string("04"), std::string(200, 'x'), std::string(400, '\x81')}) {
        const RaceHeader r = DecodeHeader(line);
        EXPECT_FALSE(r.titleLine1.empty());
    }
}

} // namespace
} // namespace zv
