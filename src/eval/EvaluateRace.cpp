#include "eval/EvaluateRace.h"

#include "dataset/Cp932.h"
#include "dataset/Records.h"
#include "dataset/TextHelpers.h"

#include <algorithm>
#include <array>
#include <numeric>

namespace zv {
namespace {

using PointTable = std::array<int, 18>;

// Points by place 1 to 18 in an order. The tables are deliberately not monotonic.
constexpr PointTable kStandardPoints{55, 53, 43, 40, 35, 32, 28, 26, 20,
                                     24, 18, 11, 14, 8,  10, 5,  5,  3};
constexpr PointTable kUpsetPoints{55, 43, 40, 28, 53, 26, 35, 24, 20,
                                  32, 18, 11, 14, 8,  10, 5,  5,  3};
constexpr PointTable kLongShotPoints{20, 53, 43, 28, 55, 32, 40, 26, 24,
                                     35, 18, 11, 14, 8,  10, 5,  5,  3};

constexpr int kFavouriteOddsBelow = 30; // odds below 3.0 make a race 本命
constexpr int kLongShotZvAtMost = 98;   // a best ZV index this low makes a race 大穴
constexpr int kGapMinimumRunners = 14;
constexpr int kGapMinimumOdds = 30; // the top-rated horse must pay 3.0 or more
constexpr int kGapRatingLow = 530;
constexpr int kGapRatingHigh = 670;
constexpr int kGapRankLag = 5;

// One runner's row of the evaluation table. Small and without a string of its own: a race's
// rows then fit in an allocation that the allocator recycles from race to race.
struct Row {
    int horseNumber = 0;
    int rating = 0;
    // The odds text as read (a view of the odds line), specials replaced; empty without odds.
    std::string_view oddsCell;
    int odds = 0;
    int publicRank = 0; // entered by the user, 0 when the race is evaluated on its odds
    int ratingRank = 0;
    int oddsRank = 0;
    int rIndex = 0;
    int oIndex = 0;
    int zvIndex = 0;
};

int points(const PointTable& table, size_t place) {
    // More than 18 runners do not occur in the service's data; extra places score nothing.
    return place < table.size() ? table[place] : 0;
}

std::string_view oddsCell(std::string_view oddsLine, int horseNumber) {
    static_assert(kScratchedOddsValue == 99999 && kStarOddsValue == 99998 &&
                  kDashOddsValue == 99997);
    const std::string_view raw = Field(oddsLine, OddsRecord::winOdds(horseNumber - 1));
    const std::string_view mark = TrimView(raw);
    if (mark == "/")
        return "99999";
    if (mark == "*")
        return "99998";
    if (mark == "-")
        return "99997";
    return raw;
}

std::string oddsText(const Row& row, bool haveOdds) {
    if (!haveOdds)
        return "0.0";
    switch (row.odds) {
    case kScratchedOddsValue:
        return "/";
    case kStarOddsValue:
        return "*";
    case kDashOddsValue:
        return "-";
    default:
        return FormatTenths(row.odds);
    }
}

bool oddsBefore(const Row& a, const Row& b) {
    if (a.publicRank != b.publicRank)
        return a.publicRank < b.publicRank;
    if (a.odds != b.odds)
        return a.odds < b.odds;
    if (a.rating != b.rating)
        return a.rating > b.rating;
    return a.horseNumber < b.horseNumber;
}

// The rows by odds. The order breaks every tie by horse number, so any sort gives the same order.
std::vector<size_t> oddsOrderOf(const std::vector<Row>& rows) {
    std::vector<size_t> order(rows.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::sort(order.begin(), order.end(),
              [&](size_t a, size_t b) { return oddsBefore(rows[a], rows[b]); });
    return order;
}

// The rows of `oddsOrder` by `value`, highest first, rows of equal value in the odds order. That
// is the rating order (ties by odds, then horse number) and the ZV order (ties as in the odds
// order), each made with one comparison of ints where the full orders compare three fields.
// An insertion sort: it keeps equal rows in order without the buffer std::stable_sort takes, and
// the service's races have no more than 18 runners.
template <int Row::*value>
std::vector<size_t> highestFirst(const std::vector<Row>& rows,
                                 const std::vector<size_t>& oddsOrder) {
    std::vector<size_t> order = oddsOrder;
    for (size_t i = 1; i < order.size(); ++i) {
        const size_t moving = order[i];
        const int v = rows[moving].*value;
        size_t j = i;
        for (; j > 0 && rows[order[j - 1]].*value < v; --j)
            order[j] = order[j - 1];
        order[j] = moving;
    }
    return order;
}

void score(std::vector<Row>& rows, const std::vector<size_t>& oddsOrder,
           const std::vector<size_t>& ratingOrder, const PointTable& table) {
    for (size_t p = 0; p < oddsOrder.size(); ++p)
        rows[oddsOrder[p]].oIndex = points(table, p);
    for (size_t p = 0; p < ratingOrder.size(); ++p)
        rows[ratingOrder[p]].rIndex = points(table, p);
}

std::vector<size_t> sumIndices(std::vector<Row>& rows, const std::vector<size_t>& oddsOrder) {
    for (Row& row : rows)
        row.zvIndex = row.rIndex + row.oIndex;
    return highestFirst<&Row::zvIndex>(rows, oddsOrder);
}

std::string gapText(const Row& row, const std::vector<RunnerEvaluation>& entries) {
    return PadLeft(std::to_string(row.horseNumber), 2) + " " +
           entries[row.horseNumber - 1].horseName;
}

} // namespace

const char* MarkSymbol(int position) {
    static const char* const symbols[kMarkCount] = {"◎", "○", "▲", "△", "×", "×"};
    return position >= 1 && position <= kMarkCount ? symbols[position - 1] : "";
}

const std::string& MarkText(int position) {
    static const auto texts = [] {
        std::array<std::string, kMarkCount + 1> converted; // [0]: no mark
        for (int p = 1; p <= kMarkCount; ++p)
            converted[static_cast<size_t>(p)] = toCp932(MarkSymbol(p));
        return converted;
    }();
    return texts[position >= 1 && position <= kMarkCount ? static_cast<size_t>(position) : 0];
}

int MarkValue(int position) {
    return position >= 1 && position <= kMarkCount ? 11 - position : 0;
}

int MarkPosition(const RaceEvaluation& evaluation, int horseNumber) {
    if (horseNumber <= 0)
        return 0;
    for (int p = 0; p < kMarkCount; ++p)
        if (evaluation.markedHorses[p] == horseNumber)
            return p + 1;
    return 0;
}

int FrontRunnerCount(const std::vector<RunnerEvaluation>& entries) {
    return static_cast<int>(
        std::count_if(entries.begin(), entries.end(),
                      [](const RunnerEvaluation& e) { return e.runningStyle == ZV_SJ("逃げ"); }));
}

AxisFlags AxisFlagsFor(Pattern pattern, int bestZv, int secondZv) {
    if (pattern == Pattern::Favourite)
        return {};
    return {bestZv >= 106 && bestZv - secondZv <= 10, bestZv >= 108 && bestZv <= 110,
            bestZv >= 108 && bestZv - secondZv >= 12};
}

bool ArePublicRanks(const std::vector<int>& ranks, size_t runners) {
    return ranks.size() == runners && std::all_of(ranks.begin(), ranks.end(), [&](int rank) {
               return rank >= 1 && static_cast<size_t>(rank) <= runners;
           });
}

bool MarksShown(const RaceEvaluation& evaluation, const RaceHeader& header) {
    return header.classText != ZV_SJ("新馬") && evaluation.favouritesRated &&
           !evaluation.entries.empty() && evaluation.entries[0].oddsRank != 0 &&
           evaluation.ratingAvailable && evaluation.oddsAvailable && header.noPredictionFlag != "1";
}

RaceEvaluation EvaluateRace(int raceIndex, std::vector<RunnerEvaluation> entries,
                            std::optional<std::string_view> oddsLine, const RaceHeader& header,
                            CourseStatistics&& courseStatistics,
                            const std::vector<int>* publicRanks) {
    // Made with its statistics in place: the "0.0" tables made first and replaced then cost as
    // much as ranking the race.
    RaceEvaluation ev{.raceIndex = raceIndex,
                      .entries = std::move(entries),
                      .courseStatistics = std::move(courseStatistics)};
    ev.frontRunnerCount = FrontRunnerCount(ev.entries);
    const int n = static_cast<int>(ev.entries.size());
    const bool haveOdds = oddsLine.has_value();
    const bool ranked = publicRanks && ArePublicRanks(*publicRanks, ev.entries.size());

    std::vector<Row> rows(n);
    for (int k = 1; k <= n; ++k) {
        Row& row = rows[k - 1];
        row.horseNumber = k;
        row.rating = ev.entries[k - 1].rating;
        if (haveOdds) {
            row.oddsCell = oddsCell(*oddsLine, k);
            row.odds = ToIntOrZero(row.oddsCell);
        }
        if (ranked)
            row.publicRank = (*publicRanks)[static_cast<size_t>(k - 1)];
    }

    const std::vector<size_t> oddsOrder = oddsOrderOf(rows);
    const std::vector<size_t> ratingOrder = highestFirst<&Row::rating>(rows, oddsOrder);
    const int topRating = n > 0 ? rows[ratingOrder[0]].rating : 0;
    ev.ratingAvailable = topRating != 0;
    // Competition ranks (1, 2, 2, 4): a row equal to the one above shares its rank.
    for (size_t p = 0; p < ratingOrder.size(); ++p) {
        Row& row = rows[ratingOrder[p]];
        const Row* previous = p > 0 ? &rows[ratingOrder[p - 1]] : nullptr;
        row.ratingRank = previous && previous->rating == row.rating ? previous->ratingRank
                                                                    : static_cast<int>(p) + 1;
    }

    ev.oddsAvailable = ranked || (n > 0 && !TrimView(rows[oddsOrder[0]].oddsCell).empty());
    ev.favouritesRated = true;
    for (size_t p = 0; p < oddsOrder.size() && p < 6; ++p)
        if (rows[oddsOrder[p]].rating == 0)
            ev.favouritesRated = false;
    const bool someUnrated =
        std::any_of(rows.begin(), rows.end(), [](const Row& r) { return r.rating == 0; });
    // Odds ranks compare the texts as read, not their values; entered ranks are taken as they are.
    for (size_t p = 0; p < oddsOrder.size(); ++p) {
        Row& row = rows[oddsOrder[p]];
        const Row* previous = p > 0 ? &rows[oddsOrder[p - 1]] : nullptr;
        if (ranked)
            row.oddsRank = row.publicRank;
        else
            row.oddsRank = previous && previous->oddsCell == row.oddsCell ? previous->oddsRank
                                                                          : static_cast<int>(p) + 1;
    }
    // The conditions on a price: with entered ranks and no delivered odds there is no price.
    const bool pricedFavourite = !ranked || haveOdds;
    const Row* topRated = n > 0 ? &rows[ratingOrder[0]] : nullptr;
    const bool topRatedBacked =
        topRated &&
        (ranked && !haveOdds ? topRated->publicRank == 1 : topRated->odds < kGapMinimumOdds);

    if (ev.ratingAvailable && ev.oddsAvailable) {
        const auto leading = std::count_if(rows.begin(), rows.end(), [](const Row& r) {
            return r.ratingRank <= 4 || r.oddsRank <= 4;
        });
        if (leading > 5)
            ev.pattern = Pattern::Upset;
        else if (pricedFavourite && rows[oddsOrder[0]].odds < kFavouriteOddsBelow)
            ev.pattern = Pattern::Favourite;
        else
            ev.pattern = Pattern::Expected;
    }
    if (ev.pattern != Pattern::None)
        score(rows, oddsOrder, ratingOrder, kStandardPoints);

    // GAP horses: well rated, little backed, in a large field with a believable top rating.
    if (n >= kGapMinimumRunners && !topRatedBacked && !someUnrated && topRating >= kGapRatingLow &&
        topRating <= kGapRatingHigh) {
        for (size_t p = 0; p < ratingOrder.size(); ++p) {
            const Row& first = rows[ratingOrder[p]];
            if (first.oddsRank - first.ratingRank < kGapRankLag)
                continue;
            ev.gapHorses[0] = gapText(first, ev.entries);
            for (size_t g = 1; g < ev.gapHorses.size() && p + g < ratingOrder.size(); ++g) {
                const Row& next = rows[ratingOrder[p + g]];
                if (next.oddsRank != first.oddsRank || next.ratingRank != first.ratingRank)
                    break;
                ev.gapHorses[g] = gapText(next, ev.entries);
            }
            break;
        }
    }

    std::vector<size_t> zvOrder = sumIndices(rows, oddsOrder);
    const int bestZv = n > 0 ? rows[zvOrder[0]].zvIndex : 0;
    if (bestZv <= kLongShotZvAtMost && ev.ratingAvailable && ev.oddsAvailable) {
        ev.pattern = Pattern::LongShot;
        score(rows, oddsOrder, ratingOrder, kLongShotPoints);
        zvOrder = sumIndices(rows, oddsOrder);
    } else if (ev.pattern == Pattern::Upset) {
        score(rows, oddsOrder, ratingOrder, kUpsetPoints);
        zvOrder = sumIndices(rows, oddsOrder);
    }

    const AxisFlags axis = AxisFlagsFor(ev.pattern, n > 0 ? rows[zvOrder[0]].zvIndex : 0,
                                        n > 1 ? rows[zvOrder[1]].zvIndex : 0);
    ev.quinellaAxis = axis.quinella;
    ev.trifectaAxis = axis.trifecta;
    ev.trioAxis = axis.trio;

    // In a 大穴 race the top ZV horse is passed over: ◎ goes to the second.
    const size_t firstMarked = ev.pattern == Pattern::LongShot ? 1 : 0;
    for (size_t m = 0; m < kMarkCount && firstMarked + m < zvOrder.size(); ++m)
        ev.markedHorses[m] = rows[zvOrder[firstMarked + m]].horseNumber;

    for (int k = 0; k < n; ++k) {
        RunnerEvaluation& e = ev.entries[k];
        const Row& row = rows[k];
        e.ratingRank = row.ratingRank;
        e.oddsRank = row.oddsRank;
        e.oddsText = oddsText(row, haveOdds);
        e.odds = row.odds;
        e.rIndex = row.rIndex;
        e.oIndex = row.oIndex;
        e.zvIndex = row.zvIndex;
    }

    ev.marksShown = MarksShown(ev, header);
    if (!ev.marksShown)
        ev.markedHorses.fill(0);
    return ev;
}

} // namespace zv
