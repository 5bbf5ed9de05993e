/*
 * Prepares the GAP horse map. The caption and the date digits come from the date text, and the
 * rows come from GapMapRows over the file's lines. Each row is checked to record malformed line
 * numbers and venue borders, and the window height follows the line count. Link targets are parsed
 * from the clicked column's text, and the malformed-line notice is built from the recorded
 * numbers.
 */
#include "export/GapMap.h"

#include "dataset/Cp932.h"
#include "dataset/RaceDay.h"
#include "dataset/TextHelpers.h"

namespace zv {
namespace {

// Pixel height per file line, plus a fixed height for the frame.
constexpr int kRowHeight = 18;
constexpr int kFrameHeight = 115;

std::string part(std::string_view text, size_t pos, size_t len) {
    return std::string(Field(text, pos, len));
}

} // namespace

std::string GapCreateQuestion(std::string_view dateText) {
    return part(dateText, 1, 4) + ZV_SJ("年") + part(dateText, 6, 2) + ZV_SJ("月") +
           part(dateText, 9, 2) + ZV_SJ("日のGAPデータがありません。") + "\r\n" +
           ZV_SJ("GAPデータを今すぐ作成しますか？");
}

bool SameDayOddsLoaded(const RaceDay& day) {
    // Compares the race keys of the first odds line and the first header line. The result is false
    // when either list is empty.
    return !day.oddsLines.empty() && !day.headerLines.empty() &&
           RaceKey(day.oddsLines.front()) == RaceKey(day.headerLines.front());
}

GapMap BuildGapMap(std::string_view fileBytes, std::string_view dateText) {
    GapMap map;
    map.caption = part(dateText, 1, 4) + ZV_SJ("年") + part(dateText, 6, 2) + ZV_SJ("月") +
                  part(dateText, 9, 2) + ZV_SJ("日の単勝GAPホースMAP");
    map.yyyymmdd = part(dateText, 1, 4) + part(dateText, 6, 2) + part(dateText, 9, 2);
    const std::vector<std::string> lines = SplitLines(fileBytes);
    map.rows = GapMapRows(lines);
    // Malformed rows are reported by 1-based line number.
    for (size_t n = 0; n < map.rows.size(); ++n) {
        const GapMapRow& row = map.rows[n];
        if (!row.filled)
            map.malformedLines.push_back(static_cast<int>(n + 1));
        // A border goes above a row that starts a new venue. The first row never gets one, and an
        // empty or single-space venue continues the venue above.
        map.venueBorder.push_back(n > 0 && !row.venue.empty() && row.venue != " ");
    }
    // The height counts file lines, not rows: 20 lines give 20 × 18 + 115 = 475.
    map.windowHeight = static_cast<int>(lines.size()) * kRowHeight + kFrameHeight;
    return map;
}

std::optional<GapLink> GapLinkTarget(int column, std::string_view target) {
    // Column 1 takes a single number with no second part. Column 2 needs exactly two
    // comma-separated numbers, and any other count gives no link. Every other column gives no
    // link.
    if (column == 1)
        return GapLink{ToIntOrZero(target), std::nullopt};
    if (column == 2) {
        const Divide parts(target, ',');
        if (parts.Count() != 2)
            return std::nullopt;
        return GapLink{ToIntOrZero(parts.Fields()[0]), ToIntOrZero(parts.Fields()[1])};
    }
    return std::nullopt;
}

std::string GapMalformedNotice(const std::vector<int>& malformedLines) {
    if (malformedLines.empty())
        return {};
    std::string numbers;
    // At most ten numbers are listed; 12 malformed lines show the first ten followed by ", ...".
    for (size_t i = 0; i < malformedLines.size() && i < 10; ++i)
        numbers += (i ? ", " : "") + std::to_string(malformedLines[i]);
    if (malformedLines.size() > 10)
        numbers += ", ...";
    return ZV_SJ("GAPデータファイルの次の行は形式が正しくないため表示できません: ") + numbers +
           ZV_SJ(" 行目");
}

} // namespace zv
