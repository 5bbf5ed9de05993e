#include "sample/SampleSeason.h"

#include "dataset/TextHelpers.h"
#include "sample/DayBuilder.h"

#include <algorithm>
#include <map>
#include <numeric>

namespace zv {
namespace {

using sampling::DayBuilder;
using sampling::Horse;
using sampling::Race;
using sampling::Random;

// Odds texts are five digits of tenths, or a mark ("/", "*", "-") that sorts last.
int OddsValue(const std::string& oddsText) {
    int value = 0;
    return TryToInt(oddsText, value) ? value : 99999;
}

// Runner indices by rating, best first (ratings are distinct on a season day).
std::vector<size_t> RatingOrder(const Race& race) {
    std::vector<size_t> order(race.horses.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return race.horses[a].rating > race.horses[b].rating;
    });
    return order;
}

// The finishing order: the winner drawn with the planted chances by rating rank, the others
// at random. Returns each runner's finishing position.
std::vector<int> DrawFinish(const Race& race, const std::array<int, 5>& winPercent,
                            Random& random) {
    const std::vector<size_t> byRating = RatingOrder(race);
    const size_t n = byRating.size();
    const int draw = static_cast<int>(random.below(100));
    size_t winnerRank = n; // past the planted ranks: any other runner, evenly
    int cumulative = 0;
    for (size_t r = 0; r < winPercent.size() && r < n; ++r) {
        cumulative += winPercent[r];
        if (draw < cumulative) {
            winnerRank = r;
            break;
        }
    }
    if (winnerRank == n)
        winnerRank = winPercent.size() + random.below(n - winPercent.size());
    std::vector<size_t> others;
    for (size_t r = 0; r < n; ++r)
        if (r != winnerRank)
            others.push_back(byRating[r]);
    random.shuffle(others);
    std::vector<int> finish(n, 0);
    finish[byRating[winnerRank]] = 1;
    for (size_t k = 0; k < others.size(); ++k)
        finish[others[k]] = static_cast<int>(k) + 2;
    return finish;
}

std::vector<int> Popularity(const Race& race) {
    std::vector<size_t> order(race.horses.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return OddsValue(race.horses[a].oddsText) < OddsValue(race.horses[b].oddsText);
    });
    std::vector<int> popularity(order.size());
    for (size_t p = 0; p < order.size(); ++p)
        popularity[order[p]] = static_cast<int>(p) + 1;
    return popularity;
}

} // namespace

std::vector<std::vector<SampleFile>> BuildSampleSeason(const SeasonOptions& options) {
    DayBuilder builder(options.seed);
    Random& random = builder.random();
    std::map<std::string, Horse> stable; // every horse that ran, as it stands after its last run
    std::vector<std::string> resting;    // codes of the stable's horses not entered yet today
    std::vector<std::vector<SampleFile>> days;

    const int firstSunday = sampling::DaysFromCivil(2010, 1, 3);
    for (int d = 0; d < options.days; ++d) {
        builder.PlanSeasonDay(firstSunday + 7 * d, 8);
        std::vector<Race>& races = builder.races();

        // About half of the runners come back from earlier in the season, keeping today's
        // entry (rating, odds, bracket, weight, jockey) and bringing their own past runs.
        resting.clear();
        for (const auto& [code, horse] : stable)
            resting.push_back(code);
        random.shuffle(resting);
        for (Race& race : races) {
            for (Horse& slot : race.horses) {
                if (resting.empty() || !random.chance(50))
                    continue;
                Horse back = stable[resting.back()];
                resting.pop_back();
                back.bracket = slot.bracket;
                back.rating = slot.rating;
                back.oddsText = slot.oddsText;
                back.weightTenths = slot.weightTenths;
                back.jockey = slot.jockey;
                slot = std::move(back);
            }
        }
        days.push_back(builder.DayFiles());

        // The day's results become the first past run of every runner.
        for (const Race& race : races) {
            const std::vector<int> finish =
                DrawFinish(race, options.winPercentByRatingRank, random);
            const std::vector<int> popularity = Popularity(race);
            for (size_t k = 0; k < race.horses.size(); ++k) {
                Horse horse = race.horses[k];
                auto run = builder.RunOf(race, k, finish[k]);
                run.popularity = popularity[k];
                horse.runs.insert(horse.runs.begin(), run);
                if (horse.runs.size() > 5)
                    horse.runs.resize(5);
                stable[horse.code] = std::move(horse);
            }
        }
    }
    return days;
}

bool WriteSampleSeason(const std::string& outDir, const SeasonOptions& options,
                       std::string& error) {
    const auto days = BuildSampleSeason(options);
    for (size_t d = 0; d < days.size(); ++d)
        if (!sampling::WriteSampleFiles(outDir + "/day" + TwoDigits(static_cast<int>(d) + 1),
                                        days[d], error))
            return false;
    return true;
}

} // namespace zv
