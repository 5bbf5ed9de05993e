// The JSON of a race as zv-cli first wrote it: a nlohmann document tree, dumped with an indent
// of one. The streaming writer must give these bytes exactly.
#include "ReferenceRaceJson.h"

#include "cli/RaceJson.h"
#include "dataset/Cp932.h"

#include <cstdio>

namespace zv::test {

using nlohmann::json;

namespace {

// Turns every CP932 text of any iterable container into a UTF-8 JSON string, in the container's
// order. An empty container gives an empty array, never null.
json texts(const auto& cp932Texts) {
    json a = json::array();
    for (const std::string_view t : cp932Texts)
        a.push_back(fromCp932(t));
    return a;
}

// The caller passes horseNumber as the entry's position plus one. The three past-run texts come
// from row, so e and row must describe the same runner.
json entryJson(int horseNumber, const RunnerEvaluation& e, const GridRow& row) {
    return {
        {"horseNumber", horseNumber},
        {"horseCode", e.horseCode},
        {"horseName", fromCp932(e.horseName)},
        {"rating", e.rating},
        {"ratingRank", e.ratingRank},
        {"oddsRank", e.oddsRank},
        {"oddsText", fromCp932(e.oddsText)},
        {"rIndex", e.rIndex},
        {"oIndex", e.oIndex},
        {"zvIndex", e.zvIndex},
        {"runningStyle", fromCp932(e.runningStyle)},
        {"distanceChange", fromCp932(e.distanceChange)},
        {"weight", fromCp932(e.weight)},
        {"jockey", fromCp932(e.jockey)},
        {"pastRunText",
         texts(std::array{PastRunText(row, 0), PastRunText(row, 1), PastRunText(row, 2)})},
    };
}

// A positional array rather than an object, so the order of these ten values is part of the format
// the writer must match.
json sortRowJson(const SortRow& s) {
    return json::array({s.horseNumber, s.markValue, fromCp932(s.weight), s.rating, s.ratingRank,
                        s.rIndex, s.odds, s.oddsRank, s.oIndex, s.zvIndex});
}

// bracketColours is null when the row has none; otherwise it is a pair of font colour then
// background colour. pastRunBackground keeps the row's order.
json rowJson(const GridRow& row) {
    json colours = nullptr;
    if (row.bracketColours)
        colours = json::array(
            {ColourText(row.bracketColours->font), ColourText(row.bracketColours->background)});
    json backgrounds = json::array();
    for (Colour c : row.pastRunBackground)
        backgrounds.push_back(ColourText(c));
    return {
        {"horseNumber", row.horseNumber},
        {"cells", texts(row.cells)},
        {"bracketColours", colours},
        {"pastRunBackground", backgrounds},
        {"layoffBorder",
         json::array({row.layoffBorder[0], row.layoffBorder[1], row.layoffBorder[2]})},
        {"profileText", fromCp932(row.profileText)},
        {"sortRow", sortRowJson(row.sortRow)},
    };
}

// Each table row becomes an array of converted cell texts, giving an array of arrays.
json statisticsTable(const StatisticsTable& t) {
    json a = json::array();
    for (const auto& row : t)
        a.push_back(texts(row));
    return a;
}

// The eleven modes for which orders are written. Each mode's integer value, as a string, is its
// key in clickOrders and showOrders.
const SortMode kModes[] = {SortMode::Bracket, SortMode::HorseNumber, SortMode::Weight,
                           SortMode::RIndex,  SortMode::Rating,      SortMode::RatingRank,
                           SortMode::OIndex,  SortMode::Odds,        SortMode::OddsRank,
                           SortMode::ZvIndex, SortMode::Mark};

// The header column whose clicks lead to `mode`, and how many clicks from mode 1.
struct ClickPath {
    GridColumn column;
    int clicks;
};
// Rating and Odds are second clicks on the RIndex and OIndex columns. For example, Odds means two
// clicks on OIndex, and the second click starts from whatever mode the first one chose.
ClickPath clickPathTo(SortMode mode) {
    switch (mode) {
    case SortMode::Bracket:
        return {GridColumn::Bracket, 1};
    case SortMode::HorseNumber:
        return {GridColumn::HorseNumber, 1};
    case SortMode::Weight:
        return {GridColumn::Name, 1};
    case SortMode::RIndex:
        return {GridColumn::RIndex, 1};
    case SortMode::Rating:
        return {GridColumn::RIndex, 2};
    case SortMode::RatingRank:
        return {GridColumn::RatingRank, 1};
    case SortMode::OIndex:
        return {GridColumn::OIndex, 1};
    case SortMode::Odds:
        return {GridColumn::OIndex, 2};
    case SortMode::OddsRank:
        return {GridColumn::OddsRank, 1};
    case SortMode::ZvIndex:
        return {GridColumn::ZvIndex, 1};
    case SortMode::Mark:
        return {GridColumn::Mark, 1};
    }
    // Reached only for a value outside the listed enumerators: one click on the horse-number
    // column.
    return {GridColumn::HorseNumber, 1};
}

json referenceHeaderJson(const RaceHeader& h) {
    return {
        {"dateText", fromCp932(h.dateText)},
        {"dateDigits", fromCp932(h.dateDigits)},
        {"venueName", fromCp932(h.venueName)},
        {"meetingText", fromCp932(h.meetingText)},
        {"raceNumberText", fromCp932(h.raceNumberText)},
        {"runnerCountText", fromCp932(h.runnerCountText)},
        {"trackText", fromCp932(h.trackText)},
        {"courseText", fromCp932(h.courseText)},
        {"distanceText", fromCp932(h.distanceText)},
        {"classText", fromCp932(h.classText)},
        {"gradeText", fromCp932(h.gradeText)},
        {"jpnFlag", fromCp932(h.jpnFlag)},
        {"noPredictionFlag", fromCp932(h.noPredictionFlag)},
        {"titleLine1", fromCp932(h.titleLine1)},
        {"titleLine2", fromCp932(h.titleLine2)},
        {"raceLine", fromCp932(h.raceLine)},
        {"shortDescription", fromCp932(h.shortDescription)},
        {"classOrNameText", fromCp932(h.classOrNameText)},
        {"menuCaption", fromCp932(h.menuCaption)},
    };
}

} // namespace

// nlohmann objects keep their keys sorted, so the dump lists keys alphabetically rather than in
// the order they are assigned here.
json ReferenceRaceJson(const RaceDay& day, const RaceView& view) {
    const RaceEvaluation& ev = view.evaluation;
    json j;
    j["index"] = view.raceIndex;
    // at() throws if raceIndex falls outside the day's headers, instead of reading past them.
    j["header"] = referenceHeaderJson(day.headers.at(static_cast<size_t>(view.raceIndex)));
    j["ratingAvailable"] = ev.ratingAvailable;
    j["oddsAvailable"] = ev.oddsAvailable;
    j["favouritesRated"] = ev.favouritesRated;
    j["marksShown"] = ev.marksShown;
    j["pattern"] = static_cast<int>(ev.pattern);
    j["frontRunnerCount"] = ev.frontRunnerCount;
    j["markedHorses"] = ev.markedHorses;
    j["gapHorses"] = texts(ev.gapHorses);
    j["quinellaAxis"] = ev.quinellaAxis;
    j["trifectaAxis"] = ev.trifectaAxis;
    j["trioAxis"] = ev.trioAxis;
    j["courseStatistics"] = {{"first", statisticsTable(ev.courseStatistics.first)},
                             {"second", statisticsTable(ev.courseStatistics.second)}};
    json entries = json::array();
    // Entries are numbered from 1 by position. view.rows.at(k) throws if the view has fewer rows
    // than the evaluation has entries.
    for (size_t k = 0; k < ev.entries.size(); ++k)
        entries.push_back(entryJson(static_cast<int>(k) + 1, ev.entries[k], view.rows.at(k)));
    j["entries"] = entries;
    j["picks"] = {{"quinella", view.picks.quinella},
                  {"trio", view.picks.trio},
                  {"trifecta", view.picks.trifecta}};
    j["picksDetail"] = texts(view.picksDetail);
    // Stays an empty object when the view has no panel, so the key is always present.
    json panel = json::object();
    if (view.panel) {
        // Each column fills three consecutive label keys from first: heading, first, second. For
        // example, trio at 5 gives lblKai5, lblKai6 and lblKai7.
        const auto column = [&panel](int first, const PicksColumn& c) {
            panel["lblKai" + std::to_string(first)] = fromCp932(c.heading);
            panel["lblKai" + std::to_string(first + 1)] = fromCp932(c.first);
            panel["lblKai" + std::to_string(first + 2)] = fromCp932(c.second);
        };
        column(0, view.panel->quinella);
        column(5, view.panel->trio);
        // Trifecta is optional; without it keys lblKai10 to lblKai12 are absent.
        if (view.panel->trifecta)
            column(10, *view.panel->trifecta);
    }
    j["panel"] = panel;

    json rows = json::array();
    // Horse numbers in the row order of view.rows. This is the starting order for every sort
    // below.
    std::vector<int> numberOrder;
    for (const GridRow& row : view.rows) {
        rows.push_back(rowJson(row));
        numberOrder.push_back(row.horseNumber);
    }
    json clickOrders = json::object(), showOrders = json::object();
    for (SortMode mode : kModes) {
        const std::string key = std::to_string(static_cast<int>(mode));
        // Clicked from a race shown in mode 1: follow the header clicks.
        std::vector<int> order = numberOrder;
        SortMode current = SortMode::HorseNumber;
        const ClickPath path = clickPathTo(mode);
        // Each click sorts the order the previous click left, so a two-click path re-sorts an
        // already sorted order. A header that offers no choice ends the path.
        bool changed = true;
        for (int c = 0; c < path.clicks; ++c) {
            const auto choice = SortChoiceForHeader(path.column, current, ev.favouritesRated);
            if (!choice) {
                changed = false;
                break;
            }
            order = ApplySortMode(view.rows, order, choice->mode, choice->direction);
            current = choice->mode;
        }
        // A mode gets a click order only when every click gave a choice and the last one landed on
        // that mode; otherwise its key is left out.
        if (changed && current == mode)
            clickOrders[key] = order;
        // Every mode gets a show order. Horse-number order is used as it is; other modes sort
        // numberOrder directly in ShowDirection's direction, independent of any clicks.
        showOrders[key] = mode == SortMode::HorseNumber
                              ? numberOrder
                              : ApplySortMode(view.rows, numberOrder, mode, ShowDirection(mode));
    }
    j["grid"] = {{"rows", rows}, {"clickOrders", clickOrders}, {"showOrders", showOrders}};
    return j;
}

} // namespace zv::test
