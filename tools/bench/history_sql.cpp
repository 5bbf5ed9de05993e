// The history work of a zv-cli command as an isql-fb script, the floor a command is measured
// against (tools/bench/history_server.sh):
//   history_sql inserts DAYDIR   the rows `zv-cli --home DAYDIR batch` inserts, one INSERT a row
//                                and a COMMIT after each race (the batch's transaction per race);
//   history_sql selects FOLDER   the lookups `zv-cli report FOLDER` makes, one SELECT a run seen.
// Both come from the same code the commands run (the day's evaluation, the report's walk over
// the season), so the script's statements are the command's, without the program around them.
#include "dataset/RaceDay.h"
#include "history/RaceDayBatch.h"
#include "report/SeasonReport.h"
#include "view/RaceView.h"

#include <cstdio>
#include <string>

namespace {

// A text for an SQL string literal (the odds texts are digits and a point; quotes doubled anyway).
std::string Quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("''") : std::string(1, c);
    return out + "'";
}

int Inserts(const std::string& folder) {
    zv::RaceDay day;
    auto loaded = zv::LoadDataSet(day, folder);
    if (!loaded || !loaded->loaded || !zv::FirstRaceOddsMatch(day)) {
        std::fprintf(stderr, "history_sql: no race day with odds in %s\n", folder.c_str());
        return 1;
    }
    zv::DayWalkOptions walk(zv::RaceViewOptions{folder, {}, {}});
    long rows = 0;
    for (int r = 0; r < day.raceCount; ++r) {
        auto view = zv::BuildRaceView(day, r, walk.options());
        const zv::RaceHeader& header = day.headers[static_cast<size_t>(r)];
        if (!view || !zv::WritesHistory(header, view->evaluation))
            continue;
        for (const zv::RunnerEvaluation& e : view->evaluation.entries) {
            std::printf("INSERT INTO ZV_DB VALUES(%d, %s, %s, %d, %d, %d);\n", e.horseCode,
                        header.dateDigits.c_str(), Quoted(e.oddsText).c_str(), e.oddsRank, e.rating,
                        e.ratingRank);
            ++rows;
        }
        std::printf("COMMIT;\n");
    }
    std::fprintf(stderr, "history_sql: %ld rows\n", rows);
    return 0;
}

int Selects(const std::string& folder) {
    const auto days = zv::ListSeasonDays(folder);
    long lookups = 0;
    // The report asks its lookup once for every run seen; here the lookup writes the query.
    const zv::HistoryRowLookup record = [&](int horseCode, int ymd) {
        std::printf("SELECT YMD, ODDS, O_RANK, RATING, R_RANK FROM ZV_DB WHERE UMACODE = %d AND "
                    "YMD = %d;\n",
                    horseCode, ymd);
        ++lookups;
        return std::optional<zv::HistoryRow>{};
    };
    const zv::HitRateReport report = zv::ReportSeason(days, {}, record);
    if (report.daysRead == 0) {
        std::fprintf(stderr, "history_sql: no race day in %s\n", folder.c_str());
        return 1;
    }
    std::fprintf(stderr, "history_sql: %d days, %ld lookups\n", report.daysRead, lookups);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::string what = argc == 3 ? argv[1] : "";
    if (what == "inserts")
        return Inserts(argv[2]);
    if (what == "selects")
        return Selects(argv[2]);
    std::fprintf(stderr, "usage: history_sql inserts DAYDIR | selects FOLDER\n");
    return 2;
}
