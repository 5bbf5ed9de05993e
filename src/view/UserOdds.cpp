/*
 * Turns hand-entered popularity ranks into grid cells, a section of a per-day INI-style file, and
 * a recomputed race view. Ranks move as a vector in horse-number order. UserOddsEntryView lays
 * them over a copy of the delivered view. WriteUserOddsSection stores them as a comma list under
 * the key OddsRank, and ReadUserOddsSection parses that list back and checks it against the runner
 * count. A cell holds the rank as "N位" inside a centred paragraph, and RankFromCell reads the
 * number back out of that markup.
 */
#include "view/UserOdds.h"

#include "dataset/Cp932.h"
#include "dataset/IniText.h"
#include "dataset/TextHelpers.h"

#include <algorithm>

namespace zv {
namespace {

// Entered ranks are written into this column, so in the mode each row's cell there is either
// replaced, emptied or left as delivered.
constexpr GridColumn kRankColumn = GridColumn::RIndex;
constexpr std::string_view kKey = "OddsRank";

// Joins with commas and no trailing separator: {3,1,2} gives "3,1,2", and an empty vector gives an
// empty string.
std::string joinRanks(const std::vector<int>& ranks) {
    std::string value;
    for (size_t i = 0; i < ranks.size(); ++i)
        value += (i ? "," : "") + std::to_string(ranks[i]);
    return value;
}

} // namespace

// Index 0 is the empty item, so item i stands for rank i; rows = 3 gives four items, and rows ≤ 0
// gives only the empty item.
std::vector<std::string> UserOddsChoices(int rows) {
    std::vector<std::string> choices{std::string()};
    for (int i = 1; i <= rows; ++i)
        choices.push_back(std::to_string(i) + ZV_SJ("位"));
    return choices;
}

std::string UserOddsRankCell(std::string_view choice) {
    if (choice.empty())
        return {};
    // RankFromCell searches for the uppercase "<P" written here, so the opening tag must not
    // change without it.
    return "<BR><P Align=\"center\">" + std::string(choice) + "</p>";
}

// Trace for "<BR><P Align=\"center\">3位</p>": tagEnd is the '>' after center, rankMark is where 位
// starts, and the text between is "3". A 位 placed before the tag's '>' also gives 0.
int RankFromCell(std::string_view cell) {
    const size_t rankMark = cell.find(ZV_SJ("位"));
    const size_t tag = cell.find("<P");
    const size_t tagEnd = tag == std::string_view::npos ? tag : cell.find('>', tag);
    if (rankMark == std::string_view::npos || tagEnd == std::string_view::npos || tagEnd > rankMark)
        return 0;
    return ToIntOrZero(cell.substr(tagEnd + 1, rankMark - tagEnd - 1));
}

// Positions 1, 6 and 9 skip the separators at positions 5 and 8 of "YYYY/MM/DD", counting from 1.
std::string UserOddsFileName(std::string_view dateText) {
    return std::string(Field(dateText, 1, 4)) + std::string(Field(dateText, 6, 2)) +
           std::string(Field(dateText, 9, 2)) + ".ods";
}

std::string UserOddsSectionName(const RaceHeader& header) {
    return header.venueName + header.raceNumberText + "R";
}

std::string WriteUserOddsSection(std::string_view file, std::string_view section,
                                 const std::vector<int>& ranks) {
    // Added or rewritten lines end in CRLF, and the key is the same constant that
    // ReadUserOddsSection matches.
    return SetIniValue(file, section, kKey, joinRanks(ranks), "\r\n");
}

Result<std::optional<std::vector<int>>> ReadUserOddsSection(std::string_view file,
                                                            std::string_view section,
                                                            int runnerCount,
                                                            std::string_view fileLabel) {
    // Set at a matching header and cleared by the break at the next header, so only the first
    // section with this name is searched and a later duplicate is never read.
    bool inSection = false;
    for (const IniLine& line : SplitIniLines(file)) {
        if (const auto name = IniSectionOf(line.text)) {
            if (inSection)
                break;
            inSection = SameIniName(*name, section);
            continue;
        }
        // Lines outside the section, and lines that are not key=value, are skipped.
        const auto entry = inSection ? IniKeyValue(line.text) : std::nullopt;
        if (!entry || !SameIniName(entry->first, kKey))
            continue;
        const std::string where = ZV_SJ("人気手入力ファイル「") + std::string(fileLabel) +
                                  ZV_SJ("」の") + std::string(section) + ZV_SJ("は");
        const std::string keep = ZV_SJ("配信データの人気順位で表示します。");
        const Divide values(Trim(entry->second), ',');
        // The count must equal the runner count exactly: "1,2" for 3 runners fails and reports 2 /
        // 3.
        if (values.Count() != runnerCount)
            return Error{ErrorCode::InvalidData, where + ZV_SJ("人気の数が出走頭数と合いません（") +
                                                     std::to_string(values.Count()) + " / " +
                                                     std::to_string(runnerCount) + ZV_SJ("）。") +
                                                     "\r\n" + keep};
        std::vector<int> ranks;
        for (const std::string& text : values.Fields()) {
            int rank = 0;
            // 0 passes as a row not yet entered, but negatives, including kClearedRank, and ranks
            // above runnerCount fail. Duplicate ranks are not checked.
            if (!TryToInt(Trim(text), rank) || rank < 0 || rank > runnerCount)
                return Error{ErrorCode::InvalidData, where + ZV_SJ("人気に正しくない値「") +
                                                         Trim(text) + ZV_SJ("」があります。") +
                                                         "\r\n" + keep};
            ranks.push_back(rank);
        }
        // The first OddsRank key in the section decides, and any later one is ignored.
        return std::optional<std::vector<int>>(std::move(ranks));
    }
    // No section or key is an empty optional, not an error.
    return std::optional<std::vector<int>>();
}

// An empty list is never complete; a 0 or kClearedRank anywhere also fails.
bool AllRanksEntered(const std::vector<int>& entered) {
    return !entered.empty() &&
           std::all_of(entered.begin(), entered.end(), [](int rank) { return rank > 0; });
}

RaceView UserOddsEntryView(const RaceDay& day, const RaceView& delivered,
                           const std::vector<int>& entered) {
    RaceView view = delivered;
    // The size check rejects a list made for a different number of rows.
    if (entered.size() == view.rows.size() && AllRanksEntered(entered)) {
        // Ranks that do not fit the race (a rank above the runner count) leave it as delivered.
        if (auto ranked = RaceViewWithPublicRanks(day, delivered, entered))
            view = std::move(ranked).value();
    }
    for (GridRow& row : view.rows) {
        // horseNumber counts from 1; a number of 0 or below wraps to a huge size_t and is skipped
        // by the bounds test, as are horses past the list.
        const auto h = static_cast<size_t>(row.horseNumber - 1);
        if (h >= entered.size())
            continue;
        // For entered {2,0,-1}, horses 1–3 show 2位, the delivered cell, and an empty cell.
        if (entered[h] > 0)
            row.cells.Set(kRankColumn, UserOddsRankCell(std::to_string(entered[h]) + ZV_SJ("位")));
        else if (entered[h] == kClearedRank)
            row.cells.Set(kRankColumn, {});
    }
    return view;
}

} // namespace zv
