/*
 * Checks PrintHeadingLines, which builds the print heading as CP932 lines: two titles and an empty
 * line, then, with a marked horse, the pattern line, an empty line and three lines of picks. Pick
 * columns are padded with spaces to 32 bytes, except the last one, whose trailing blanks are cut.
 * The 3連単 column appears only above race 8.
 */
#include "export/PrintHeading.h"

#include "dataset/Cp932.h"

#include <gtest/gtest.h>
#include <map>

namespace zv {
namespace {

// Converts the CP932 output lines to UTF-8 so they can be compared with readable literals.
std::vector<std::string> utf8(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const std::string& line : lines)
        out.push_back(fromCp932(line));
    return out;
}

// Sets fixed titles, marked horse 3 and pattern 2. An empty map leaves the panel unset. A label
// that is not given reads as an empty text, and the trifecta column is filled only when lblKai10
// is given.
PrintHeadingInput input(int raceNumber, std::map<std::string, std::string> panelUtf8) {
    PrintHeadingInput in;
    in.titleLine1 = toCp932("中山11R 有馬記念");
    in.titleLine2 = toCp932("芝2500M");
    in.firstMarkedHorse = 3;
    in.pattern = 2;
    in.raceNumber = raceNumber;
    // The texts as the window's labels name them: 馬連 0-2, 3連複 5-7, 3連単 10-12.
    if (panelUtf8.empty())
        return in;
    const auto text = [&panelUtf8](int label) {
        const auto found = panelUtf8.find("lblKai" + std::to_string(label));
        return found == panelUtf8.end() ? std::string() : toCp932(found->second);
    };
    const auto column = [&text](int first) {
        return PicksColumn{text(first), text(first + 1), text(first + 2)};
    };
    in.panel = PicksPanel{column(0), column(5), std::nullopt};
    if (panelUtf8.count("lblKai10"))
        in.panel->trifecta = column(10);
    return in;
}

TEST(PrintHeadingTest, NoPicksGivesTitlesAndAnEmptyLine) {
    PrintHeadingInput in = input(11, {});
    // With no marked horse and no panel only the two titles and the empty line remain.
    in.firstMarkedHorse = 0;
    EXPECT_EQ(utf8(PrintHeadingLines(in)),
              (std::vector<std::string>{"中山11R 有馬記念", "芝2500M", ""}));
}

TEST(PrintHeadingTest, ThreeColumnsWithAxes) {
    const PrintHeadingInput in = input(11, {{"lblKai0", "馬連(流し) 計5点"},
                                            {"lblKai1", " 軸　⇒3"},
                                            {"lblKai2", "相手⇒1,5,7,9,12"},
                                            {"lblKai5", "3連複(流し) 計10点"},
                                            {"lblKai6", " 軸　⇒3"},
                                            {"lblKai7", "相手⇒1,5,7,9,12"},
                                            {"lblKai10", "3連単(1着軸流し) 計20点"},
                                            {"lblKai11", " 1着　⇒3"},
                                            {"lblKai12", "相手⇒1,5,7,9,12  "}});
    // 馬連(流し) 計5点 is 16 bytes, 3連複(流し) 計10点 18, 　軸⇒3 7, 相手⇒1,5,7,9,12 16; each
    // line is the last one when it is added, so its trailing blanks go.
    EXPECT_EQ(utf8(PrintHeadingLines(in)),
              (std::vector<std::string>{
                  "中山11R 有馬記念", "芝2500M", "", "パターン⇒順当", "",
                  "馬連(流し) 計5点" + std::string(16, ' ') + "3連複(流し) 計10点" +
                      std::string(14, ' ') + "3連単(1着軸流し) 計20点",
                  "　軸⇒3" + std::string(25, ' ') + "　軸⇒3" + std::string(25, ' ') + "　 1着⇒3",
                  "相手⇒1,5,7,9,12" + std::string(16, ' ') + "相手⇒1,5,7,9,12" +
                      std::string(16, ' ') + "相手⇒1,5,7,9,12"}));
}

TEST(PrintHeadingTest, TwoColumnsUpToRaceEightAndEmptyBoxLineDropped) {
    // Race 8: the 3連単 labels are ignored; both columns are boxes, so line 3 is empty.
    const PrintHeadingInput in = input(8, {{"lblKai0", "馬連(ボックス) 計15点"},
                                           {"lblKai1", "3,1,5,7,9,12"},
                                           {"lblKai2", ""},
                                           {"lblKai5", "3連複(ボックス) 計20点"},
                                           {"lblKai6", "3,1,5,7,9,12"},
                                           {"lblKai7", ""},
                                           {"lblKai10", "3連単 should not show"}});
    const std::vector<std::string> lines = utf8(PrintHeadingLines(in));
    // Two titles, an empty line, the pattern line, an empty line and two pick lines: the third
    // pick line, empty in both columns, is left out.
    ASSERT_EQ(lines.size(), 7u);
    // 馬連(ボックス) 計15点 is 21 bytes, so 11 blanks bring it to 32.
    EXPECT_EQ(lines[5], "馬連(ボックス) 計15点" + std::string(11, ' ') + "3連複(ボックス) 計20点");
    EXPECT_EQ(lines[6], "3,1,5,7,9,12" + std::string(20, ' ') + "3,1,5,7,9,12");
}

TEST(PrintHeadingTest, LongLabelsGetNoPadding) {
    const std::string long34(34, 'x');
    const PrintHeadingInput in =
        input(11, {{"lblKai0", long34}, {"lblKai5", "b"}, {"lblKai10", "c"}});
    const std::vector<std::string> lines = utf8(PrintHeadingLines(in));
    ASSERT_GE(lines.size(), 6u);
    // A first column of 34 bytes is past the 32-byte width, so "b" follows at once; "b" then gets
    // 31 blanks to reach 32.
    EXPECT_EQ(lines[5], long34 + "b" + std::string(31, ' ') + "c");
}

} // namespace
} // namespace zv
