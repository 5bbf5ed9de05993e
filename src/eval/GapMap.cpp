/*
 * Turns a day's GAP data file into a displayable map and answers the questions the map's display
 * asks. BuildGapMap splits the file into comma-separated lines and makes one row per line, with
 * some of its text wrapped in link anchors. GapLinkTarget reads those anchor targets back into
 * numbers when a link is followed. GapMalformedNotice reports the lines BuildGapMap could not
 * read.
 */
#include "eval/GapMap.h"

#include "dataset/Cp932.h"
#include "dataset/RaceDay.h"
#include "dataset/TextHelpers.h"

namespace zv {
namespace {

constexpr int kRowHeight = 18;
constexpr int kFrameHeight = 115;

// part takes 1-based positions through Field, while from takes a 0-based index, so from(t, 4)
// starts right after part(t, 1, 4).
std::string part(std::string_view text, size_t pos, size_t len) {
    return std::string(Field(text, pos, len));
}

std::string from(std::string_view text, size_t pos) {
    return pos <= text.size() ? std::string(text.substr(pos)) : std::string();
}

std::string anchor(const std::string& target, const std::string& text) {
    return "<A HREF=\"" + target + "\">" + text + "</A>";
}

} // namespace

std::string GapFileName(std::string_view dateText) {
    // Bytes 3–4, 6–7 and 9–10 of the date text give a six-digit file name.
    return part(dateText, 3, 2) + part(dateText, 6, 2) + part(dateText, 9, 2) + ".gap";
}

std::string GapCreateQuestion(std::string_view dateText) {
    return part(dateText, 1, 4) + ZV_SJ("年") + part(dateText, 6, 2) + ZV_SJ("月") +
           part(dateText, 9, 2) + ZV_SJ("日のGAPデータがありません。") + "\r\n" +
           ZV_SJ("GAPデータを今すぐ作成しますか？");
}

GapMap BuildGapMap(std::string_view fileBytes, std::string_view dateText) {
    GapMap map;
    map.caption = part(dateText, 1, 4) + ZV_SJ("年") + part(dateText, 6, 2) + ZV_SJ("月") +
                  part(dateText, 9, 2) + ZV_SJ("日の単勝GAPホースMAP");
    map.yyyymmdd = part(dateText, 1, 4) + part(dateText, 6, 2) + part(dateText, 9, 2);
    const std::vector<std::string> lines = SplitLines(fileBytes);
    for (size_t n = 0; n < lines.size(); ++n) {
        GapMapRow row;
        const Divide fields(lines[n], ',');
        // A line without exactly four fields still gets an empty row, so that row n stays line n +
        // 1 of the file.
        if (fields.Count() != 4) {
            map.malformedLines.push_back(static_cast<int>(n + 1));
            map.rows.push_back(row);
            continue;
        }
        const StringArray& f = fields.Fields();
        row.filled = true;
        for (size_t c = 0; c < 3; ++c)
            if (f[c].empty())
                row.cells[c] = " ";
        if (!f[0].empty())
            row.cells[0] = f[0];
        // The first four bytes stay plain text, and the rest links to the fourth field, which
        // GapLinkTarget column 1 reads back.
        if (f[1].size() > 3)
            row.cells[1] = part(f[1], 1, 4) + anchor(f[3], from(f[1], 4));
        if (!f[2].empty())
            row.cells[2] =
                part(f[2], 1, 3) +
                anchor(f[3] + "," + std::to_string(ToIntOrZero(part(f[2], 1, 2))), from(f[2], 3));
        // A border is drawn above each row after the first whose venue cell is not blank.
        row.venueBorder = n > 0 && !row.cells[0].empty() && row.cells[0] != " ";
        map.rows.push_back(std::move(row));
    }
    // For example, 10 lines give 10 * 18 + 115 = 295.
    map.windowHeight = static_cast<int>(lines.size()) * kRowHeight + kFrameHeight;
    return map;
}

std::optional<GapLink> GapLinkTarget(int column, std::string_view target) {
    if (column == 1)
        return GapLink{ToIntOrZero(target), std::nullopt};
    if (column == 2) {
        const Divide parts(target, ',');
        // A target that does not split into exactly two parts gives no link.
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
    // At most ten line numbers are listed; any further ones show as ", ...".
    for (size_t i = 0; i < malformedLines.size() && i < 10; ++i)
        numbers += (i ? ", " : "") + std::to_string(malformedLines[i]);
    if (malformedLines.size() > 10)
        numbers += ", ...";
    return ZV_SJ("GAPデータファイルの次の行は形式が正しくないため表示できません: ") + numbers +
           ZV_SJ(" 行目");
}

} // namespace zv
