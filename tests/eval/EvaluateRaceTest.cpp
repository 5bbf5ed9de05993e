/*
 * Checks EvaluateRace and its helpers against small, hand-built fields of runners. Each Field
 * holds ratings and odds texts in horse-number order. entriesOf turns the ratings into
 * RunnerEvaluation entries, and oddsLineOf writes the odds texts into one fixed-position odds
 * line. evaluate passes both, with an open-race header, into EvaluateRace. perHorse and oddsTexts
 * read the results back in entry order. The expectations are compared against ranks,
 * rIndex/oIndex/ZV values, the race pattern, marks, axis flags, gap horses and the mark-display
 * rules.
 */
#include "eval/EvaluateRace.h"

#include "dataset/Cp932.h"
#include "dataset/Records.h"
#include "dataset/TextHelpers.h"
#include "support/TestSupport.h"

#include <array>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace zv {
namespace {

// The expected names in the tests are built with this same function, so horse k's name is the
// ZV_SJ text followed by k.
std::string horseName(int k) {
    return ZV_SJ("テスト") + std::to_string(k);
}

// A field of runners in horse-number order: ratings in tenths and 5-character odds texts.
struct Field {
    // Index k holds horse k + 1. A field may carry odds with no ratings, which is how the no-odds
    // test builds bare odds lines.
    std::vector<int> ratings;
    std::vector<std::string> odds;
};

std::vector<RunnerEvaluation> entriesOf(const Field& f) {
    // The entries are sized by the ratings alone. The odds reach EvaluateRace only through the
    // odds line, never through the entries.
    std::vector<RunnerEvaluation> entries(f.ratings.size());
    for (size_t k = 0; k < entries.size(); ++k) {
        entries[k].rating = f.ratings[k];
        // Horse numbers are 1-based, so entry 0 is named for horse 1.
        entries[k].horseName = horseName(static_cast<int>(k) + 1);
    }
    return entries;
}

std::string oddsLineOf(const Field& f) {
    std::string line = "0604050211200706030604"; // the race key
    for (size_t k = 0; k < f.odds.size(); ++k) {
        // winOdds(k) gives the start and width of runner k's odds field. PadRight fills a short
        // text such as " -" with blanks up to that width.
        const FieldPos pos = OddsRecord::winOdds(static_cast<int>(k));
        test::put(line, pos.pos, PadRight(f.odds[k], pos.len));
    }
    return line;
}

// A class text of オープン with a no-prediction flag of "0" is the header under which the marks test
// expects marks to be shown.
RaceHeader openRace() {
    RaceHeader h;
    h.classText = ZV_SJ("オープン");
    h.noPredictionFlag = "0";
    return h;
}

// The line is held in a local because EvaluateRace receives a string_view into it, which must stay
// valid for the whole call. Race index 3 is what WorkedExampleScoresByPosition reads back as
// raceIndex.
RaceEvaluation evaluate(const Field& f, const RaceHeader& header = openRace()) {
    const std::string line = oddsLineOf(f);
    return EvaluateRace(3, entriesOf(f), std::string_view(line), header);
}

// Turns tenths into a 5-digit odds text, e.g. 25 becomes "00025", which the evaluation reads as
// "2.5".
std::string odds(int tenths) {
    return ZeroPad(std::to_string(tenths), 5);
}

// Projects one int per entry, in entry order, which is horse-number order, so results compare
// directly with expected vectors.
template <typename Get> std::vector<int> perHorse(const RaceEvaluation& ev, Get get) {
    std::vector<int> v;
    for (const RunnerEvaluation& e : ev.entries)
        v.push_back(get(e));
    return v;
}

std::vector<std::string> oddsTexts(const RaceEvaluation& ev) {
    std::vector<std::string> v;
    for (const RunnerEvaluation& e : ev.entries)
        v.push_back(e.oddsText);
    return v;
}

// Eight runners rated in horse-number order; by odds 1, 2, 4, 5, 3, 6, 7, 8. Horse 3 is third by
// rating and fifth by odds: 43 + 35 = 78 with the standard table.
Field workedExample(const std::string& favouriteOdds = "00025") {
    // The default favourite odds of 2.5 keep horse 1 below 3.0, which makes the race 本命. With the
    // table values, horse 1 scores 55 + 55 = 110 and horse 4, fourth by rating and third by odds,
    // scores 40 + 43 = 83.
    return {{600, 590, 580, 570, 560, 550, 540, 530},
            {favouriteOdds, "00040", "00070", "00050", "00060", "00080", "00090", "00100"}};
}

TEST(EvaluateRace, WorkedExampleScoresByPosition) {
    const RaceEvaluation ev = evaluate(workedExample());
    EXPECT_EQ(ev.raceIndex, 3);
    EXPECT_TRUE(ev.ratingAvailable);
    EXPECT_TRUE(ev.oddsAvailable);
    EXPECT_TRUE(ev.favouritesRated);
    EXPECT_EQ(ev.pattern, Pattern::Favourite);
    EXPECT_EQ(perHorse(ev, [](auto& e) { return e.ratingRank; }),
              (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(perHorse(ev, [](auto& e) { return e.oddsRank; }),
              (std::vector<int>{1, 2, 5, 3, 4, 6, 7, 8}));
    EXPECT_EQ(perHorse(ev, [](auto& e) { return e.rIndex; }),
              (std::vector<int>{55, 53, 43, 40, 35, 32, 28, 26}));
    EXPECT_EQ(perHorse(ev, [](auto& e) { return e.oIndex; }),
              (std::vector<int>{55, 53, 35, 43, 40, 32, 28, 26}));
    EXPECT_EQ(perHorse(ev, [](auto& e) { return e.zvIndex; }),
              (std::vector<int>{110, 106, 78, 83, 75, 64, 56, 52}));
    // Odds texts are the 5-digit tenths written as a decimal: "00025" becomes "2.5" and "00100"
    // becomes "10.0".
    EXPECT_EQ(oddsTexts(ev),
              (std::vector<std::string>{"2.5", "4.0", "7.0", "5.0", "6.0", "8.0", "9.0", "10.0"}));
    // Marks follow ZV from highest down: 110 (horse 1), 106 (2), 83 (4), 78 (3), 75 (5), 64 (6).
    // Horses 7 and 8 fall outside the six mark places.
    EXPECT_EQ(ev.markedHorses, (std::array<int, 6>{1, 2, 4, 3, 5, 6}));
    EXPECT_TRUE(ev.marksShown);
    EXPECT_EQ(ev.entries[2].horseName, horseName(3));
}

// Race-level results over the pattern rules, the second pass, the axis flags and the marks.
TEST(EvaluateRace, PatternAxisFlagsAndMarks) {
    // Horse k is rated 700 - 5(k - 1). Horse 1 is at 2.0, and each later horse is at 10(21 - k)
    // tenths, so horse 2 is at 19.0 and horse 18 at 3.0, making horse 18 the second favourite.
    Field reversed18; // top horse first in both orders, the others in opposite orders
    for (int k = 1; k <= 18; ++k) {
        reversed18.ratings.push_back(700 - 5 * (k - 1));
        reversed18.odds.push_back(odds(k == 1 ? 20 : 10 * (21 - k)));
    }
    // marks holds six horse numbers in mark order, with 0 where a mark place has no horse.
    struct Case {
        const char* name;
        Field field;
        Pattern pattern;
        std::array<int, 6> marks;
        bool quinella, trifecta, trio;
    } cases[] = {
        // ZV1 110, ZV2 106: the flags would be set but a 本命 race has none.
        {"favourite below 3.0 is 本命",
         workedExample("00029"),
         Pattern::Favourite,
         {1, 2, 4, 3, 5, 6},
         false,
         false,
         false},
        {"favourite at 3.0 is 順当",
         workedExample("00030"),
         Pattern::Expected,
         {1, 2, 4, 3, 5, 6},
         true,
         true,
         false},
        // Rating top four 1-4 and odds top four 1, 2, 5, 6 make six horses: scored again with
        // the 波乱 table, ZV 110, 93, 93, 86, 70, 54, 54, 48.
        {"six horses among the leaders is 波乱",
         {{600, 590, 580, 570, 560, 550, 540, 530},
          {"00025", "00040", "00070", "00080", "00050", "00060", "00100", "00150"}},
         Pattern::Upset,
         {1, 5, 3, 2, 7, 6},
         false,
         true,
         true},
        // 波乱 table: 110 for horse 1, then 64 (horse 10), 63 (15 before 5 on odds), 49 (13, 7).
        {"opposite orders", reversed18, Pattern::Upset, {1, 10, 15, 5, 13, 7}, false, true, true},
        // Standard table best ZV 88: 大穴. Scored again: ZV 52, 108, 71, 71, 108, 52; horse 5
        // leads and stays unmarked, ◎ goes to horse 2; the seventh mark place has no horse.
        {"best ZV of 98 or less is 大穴",
         {{600, 590, 580, 570, 560, 550}, {"00120", "00100", "00080", "00060", "00045", "00030"}},
         Pattern::LongShot,
         {2, 4, 3, 6, 1, 0},
         true,
         true,
         false},
        // Standard table best ZV exactly 98 (horses 1 and 3: 55 + 43). Scored again: ZV 63, 81,
        // 63, 81, 110, 64.
        {"best ZV of exactly 98 is 大穴",
         {{600, 590, 580, 570, 560, 550}, {"00060", "00070", "00040", "00050", "00080", "00090"}},
         Pattern::LongShot,
         {4, 2, 6, 3, 1, 0},
         false,
         true,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const RaceEvaluation ev = evaluate(c.field);
        EXPECT_EQ(ev.pattern, c.pattern);
        EXPECT_EQ(ev.markedHorses, c.marks);
        EXPECT_EQ(ev.quinellaAxis, c.quinella);
        EXPECT_EQ(ev.trifectaAxis, c.trifecta);
        EXPECT_EQ(ev.trioAxis, c.trio);
        EXPECT_TRUE(ev.marksShown);
        // None of these fields produces a gap horse, so all three gap slots stay empty strings.
        EXPECT_EQ(ev.gapHorses, (std::array<std::string, 3>{}));
    }
}

TEST(EvaluateRace, AxisFlagBoundaries) {
    using P = Pattern;
    // The flags depend only on the pattern and the best two ZV values. The pairs sit on either
    // side of the thresholds: for Expected, 106/96 sets quinella but 106/95 sets nothing; 108/96
    // sets trifecta and trio, while 108/97 drops trio. For Upset, 110 sets trifecta and trio,
    // while 111 keeps trio only.
    struct Case {
        Pattern pattern;
        int zv1, zv2;
        bool quinella, trifecta, trio;
    } cases[] = {
        {P::Expected, 106, 96, true, false, false},    {P::Expected, 106, 95, false, false, false},
        {P::Expected, 105, 105, false, false, false},  {P::Expected, 107, 95, false, false, false},
        {P::Expected, 108, 96, false, true, true},     {P::Expected, 108, 97, false, true, false},
        {P::Upset, 110, 60, false, true, true},        {P::Upset, 111, 60, false, false, true},
        {P::LongShot, 108, 108, true, true, false},    {P::Favourite, 110, 60, false, false, false},
        {P::Favourite, 108, 108, false, false, false}, {P::None, 0, 0, false, false, false},
    };
    for (const auto& c : cases) {
        // The pattern is traced by its integer value.
        SCOPED_TRACE(std::to_string(static_cast<int>(c.pattern)) + ": " + std::to_string(c.zv1) +
                     ", " + std::to_string(c.zv2));
        const AxisFlags flags = AxisFlagsFor(c.pattern, c.zv1, c.zv2);
        EXPECT_EQ(flags.quinella, c.quinella);
        EXPECT_EQ(flags.trifecta, c.trifecta);
        EXPECT_EQ(flags.trio, c.trio);
    }
}

TEST(EvaluateRace, LongShotRaceScoresWithItsOwnTable) {
    // This is the 大穴 field from PatternAxisFlagsAndMarks: its best standard-table ZV is 88, so it
    // is scored again with the long-shot table. There the top-rated horse gets only 20 and the
    // fifth by rating gets 55.
    const RaceEvaluation ev = evaluate(
        {{600, 590, 580, 570, 560, 550}, {"00120", "00100", "00080", "00060", "00045", "00030"}});
    EXPECT_EQ(perHorse(ev, [](auto& e) { return e.rIndex; }),
              (std::vector<int>{20, 53, 43, 28, 55, 32}));
    EXPECT_EQ(perHorse(ev, [](auto& e) { return e.oIndex; }),
              (std::vector<int>{32, 55, 28, 43, 53, 20}));
    EXPECT_EQ(perHorse(ev, [](auto& e) { return e.zvIndex; }),
              (std::vector<int>{52, 108, 71, 71, 108, 52}));
    // Horses 2 and 5 tie at 108. Horse 5 gets no mark (position 0) and horse 2 takes position 1,
    // the ◎.
    EXPECT_EQ(MarkPosition(ev, 5), 0);
    EXPECT_EQ(MarkPosition(ev, 2), 1);
}

TEST(EvaluateRace, RanksAndTies) {
    struct Case {
        const char* name;
        Field field;
        std::vector<int> ratingRanks, oddsRanks, rIndices, oIndices;
        std::vector<std::string> oddsTexts;
        // Special odds texts have no number, so they carry the sort constants instead; the dash,
        // star and scratched values order them after every real price.
        std::vector<int> odds; // what the view sorts by
    } cases[] = {
        // Horses 2 and 3 share rating rank 2; horse 3 has the lower odds and takes place 2.
        {"equal ratings share a rank, not points",
         {{600, 580, 580, 560}, {"00020", "00080", "00050", "00100"}},
         {1, 2, 2, 4},
         {1, 3, 2, 4},
         {55, 43, 53, 40},
         {55, 43, 53, 40},
         {"2.0", "8.0", "5.0", "10.0"},
         {20, 80, 50, 100}},
        // The special texts sort after every odds value: "-" before "*" before "/".
        {"scratched and special odds",
         {{600, 590, 580, 570, 560}, {"00050", "  /  ", "00030", "*    ", " -"}},
         {1, 2, 3, 4, 5},
         {2, 5, 1, 4, 3},
         {55, 53, 43, 40, 35},
         {53, 35, 55, 40, 43},
         {"5.0", "/", "3.0", "*", "-"},
         {50, kScratchedOddsValue, 30, kStarOddsValue, kDashOddsValue}},
        // Odds ranks compare the texts: equal texts share a rank, equal values need not.
        {"odds ranks compare texts",
         {{600, 590, 580, 570}, {"00020", "00050", "00050", "  050"}},
         {1, 2, 3, 4},
         {1, 2, 2, 4},
         {55, 53, 43, 40},
         {55, 53, 43, 40},
         {"2.0", "5.0", "5.0", "5.0"},
         {20, 50, 50, 50}},
    };
    // Rating ranks and odds ranks are computed separately. The rIndex and oIndex points follow the
    // place a horse takes after tie-breaks, not its shared rank, so tied horses get different
    // points.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const RaceEvaluation ev = evaluate(c.field);
        EXPECT_EQ(perHorse(ev, [](auto& e) { return e.ratingRank; }), c.ratingRanks);
        EXPECT_EQ(perHorse(ev, [](auto& e) { return e.oddsRank; }), c.oddsRanks);
        EXPECT_EQ(perHorse(ev, [](auto& e) { return e.rIndex; }), c.rIndices);
        EXPECT_EQ(perHorse(ev, [](auto& e) { return e.oIndex; }), c.oIndices);
        EXPECT_EQ(oddsTexts(ev), c.oddsTexts);
        // In the third case, "  050" and "00050" both read as 50, yet the differing text puts "
        // 050" at rank 4 rather than tying at 2.
        EXPECT_EQ(perHorse(ev, [](auto& e) { return e.odds; }), c.odds);
    }
}

TEST(EvaluateRace, WithoutOddsNothingIsScored) {
    // Horses 2 and 3 share a rating, so the rating ranks 1, 2, 2, 4, 5 are expected even when
    // nothing else is computed.
    const Field rated{{600, 590, 590, 570, 560}, {"00020", "00030", "00040", "00050", "00060"}};
    struct Case {
        const char* name;
        std::optional<std::string> oddsLine;
    } cases[] = {
        {"no odds record for the race", std::nullopt},
        {"odds record with blank odds",
         oddsLineOf({{}, {"     ", "     ", "     ", "     ", "     "}})},
        {"favourite's odds blank", oddsLineOf({{}, {"00020", "     ", "00040", "00050", "00060"}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The view points into c.oddsLine, which lives for the whole loop iteration.
        std::optional<std::string_view> line;
        if (c.oddsLine)
            line = *c.oddsLine;
        const RaceEvaluation ev = EvaluateRace(0, entriesOf(rated), line, openRace());
        EXPECT_TRUE(ev.ratingAvailable);
        EXPECT_FALSE(ev.oddsAvailable);
        EXPECT_EQ(ev.pattern, Pattern::None);
        EXPECT_FALSE(ev.marksShown);
        EXPECT_EQ(ev.markedHorses, (std::array<int, 6>{}));
        EXPECT_FALSE(ev.quinellaAxis || ev.trifectaAxis || ev.trioAxis);
        EXPECT_EQ(perHorse(ev, [](auto& e) { return e.ratingRank; }),
                  (std::vector<int>{1, 2, 2, 4, 5}));
        // The sum of the three indices is 0 for every horse only if each index is 0, since none of
        // them is negative.
        EXPECT_EQ(perHorse(ev, [](auto& e) { return e.rIndex + e.oIndex + e.zvIndex; }),
                  (std::vector<int>{0, 0, 0, 0, 0}));
    }
    // With no odds record at all, every runner shares odds rank 1, the text "0.0" and a value of
    // 0.
    const RaceEvaluation noOdds = EvaluateRace(0, entriesOf(rated), std::nullopt, openRace());
    EXPECT_EQ(perHorse(noOdds, [](auto& e) { return e.oddsRank; }),
              (std::vector<int>{1, 1, 1, 1, 1}));
    EXPECT_EQ(oddsTexts(noOdds), (std::vector<std::string>(5, "0.0")));
    EXPECT_EQ(perHorse(noOdds, [](auto& e) { return e.odds; }), (std::vector<int>(5, 0)));
}

TEST(EvaluateRace, MarksShownOnlyForPredictableRaces) {
    struct Case {
        const char* name;
        const char* classText;
        const char* noPrediction;
        int unratedHorse; // 0: every horse rated
        bool favouritesRated, marksShown;
    } cases[] = {
        {"open race", "オープン", "0", 0, true, true},
        {"newcomer race", "新馬", "0", 0, true, false},
        {"no-prediction flag", "オープン", "1", 0, true, false},
        {"sixth favourite unrated", "オープン", "0", 6, false, false},
        {"seventh favourite unrated", "オープン", "0", 7, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // By odds, the worked example runs 1, 2, 4, 5, 3, 6, 7, 8, so horse 6 is the sixth
        // favourite and horse 7 the seventh. Only an unrated horse 6 clears favouritesRated.
        Field f = workedExample();
        if (c.unratedHorse)
            f.ratings[c.unratedHorse - 1] = 0;
        RaceHeader header = openRace();
        // The class text is given in UTF-8 and converted so it compares with the converted header
        // texts.
        header.classText = toCp932(c.classText);
        header.noPredictionFlag = c.noPrediction;
        const RaceEvaluation ev = evaluate(f, header);
        EXPECT_EQ(ev.favouritesRated, c.favouritesRated);
        EXPECT_EQ(ev.marksShown, c.marksShown);
        EXPECT_EQ(ev.pattern, Pattern::Favourite); // the pattern stays; it is only not shown
        // markedHorses[0] is horse 1 when marks are shown and 0 otherwise, so hidden marks leave
        // the mark places empty.
        EXPECT_EQ(ev.markedHorses[0], c.marksShown ? 1 : 0);
        EXPECT_EQ(MarksShown(ev, header), c.marksShown);
    }
    // A popularity entry can take horse 1's odds rank away.
    RaceEvaluation ev = evaluate(workedExample());
    // Clearing horse 1's odds rank alone turns MarksShown off, even for an open race that is
    // otherwise shown.
    ev.entries[0].oddsRank = 0;
    EXPECT_FALSE(MarksShown(ev, openRace()));
    // When every rating is 0, ratingAvailable is false and no pattern is chosen, though odds are
    // present.
    const RaceEvaluation unrated = evaluate({{0, 0, 0}, {"00020", "00030", "00040"}});
    EXPECT_FALSE(unrated.ratingAvailable);
    EXPECT_EQ(unrated.pattern, Pattern::None);
    EXPECT_FALSE(unrated.marksShown);
}

// Runners rated topRating, then 5 less per horse; horses 2 to 1 + tied share the second rating
// and the seventh odds place: they lag five places behind their rating rank.
Field gapField(int runners, int topRating, int topOdds, int tied, bool lastUnrated) {
    // Example: with 14 runners and tied = 1, horse 2 is rated top - 5 and horse 3 top - 10. The
    // odds order is 1, 3, 4, 5, 6, 7, 2, then 8 to 14, so horse 2 is second by rating and seventh
    // by odds.
    Field f;
    f.ratings.resize(runners);
    f.odds.resize(runners);
    for (int k = 1; k <= runners; ++k)
        f.ratings[k - 1] = k <= 1 + tied ? topRating - 5 * (k > 1) : topRating - 5 * (k - 1);
    // The odds order is the favourite, then the five horses after the tied group, then the tied
    // group, then the rest.
    std::vector<int> oddsOrder{1};
    for (int k = 2 + tied; k < 2 + tied + 5; ++k)
        oddsOrder.push_back(k);
    for (int k = 2; k < 2 + tied; ++k)
        oddsOrder.push_back(k);
    for (int k = 2 + tied + 5; k <= runners; ++k)
        oddsOrder.push_back(k);
    int value = topOdds;
    for (size_t p = 0; p < oddsOrder.size(); ++p) {
        const int k = oddsOrder[p];
        // Tied horses after horse 2 keep the previous value, so with tied = 2 horses 2 and 3 both
        // sit at odds place 7.
        const bool sameAsBefore = p > 0 && k >= 3 && k < 2 + tied; // the tied horses share odds
        if (!sameAsBefore && p > 0)
            value += 10;
        f.odds[k - 1] = odds(value);
    }
    // Zeroing the last rating leaves one unrated runner in the field without changing anyone's
    // odds.
    if (lastUnrated)
        f.ratings[runners - 1] = 0;
    return f;
}

TEST(EvaluateRace, GapHorses) {
    // A gap-horse text is the horse number, right-aligned in two places with a blank either side,
    // followed by the name.
    const std::string gap2 = " 2 " + horseName(2), gap3 = " 3 " + horseName(3),
                      gap4 = " 4 " + horseName(4);
    struct Case {
        const char* name;
        int runners, topRating, topOdds, tied;
        bool lastUnrated;
        std::array<std::string, 3> expected;
    } cases[] = {
        {"14 runners", 14, 530, 30, 1, false, {gap2, "", ""}},
        {"13 runners", 13, 530, 30, 1, false, {}},
        {"top rating 529", 14, 529, 30, 1, false, {}},
        {"top rating 670", 14, 670, 30, 1, false, {gap2, "", ""}},
        {"top rating 671", 14, 671, 30, 1, false, {}},
        {"top-rated horse at 2.9", 14, 600, 29, 1, false, {}},
        {"an unrated runner", 14, 600, 30, 1, true, {}},
        {"two tied", 16, 600, 30, 2, false, {gap2, gap3, ""}},
        {"four tied, three taken", 18, 600, 30, 4, false, {gap2, gap3, gap4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const RaceEvaluation ev =
            evaluate(gapField(c.runners, c.topRating, c.topOdds, c.tied, c.lastUnrated));
        EXPECT_EQ(ev.gapHorses, c.expected);
        // These checks confirm each field really puts horse 2 at rating rank 2 and odds rank 7, so
        // a missing gap horse comes from the tested rule and not from the field.
        EXPECT_EQ(ev.entries[1].ratingRank, 2);
        EXPECT_EQ(ev.entries[1].oddsRank, 7);
    }
}

TEST(EvaluateRace, MarkTextsAndValues) {
    struct Case {
        int position;
        const char* text;
        int value;
    } cases[] = {{0, "", 0},  {1, "◎", 10}, {2, "○", 9}, {3, "▲", 8},
                 {4, "△", 7}, {5, "×", 6},  {6, "×", 5}, {7, "", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.position);
        EXPECT_EQ(MarkText(c.position), toCp932(c.text));
        EXPECT_EQ(MarkValue(c.position), c.value);
    }
}

TEST(EvaluateRace, FrontRunnersAndEmptyRace) {
    std::vector<RunnerEvaluation> entries(4);
    entries[0].runningStyle = ZV_SJ("逃げ");
    entries[2].runningStyle = ZV_SJ("逃げ");
    entries[3].runningStyle = ZV_SJ("先行");
    // Only the two 逃げ entries count; the 先行 entry and the blank styles do not.
    EXPECT_EQ(FrontRunnerCount(entries), 2);
    // frontRunnerCount is filled even with no odds record.
    EXPECT_EQ(EvaluateRace(0, entries, std::nullopt, openRace()).frontRunnerCount, 2);

    // With no runners at all, no pattern is chosen and no marks are shown.
    const RaceEvaluation empty = EvaluateRace(1, {}, std::nullopt, openRace());
    EXPECT_EQ(empty.pattern, Pattern::None);
    EXPECT_FALSE(empty.marksShown);
    EXPECT_TRUE(empty.entries.empty());
}

} // namespace
} // namespace zv
