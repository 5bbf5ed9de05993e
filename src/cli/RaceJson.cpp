/*
 * Writes one evaluated race as a JSON document through JsonWriter, with no tree in between.
 * WriteRaceJson walks the race's evaluation and view and writes every object's keys by hand in
 * byte order, so nothing needs sorting. Entries are written before the grid. Each entry's three
 * past-run texts are kept as positions in the writer's buffer, so the grid rows can copy those
 * bytes instead of converting the same CP932 text again. The grid also holds, for each sort mode,
 * the horse order reached by clicking headers from the horse-number order, and the order that mode
 * shows directly.
 */
#include "cli/RaceJson.h"

#include <charconv>
#include <utility>

namespace zv {

namespace {

// An array of CP932 texts, each converted to UTF-8; an empty range gives [].
void cp932Texts(JsonWriter& w, const auto& cp932Texts) {
    w.beginArray();
    for (const std::string& t : cp932Texts)
        w.cp932Text(t);
    w.endArray();
}

// An array whose elements go to the one-argument value overloads, so they must be int or bool.
void numbers(JsonWriter& w, const auto& values) {
    w.beginArray();
    for (const auto v : values)
        w.value(v);
    w.endArray();
}

// Keys in byte order, every member a CP932 text converted to UTF-8, the flags included.
void writeHeader(JsonWriter& w, const RaceHeader& h) {
    w.beginObject();
    w.cp932Member("classOrNameText", h.classOrNameText);
    w.cp932Member("classText", h.classText);
    w.cp932Member("courseText", h.courseText);
    w.cp932Member("dateDigits", h.dateDigits);
    w.cp932Member("dateText", h.dateText);
    w.cp932Member("distanceText", h.distanceText);
    w.cp932Member("gradeText", h.gradeText);
    w.cp932Member("jpnFlag", h.jpnFlag);
    w.cp932Member("meetingText", h.meetingText);
    w.cp932Member("menuCaption", h.menuCaption);
    w.cp932Member("noPredictionFlag", h.noPredictionFlag);
    w.cp932Member("raceLine", h.raceLine);
    w.cp932Member("raceNumberText", h.raceNumberText);
    w.cp932Member("runnerCountText", h.runnerCountText);
    w.cp932Member("shortDescription", h.shortDescription);
    w.cp932Member("titleLine1", h.titleLine1);
    w.cp932Member("titleLine2", h.titleLine2);
    w.cp932Member("trackText", h.trackText);
    w.cp932Member("venueName", h.venueName);
    w.endObject();
}

// Where an entry's past-run texts were written, by run, for its grid row to copy.
using PastRunsWritten = std::array<JsonWriter::Written, 3>;

// horseNumber is the entry's position plus one, given by the caller, not read from the row. The
// three past-run texts come from the grid row, and their buffer positions are returned for
// writeRow to copy.
PastRunsWritten writeEntry(JsonWriter& w, int horseNumber, const RunnerEvaluation& e,
                           const GridRow& row) {
    PastRunsWritten pastRuns;
    w.beginObject();
    w.cp932Member("distanceChange", e.distanceChange);
    w.member("horseCode", e.horseCode);
    w.cp932Member("horseName", e.horseName);
    w.member("horseNumber", horseNumber);
    w.cp932Member("jockey", e.jockey);
    w.member("oIndex", e.oIndex);
    w.member("oddsRank", e.oddsRank);
    w.cp932Member("oddsText", e.oddsText);
    w.key("pastRunText");
    w.beginArray();
    for (int run = 0; run < 3; ++run)
        pastRuns[static_cast<size_t>(run)] = w.cp932TextKept(PastRunText(row, run));
    w.endArray();
    w.member("rIndex", e.rIndex);
    w.member("rating", e.rating);
    w.member("ratingRank", e.ratingRank);
    w.cp932Member("runningStyle", e.runningStyle);
    w.cp932Member("weight", e.weight);
    w.member("zvIndex", e.zvIndex);
    w.endObject();
    return pastRuns;
}

// A positional array with no keys: horse number, mark value, weight text, then rating, rating
// rank, R index, odds, odds rank, O index and ZV index. Only their order tells the fields apart.
void writeSortRow(JsonWriter& w, const SortRow& s) {
    w.beginArray();
    w.value(s.horseNumber);
    w.value(s.markValue);
    w.cp932Text(s.weight);
    for (int v : {s.rating, s.ratingRank, s.rIndex, s.odds, s.oddsRank, s.oIndex, s.zvIndex})
        w.value(v);
    w.endArray();
}

// Keys in byte order. bracketColours is null when the row has none, else [font, background] as
// #RRGGBB texts.
void writeRow(JsonWriter& w, const GridRow& row, const PastRunsWritten& pastRuns) {
    w.beginObject();
    w.key("bracketColours");
    if (row.bracketColours) {
        w.beginArray();
        w.text(ColourText(row.bracketColours->font));
        w.text(ColourText(row.bracketColours->background));
        w.endArray();
    } else {
        w.null();
    }
    w.key("cells");
    w.beginArray();
    for (size_t c = 0; c < row.cells.size(); ++c) {
        if (PastRunSlot(static_cast<GridColumn>(c))) {
            // Past-run columns map back from PastRun1: that column is run 0 and each column before
            // it is the next run back. The text is copied from the entry's output unless the
            // writer flushed since, in which case the cell is converted afresh.
            const size_t run = ColumnIndex(GridColumn::PastRun1) - c;
            w.cp932TextAgain(pastRuns[run], row.cells[c]);
        } else {
            w.cp932Text(row.cells[c]);
        }
    }
    w.endArray();
    w.member("horseNumber", row.horseNumber);
    w.key("layoffBorder");
    w.beginArray();
    for (bool b : row.layoffBorder)
        w.value(b);
    w.endArray();
    w.key("pastRunBackground");
    w.beginArray();
    for (Colour c : row.pastRunBackground)
        w.text(ColourText(c));
    w.endArray();
    w.cp932Member("profileText", row.profileText);
    w.key("sortRow");
    writeSortRow(w, row.sortRow);
    w.endObject();
}

// An array of rows, each an array of CP932 texts.
void writeStatisticsTable(JsonWriter& w, const StatisticsTable& t) {
    w.beginArray();
    for (const auto& row : t)
        cp932Texts(w, row);
    w.endArray();
}

// The modes in the byte order of their numbers written out ("0", "1", "10", "11", "2", ...), the
// order of the keys of their JSON objects: written in this order, the orders need no sorting
// (the reference serialisation test holds the keys to that order).
const SortMode kModes[] = {SortMode::Bracket, SortMode::HorseNumber, SortMode::ZvIndex,
                           SortMode::Mark,    SortMode::Weight,      SortMode::RIndex,
                           SortMode::Rating,  SortMode::RatingRank,  SortMode::OIndex,
                           SortMode::Odds,    SortMode::OddsRank};

// The header column whose clicks lead to `mode`, and how many clicks from mode 1.
struct ClickPath {
    GridColumn column;
    int clicks;
};
// Modes reached by a second click on the same column have clicks 2: Rating is the second click on
// RIndex, and Odds the second on OIndex.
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
    // Reached only for a value outside the listed modes: one click on the horse-number column.
    return {GridColumn::HorseNumber, 1};
}

// An order of horse numbers under the key of its mode, in the order of kModes.
using KeyedOrder = std::pair<SortMode, std::vector<int>>;

// Each mode's key is its number in decimal. Members keep the vector's order, which writeGrid
// builds in kModes order.
void writeOrders(JsonWriter& w, const std::vector<KeyedOrder>& orders) {
    w.beginObject();
    for (const auto& [mode, order] : orders) {
        char key[8];
        const char* end = std::to_chars(key, key + sizeof key, static_cast<int>(mode)).ptr;
        w.key(std::string_view(key, static_cast<size_t>(end - key)));
        numbers(w, order);
    }
    w.endObject();
}

// Every mode gets a show order: the rows' horse numbers sorted by that mode in its own direction,
// or left as the rows list them for HorseNumber. A click order is kept only when every click on
// the column, starting from HorseNumber, is accepted and the last one lands on that very mode.
void writeGrid(JsonWriter& w, const RaceView& view, const std::vector<PastRunsWritten>& pastRuns) {
    const RaceEvaluation& ev = view.evaluation;
    std::vector<int> numberOrder;
    for (const GridRow& row : view.rows)
        numberOrder.push_back(row.horseNumber);
    std::vector<KeyedOrder> clickOrders, showOrders;
    for (SortMode mode : kModes) {
        // Clicked from a race shown in mode 1: follow the header clicks.
        std::vector<int> order = numberOrder;
        SortMode current = SortMode::HorseNumber;
        const ClickPath path = clickPathTo(mode);
        bool changed = true;
        for (int c = 0; c < path.clicks; ++c) {
            const auto choice = SortChoiceForHeader(path.column, current, ev.favouritesRated);
            // A header that offers no choice from the current mode (SortChoiceForHeader also sees
            // favouritesRated) leaves this mode without a click order.
            if (!choice) {
                changed = false;
                break;
            }
            // Each click sorts the order left by the click before it, so a second click works from
            // the first click's result.
            order = ApplySortMode(view.rows, order, choice->mode, choice->direction);
            current = choice->mode;
        }
        if (changed && current == mode)
            clickOrders.emplace_back(mode, std::move(order));
        showOrders.emplace_back(
            mode, mode == SortMode::HorseNumber
                      ? numberOrder
                      : ApplySortMode(view.rows, numberOrder, mode, ShowDirection(mode)));
    }
    w.beginObject();
    w.key("clickOrders");
    writeOrders(w, clickOrders);
    w.key("rows");
    w.beginArray();
    for (size_t k = 0; k < view.rows.size(); ++k)
        writeRow(w, view.rows[k], pastRuns.at(k));
    w.endArray();
    w.key("showOrders");
    writeOrders(w, showOrders);
    w.endObject();
}

} // namespace

// Six uppercase hex digits after '#', the lowest nibble last; bits above the 24th are dropped.
// E.g. 0x12AB3C: k=0 puts C at text[6], and k=5 puts 1 at text[1], giving "#12AB3C".
std::string ColourText(Colour colour) {
    // By hand rather than snprintf("#%06X"): every grid row writes five of them.
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string text(7, '#');
    for (int k = 0; k < 6; ++k)
        text[static_cast<size_t>(6 - k)] = kHex[(colour >> (4 * k)) & 0xF];
    return text;
}

// Top-level keys in byte order. Entries come before grid because the grid rows copy the past-run
// texts that the entries wrote. Rows and entries must match one to one: at() throws if either side
// runs short.
void WriteRaceJson(JsonWriter& w, const RaceDay& day, const RaceView& view) {
    const RaceEvaluation& ev = view.evaluation;
    w.beginObject();
    w.key("courseStatistics");
    w.beginObject();
    w.key("first");
    writeStatisticsTable(w, ev.courseStatistics.first);
    w.key("second");
    writeStatisticsTable(w, ev.courseStatistics.second);
    w.endObject();
    w.key("entries");
    w.beginArray();
    std::vector<PastRunsWritten> pastRuns;
    pastRuns.reserve(ev.entries.size());
    for (size_t k = 0; k < ev.entries.size(); ++k)
        pastRuns.push_back(writeEntry(w, static_cast<int>(k) + 1, ev.entries[k], view.rows.at(k)));
    w.endArray();
    w.member("favouritesRated", ev.favouritesRated);
    w.member("frontRunnerCount", ev.frontRunnerCount);
    w.key("gapHorses");
    cp932Texts(w, ev.gapHorses);
    w.key("grid");
    writeGrid(w, view, pastRuns);
    w.key("header");
    // The day's header at the race's index; at() throws when the index lies past the headers.
    writeHeader(w, day.headers.at(static_cast<size_t>(view.raceIndex)));
    w.member("index", view.raceIndex);
    w.key("markedHorses");
    numbers(w, ev.markedHorses);
    w.member("marksShown", ev.marksShown);
    w.member("oddsAvailable", ev.oddsAvailable);
    w.key("panel");
    w.beginObject();
    // The panel under the names of its labels in the window, in byte order of the names.
    if (const auto& panel = view.panel) {
        w.cp932Member("lblKai0", panel->quinella.heading);
        w.cp932Member("lblKai1", panel->quinella.first);
        if (const auto& trifecta = panel->trifecta) {
            w.cp932Member("lblKai10", trifecta->heading);
            w.cp932Member("lblKai11", trifecta->first);
            w.cp932Member("lblKai12", trifecta->second);
        }
        w.cp932Member("lblKai2", panel->quinella.second);
        w.cp932Member("lblKai5", panel->trio.heading);
        w.cp932Member("lblKai6", panel->trio.first);
        w.cp932Member("lblKai7", panel->trio.second);
    }
    w.endObject();
    w.member("pattern", static_cast<int>(ev.pattern));
    w.key("picks");
    w.beginObject();
    // The three pick lists in byte order of their names. The codes are written as they stand, as
    // UTF-8, with no CP932 conversion.
    for (const auto& [name, codes] :
         {std::pair{"quinella", &view.picks.quinella}, std::pair{"trifecta", &view.picks.trifecta},
          std::pair{"trio", &view.picks.trio}}) {
        w.key(name);
        w.beginArray();
        for (const std::string& code : *codes)
            w.text(code);
        w.endArray();
    }
    w.endObject();
    w.key("picksDetail");
    cp932Texts(w, view.picksDetail);
    w.member("quinellaAxis", ev.quinellaAxis);
    w.member("ratingAvailable", ev.ratingAvailable);
    w.member("trifectaAxis", ev.trifectaAxis);
    w.member("trioAxis", ev.trioAxis);
    w.endObject();
}

} // namespace zv
