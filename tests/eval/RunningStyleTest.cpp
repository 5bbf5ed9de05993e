/*
 * Table-driven checks of the running-style helpers: reading a two-character corner field as a
 * code, keeping corner codes fed run by run, turning one or two codes into a style, comparing
 * distances and surfaces, and joining style and change into coloured text. Each loop sets
 * SCOPED_TRACE so a failure names its case, and Japanese expectations pass through toCp932 because
 * the helpers return CP932 bytes.
 */
#include "eval/RunningStyle.h"

#include "dataset/Cp932.h"

#include <gtest/gtest.h>

namespace zv {
namespace {

// The table pins that 30 to 40 read as 0 while 43 and 52 come back as 3 and 12, that a leading
// blank is accepted but a trailing one or letters give 0, and that a minus sign is kept.
TEST(RunningStyle, NormalizedCornerCode) {
    struct Case {
        const char* field;
        int expected;
    } cases[] = {
        {"04", 4}, {"29", 29}, {"00", 0}, {"30", 0}, {"35", 0}, {"39", 0}, {"40", 0},
        {"43", 3}, {"52", 12}, {"  ", 0}, {"ab", 0}, {"4 ", 0}, {" 4", 4}, {"-3", -3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        EXPECT_EQ(NormalizedCornerCode(c.field), c.expected);
    }
}

TEST(RunningStyle, CornerCodesKeepTheTwoMostRecentUsableCodes) {
    CornerCodes codes;
    codes.Feed(0); // a valid run without a usable position leaves the slot open
    codes.Feed(7);
    codes.Feed(0);
    codes.Feed(2);
    // Both slots are filled by now, so 5 is not kept: first and second hold the first two non-zero
    // codes in feed order.
    codes.Feed(5);
    EXPECT_EQ(codes.first(), 7);
    EXPECT_EQ(codes.second(), 2);
}

// With one code the bands are 1–2, 3–4, 5–8 and 9 upward, and zero or below gives the empty
// string; with two codes both matter, so 9 then 1 gives 先行 though 9 alone is 追込.
TEST(RunningStyle, StyleFromOneOrTwoCodes) {
    struct Case {
        int first, second;
        const char* expected;
    } cases[] = {
        // One code: by its band alone.
        {1, 0, "逃げ"},
        {2, 0, "逃げ"},
        {3, 0, "先行"},
        {4, 0, "先行"},
        {5, 0, "差し"},
        {8, 0, "差し"},
        {9, 0, "追込"},
        {29, 0, "追込"},
        {0, 0, ""},
        {-2, 0, ""},
        // Two codes: every cell of the table, rows the most recent code.
        {2, 1, "逃げ"},
        {1, 4, "逃げ"},
        {2, 7, "先行"},
        {1, 12, "先行"},
        {3, 2, "逃げ"},
        {4, 3, "先行"},
        {3, 5, "差し"},
        {4, 9, "差し"},
        {7, 2, "先行"},
        {5, 4, "差し"},
        {8, 6, "差し"},
        {6, 10, "追込"},
        {9, 1, "先行"},
        {10, 3, "差し"},
        {12, 8, "追込"},
        {7, 12, "追込"},
        {9, 18, "追込"},
        // With two codes a negative code counts as rear.
        {-1, 2, "先行"},
        {2, -1, "先行"},
        {5, -3, "追込"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.first) + "," + std::to_string(c.second));
        EXPECT_EQ(RunningStyle(c.first, c.second), toCp932(c.expected));
    }
}

// A shorter race than the previous run gives 短縮, a longer one 延長; differing surfaces give 別ﾄﾗｯｸ,
// an empty previous surface gives nothing, and two empty surfaces still compare distances.
TEST(RunningStyle, DistanceChange) {
    struct Case {
        int race, run;
        const char* raceSurface;
        const char* runSurface;
        const char* expected;
    } cases[] = {
        {1600, 1800, "芝", "芝", "短縮"},   {1600, 1400, "芝", "芝", "延長"},
        {1600, 1600, "芝", "芝", "同距離"}, {1600, 1600, "芝", "ダ", "別ﾄﾗｯｸ"},
        {3000, 2000, "障", "芝", "別ﾄﾗｯｸ"}, {1600, 1600, "芝", "", ""},
        {1200, 1000, "", "", "延長"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(DistanceChange(c.race, c.run, toCp932(c.raceSurface), toCp932(c.runSurface)),
                  toCp932(c.expected));
    }
}

// The style is wrapped in a font tag of its colour and joined to the change by ・, the half-width
// 別ﾄﾗｯｸ is shown full-width, and an empty style leaves the change alone.
TEST(RunningStyle, DevelopmentPatternText) {
    struct Case {
        const char* style;
        const char* change;
        const char* expected;
    } cases[] = {
        {"逃げ", "短縮", "<font color=\"#FF3333\">逃げ</font>・短縮"},
        {"先行", "別ﾄﾗｯｸ", "<font color=\"#0066FF\">先行</font>・別トラック"},
        {"差し", "", "<font color=\"#FF6600\">差し</font>"},
        {"追込", "延長", "<font color=\"#339900\">追込</font>・延長"},
        {"", "同距離", "同距離"},
        {"", "別ﾄﾗｯｸ", "別トラック"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(DevelopmentPatternText(toCp932(c.style), toCp932(c.change)), toCp932(c.expected));
    }
    EXPECT_EQ(RunningStyleColour(toCp932("逃げ")), "#FF3333");
    EXPECT_EQ(RunningStyleColour(""), "");
}

} // namespace
} // namespace zv
