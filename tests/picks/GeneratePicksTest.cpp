/*
 * Checks GeneratePicks and the three Choose*Form functions against fixed lists. Each pick is a
 * six-digit code with two digits per horse, and quinella codes end in "00". In the expected lists,
 * quinella and trio codes give their horses in ascending order, while trifecta codes keep the
 * order of the places. Race builds the input from a pattern, the six marked horse numbers in mark
 * order (◎ first) and the three axis flags. The first test compares whole lists, the second checks
 * forms, counts and code shape, and the third marks missing runners with 0.
 */
#include "picks/GeneratePicks.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

namespace zv {
namespace {

using Codes = std::vector<std::string>;

PicksInput Race(Pattern pattern, std::array<int, 6> marked, bool quinellaAxis = false,
                bool trifectaAxis = false, bool trioAxis = false) {
    PicksInput e;
    e.pattern = pattern;
    e.markedHorses = marked;
    e.quinellaAxis = quinellaAxis;
    e.trifectaAxis = trifectaAxis;
    e.trioAxis = trioAxis;
    // Only the first mark decides whether marks are shown, so a 0 there stands for a race without
    // marks, as in the newcomer cases.
    e.marksShown = marked[0] != 0;
    return e;
}

// Where no picks can be made the list is still filled with "000000" codes, up to its pattern's
// length, e.g. 24 for a trifecta box.
Codes Empty(size_t n) {
    return Codes(n, "000000");
}

// a is taken by value, so the caller's list is left as it was.
Codes Join(Codes a, const Codes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// ◎..× = 5, 3, 12, 1, 8, 7
const Codes kFavouriteQuinella = {"030500", "051200", "010500", "031200", "010300", "011200"};
// A box over the first four marks (5, 3, 12, 1) gives C(4,2)=6 quinella pairs, C(4,3)=4 trios and
// 4·3·2=24 ordered trifectas.
const Codes kFavouriteTrio = {"030512", "010305", "010512", "010312"};
const Codes kFavouriteTrifecta = {
    "050312", "050301", "051203", "051201", "050103", "050112", // ◎ first
    "030512", "030501", "120503", "120501", "010503", "010512", // ◎ second
    "031205", "030105", "120305", "120105", "010305", "011205", // ◎ third
    "031201", "030112", "120301", "120103", "010312", "011203"};

// ◎..× = 4, 9, 2, 14, 6, 11
const Codes kAxisQuinella = {"040900", "020400", "041400", "040600", "041100"};
// The axis form pairs ◎ (4) with each of the other five marks (5 codes). The formation adds ○ (9)
// with ▲ to × (4 more), so 9 codes.
const Codes kFormationQuinella = {"040900", "020400", "041400", "040600", "041100",
                                  "020900", "091400", "060900", "091100"};
// ◎ (4) with every two of the other five marks: C(5,2)=10.
const Codes kAxisTrio = {"020409", "040914", "040609", "040911", "020414",
                         "020406", "020411", "040614", "041114", "040611"};
// ◎ (4) first, then an ordered pair from the other five: 5·4=20. The formation adds ○ (9) first
// with ◎ allowed behind it, for another 20 and 40 in all.
const Codes kAxisTrifecta = {"040902", "040914", "040906", "040911", "040209", "040214", "040206",
                             "040211", "041409", "041402", "041406", "041411", "040609", "040602",
                             "040614", "040611", "041109", "041102", "041114", "041106"};
const Codes kFormationTrifecta =
    Join(kAxisTrifecta, {"090402", "090414", "090406", "090411", "090204", "090214", "090206",
                         "090211", "091404", "091402", "091406", "091411", "090604", "090602",
                         "090614", "090611", "091104", "091102", "091114", "091106"});

// 大穴: ◎..× = 7, 1, 15, 3, 10, 2
const Codes kLongShotQuinella = {"010700", "071500", "030700", "071000", "020700",
                                 "011500", "010300", "011000", "010200"};
// Every trio holding ◎ (7), C(5,2)=10, and then those holding ○ (1) but not 7, C(4,2)=6, for 16 in
// all.
const Codes kLongShotTrio = {"010715", "010307", "010710", "010207", "030715", "071015",
                             "020715", "030710", "020307", "020710", "010315", "011015",
                             "010215", "010310", "010203", "010210"};
// 7 first with an ordered pair from the other five (20), then 1 first in the same way (20).
const Codes kLongShotTrifecta = {
    "070115", "070103", "070110", "070102", "071501", "071503", "071510", "071502",
    "070301", "070315", "070310", "070302", "071001", "071015", "071003", "071002",
    "070201", "070215", "070203", "070210", "010715", "010703", "010710", "010702",
    "011507", "011503", "011510", "011502", "010307", "010315", "010310", "010302",
    "011007", "011015", "011003", "011002", "010207", "010215", "010203", "010210"};

// Race numbers 8 and 0 keep quinella and trio picks but fill the trifecta with "000000" codes. A
// race without marks keeps the lengths its pattern would give, and Pattern::None gives 9, 4 and
// 40.
TEST(GeneratePicks, CodesFollowTheMarkOrder) {
    const std::array<int, 6> favourite = {5, 3, 12, 1, 8, 7};
    const std::array<int, 6> expected = {4, 9, 2, 14, 6, 11};
    const std::array<int, 6> longShot = {7, 1, 15, 3, 10, 2};
    struct Case {
        const char* name;
        PicksInput evaluation;
        int raceNumber;
        Codes quinella, trio, trifecta;
    } cases[] = {
        {"favourite: boxes", Race(Pattern::Favourite, favourite, true, true, true), 11,
         kFavouriteQuinella, kFavouriteTrio, kFavouriteTrifecta},
        {"expected with both axis flags", Race(Pattern::Expected, expected, true, true), 11,
         kAxisQuinella, kAxisTrio, kAxisTrifecta},
        {"expected without axis flags", Race(Pattern::Expected, expected), 12, kFormationQuinella,
         kAxisTrio, kFormationTrifecta},
        {"upset with both axis flags", Race(Pattern::Upset, expected, true, true), 9, kAxisQuinella,
         kAxisTrio, kAxisTrifecta},
        {"long shot ignores the axis flags", Race(Pattern::LongShot, longShot, true, true, true),
         10, kLongShotQuinella, kLongShotTrio, kLongShotTrifecta},
        {"race 8 has no trifecta picks", Race(Pattern::Favourite, favourite), 8, kFavouriteQuinella,
         kFavouriteTrio, Empty(24)},
        {"race number not a number", Race(Pattern::Expected, expected), 0, kFormationQuinella,
         kAxisTrio, Empty(40)},
        {"no marks: newcomer race keeps its pattern's lengths",
         Race(Pattern::Expected, {0, 0, 0, 0, 0, 0}, true, true), 11, Empty(5), Empty(10),
         Empty(20)},
        {"no marks, no pattern", Race(Pattern::None, {0, 0, 0, 0, 0, 0}), 11, Empty(9), Empty(4),
         Empty(40)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The race number only matters for the trifecta in these cases.
        const PickSet picks = GeneratePicks(c.evaluation, c.raceNumber);
        EXPECT_EQ(picks.quinella, c.quinella);
        EXPECT_EQ(picks.trio, c.trio);
        EXPECT_EQ(picks.trifecta, c.trifecta);
    }
}

// Each case also fixes the count of each list. Across these cases the trio flag never changes the
// trio form: Favourite gives a box, Expected and Upset an axis, and LongShot a formation.
TEST(GeneratePicks, FormFollowsPatternAndQuinellaAndTrifectaAxisFlags) {
    using Q = QuinellaForm;
    using T3 = TrioForm;
    using T = TrifectaForm;
    struct Case {
        const char* name;
        Pattern pattern;
        bool quinellaAxis, trifectaAxis, trioAxis;
        QuinellaForm quinella;
        TrioForm trio;
        TrifectaForm trifecta;
        size_t quinellaCount, trioCount, trifectaCount;
    } cases[] = {
        {"favourite, flags set", Pattern::Favourite, true, true, true, Q::Box, T3::Box, T::Box, 6,
         4, 24},
        {"expected, both", Pattern::Expected, true, true, false, Q::Axis, T3::Axis,
         T::FirstPlaceAxis, 5, 10, 20},
        {"expected, quinella only", Pattern::Expected, true, false, false, Q::Axis, T3::Axis,
         T::Formation, 5, 10, 40},
        {"expected, trifecta only", Pattern::Expected, false, true, false, Q::Formation, T3::Axis,
         T::FirstPlaceAxis, 9, 10, 20},
        {"expected, trio flag alone changes nothing", Pattern::Expected, false, false, true,
         Q::Formation, T3::Axis, T::Formation, 9, 10, 40},
        {"upset, both", Pattern::Upset, true, true, true, Q::Axis, T3::Axis, T::FirstPlaceAxis, 5,
         10, 20},
        {"upset, none", Pattern::Upset, false, false, false, Q::Formation, T3::Axis, T::Formation,
         9, 10, 40},
        {"long shot, both", Pattern::LongShot, true, true, true, Q::Formation, T3::Formation,
         T::Formation, 9, 16, 40},
        {"long shot, none", Pattern::LongShot, false, false, false, Q::Formation, T3::Formation,
         T::Formation, 9, 16, 40},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The same six marks in every case, so the counts depend on form alone: quinella 6/5/9,
        // trio 4/10/16, trifecta 24/20/40.
        const auto e =
            Race(c.pattern, {4, 9, 2, 14, 6, 11}, c.quinellaAxis, c.trifectaAxis, c.trioAxis);
        EXPECT_EQ(ChooseQuinellaForm(e), c.quinella);
        EXPECT_EQ(ChooseTrioForm(e), c.trio);
        EXPECT_EQ(ChooseTrifectaForm(e), c.trifecta);
        const PickSet picks = GeneratePicks(e, 11);
        ASSERT_EQ(picks.quinella.size(), c.quinellaCount);
        ASSERT_EQ(picks.trio.size(), c.trioCount);
        ASSERT_EQ(picks.trifecta.size(), c.trifectaCount);

        // With six marked horses every code names distinct marked horses and no bet repeats.
        const std::set<std::string> marked = {"04", "09", "02", "14", "06", "11"};
        // horses says how many two-digit parts to read. sorted is asked only of quinella and trio
        // codes, since trifecta codes follow the order of the places.
        auto check = [&](const Codes& codes, int horses, bool sorted) {
            EXPECT_EQ(std::set<std::string>(codes.begin(), codes.end()).size(), codes.size());
            for (const auto& code : codes) {
                SCOPED_TRACE(code);
                ASSERT_EQ(code.size(), 6u);
                std::vector<std::string> parts;
                for (int i = 0; i < horses; ++i)
                    parts.push_back(code.substr(2 * static_cast<size_t>(i), 2));
                for (const auto& part : parts)
                    EXPECT_TRUE(marked.count(part)) << part;
                EXPECT_EQ(std::set<std::string>(parts.begin(), parts.end()).size(), parts.size());
                if (sorted) {
                    EXPECT_TRUE(std::is_sorted(parts.begin(), parts.end()));
                }
                // A quinella names two horses, so its third slot must stay "00".
                if (horses == 2) {
                    EXPECT_EQ(code.substr(4), "00");
                }
            }
        };
        check(picks.quinella, 2, true);
        check(picks.trio, 3, true);
        check(picks.trifecta, 3, false);
    }
}

// A 0 among the marks is a horse that does not run. Combinations holding it are left out, not
// filled: the axis quinella drops from 5 codes to 4, and trifecta from 20 to 4·3=12.
TEST(GeneratePicks, FewerRunnersThanMarksLeaveOutCombinationsWithAMissingHorse) {
    struct Case {
        const char* name;
        PicksInput evaluation;
        Codes quinella, trio, trifecta;
    } cases[] = {
        {"five runners, axis forms",
         Race(Pattern::Expected, {4, 9, 2, 14, 6, 0}, true, true),
         {"040900", "020400", "041400", "040600"},
         {"020409", "040914", "040609", "020414", "020406", "040614"},
         {"040902", "040914", "040906", "040209", "040214", "040206", "041409", "041402", "041406",
          "040609", "040602", "040614"}},
        {"three runners, boxes",
         Race(Pattern::Favourite, {2, 3, 1, 0, 0, 0}),
         {"020300", "010200", "010300"},
         {"010203"},
         {"020301", "020103", "030201", "010203", "030102", "010302"}},
        {"five runners, long shot: ◎ is the second by ZV",
         Race(Pattern::LongShot, {7, 1, 15, 3, 0, 0}),
         {"010700", "071500", "030700", "011500", "010300"},
         {"010715", "010307", "030715", "010315"},
         {"070115", "070103", "071501", "071503", "070301", "070315", "010715", "010703", "011507",
          "011503", "010307", "010315"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Race 11, so the trifecta lists are generated in every case.
        const PickSet picks = GeneratePicks(c.evaluation, 11);
        EXPECT_EQ(picks.quinella, c.quinella);
        EXPECT_EQ(picks.trio, c.trio);
        EXPECT_EQ(picks.trifecta, c.trifecta);
    }
}

} // namespace
} // namespace zv
