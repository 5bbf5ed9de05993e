// TEMPORARY test double of the race-view core, used only until main carries the real
// LoadDataSet / BuildRaceView; removed at the merge. Produces a fixed synthetic day.

#include "dataset/Cp932.h"
#include "dataset/RaceDay.h"
#include "eval/RaceView.h"

#include <algorithm>
#include <filesystem>
#include <string>

namespace zv {
namespace {

std::string sj(const std::string& utf8) {
    return toCp932(utf8);
}

// Right-pads with spaces up to width bytes. Because the texts are already CP932, width counts
// bytes, not characters. A text at or over width comes back unchanged and is never cut.
std::string pad(std::string text, size_t width) {
    if (text.size() < width)
        text.append(width - text.size(), ' ');
    return text;
}

// Left-pads to width bytes, which right-aligns short numbers: a finish of 2 padded to 2 becomes "
// 2". Longer text passes through untouched.
std::string padLeft(std::string text, size_t width) {
    if (text.size() < width)
        text.insert(0, width - text.size(), ' ');
    return text;
}

} // namespace

// Returns a report that is not marked loaded, and leaves day as it was, when the header file is
// absent from folder. Otherwise it replaces day with three synthetic races.
Result<LoadReport> LoadDataSet(RaceDay& day, const std::string& folder) {
    LoadReport report;
    // Only the existence of the header file is checked; its contents are never read.
    if (!std::filesystem::exists(folder + "/" + kHeaderFileName))
        return report;
    // Resetting day first means a second load never appends to the races of an earlier one.
    day = RaceDay{};
    const char* venues[] = {"東京", "京都", "東京"};
    for (int r = 0; r < 3; ++r) {
        RaceHeader h;
        // Race r gets number 9 + r, so r = 0, 1 and 2 give "9", "10" and "11". The same text goes
        // into raceNumberText and into each title line.
        const std::string number = std::to_string(9 + r);
        h.raceNumberText = number;
        h.titleLine1 = sj(std::string("3回") + venues[r] + "2日目" + number +
                          "R　第57回　安田記念 (G1)  発走15:40");
        h.titleLine2 =
            sj("2007年6月03日(日) サラ3歳以上オープン (指定) 国際 定量 芝左外B1600m 16頭");
        h.raceLine =
            sj(std::string(venues[r]) + number + "R サラ3歳以上 オープン 定量 安田記念 G1 ");
        h.menuCaption = sj(std::string(venues[r]) + number + "R サラ3歳以上 オープン 安田記念 G1 ");
        day.headers.push_back(h);
        // A blank 400-byte raw line per race keeps headerLines parallel to headers, one entry per
        // race index.
        day.headerLines.push_back(std::string(400, ' '));
    }
    // raceCount is set by hand and must match the three headers pushed above.
    day.raceCount = 3;
    report.loaded = true;
    return report;
}

// Builds a fixed 16-horse grid whose content depends only on race; day and the options are not
// used. Race 1 is the one race with marks hidden, and only race 2 uses pattern 4.
Result<RaceView> BuildRaceView(const RaceDay& day, int race, const RaceViewOptions&) {
    RaceView view;
    view.raceIndex = race;
    const int n = 16;
    static const char* names[] = {
        "ダイワメジャー",   "コンゴウリキシオー", "アサクサデンエン",   "スズカフェニックス",
        "エイシンドーバー", "ジョリーダンス",     "カンパニー",         "シンボリグラン",
        "グッドババ",       "ダンスインザモア",   "オレハマッテルゼ",   "エアシェイディ",
        "アドマイヤムーン", "キストゥヘヴン",     "マイネルスケルツィ", "ピンクカメオ"};
    static const Colour bracketBg[] = {0xFFFFFF, 0x000000, 0xFF0000, 0x0000FF,
                                       0xFFFF00, 0x008000, 0xFF9900, 0xFF66FF};
    static const Colour bracketFg[] = {0, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0, 0xFFFFFF, 0, 0};
    view.evaluation.marksShown = race != 1;
    view.evaluation.pattern = race == 2 ? 4 : 1;
    view.evaluation.favouritesRated = true;
    for (int k = 1; k <= n; ++k) {
        GridRow row;
        row.horseNumber = k;
        // Two horses share a bracket: k = 1 and 2 give bracket 1, k = 15 and 16 give bracket 8. So
        // bracket - 1 stays inside the eight-entry colour tables.
        const int bracket = (k + 1) / 2;
        // Cells 0 to 2 hold the bracket, the horse number and the horse's profile, as HTML
        // fragments that the grid renders.
        row.cells[0] = "<BR><P ALIGN=\"center\">" + std::to_string(bracket) + "</P>";
        row.cells[1] = "<BR><P ALIGN=\"center\">" + std::to_string(k) + "</P>";
        row.cells[2] = sj(std::string(k % 3 ? "牡" : "牝") + std::to_string(3 + k % 5) +
                          "歳<BR><font color=\"#0000FF\"><A HREF=\"" + std::to_string(k) + "\">" +
                          names[k - 1] + "</A></font><BR>" + (k % 2 ? "58.0" : "56.0") +
                          (k % 2 ? " 安藤勝" : " 武豊"));
        for (int i = 0; i < 3; ++i) {
            // Finishes cycle through 1..12 and shift with race. For example horse 1, run 0, race 0
            // gives (7 + 0 + 0) % 12 + 1 = 8.
            const int finish = (k * 7 + i * 5 + race) % 12 + 1;
            std::string line1 = pad(sj("3東京2"), 8) + pad("05.1" + std::to_string(i), 7) +
                                pad(sj(i == 1 ? "京王杯G2 " : "1600万"), 10) + " ";
            std::string pos = padLeft(std::to_string(finish), 2) + sj("着");
            // Finishes 1 to 3 are rebuilt wrapped in bold tags.
            if (finish <= 3)
                pos = "<B>" + padLeft(std::to_string(finish), 2) + sj("着</B>");
            line1 += pos + "/" + sj("16頭") + "<BR>";
            std::string line2 = sj("芝1600m ") + padLeft("1.33.2", 6) + " " + pad(sj("武豊"), 7) +
                                padLeft("57.0", 5) + " " + sj("①②③④") + "     <BR>";
            std::string line3 = "      " + padLeft(sj("(58.5)"), 8) + " " +
                                "<FONT COLOR=\"#FF0000\"> 1" + sj("位</FONT>") +
                                padLeft("(3.4)", 9) + " " + padLeft("5", 2) + sj("位");
            // The three past runs go to cells 3, 4 and 5. Each is three lines joined by the <BR>
            // that ends the first two.
            row.cells[static_cast<size_t>(3 + i)] = line1 + line2 + line3;
            // The background is chosen by finish for places 1, 2 and 3; any other finish gets
            // kWhite.
            row.pastRunBackground[static_cast<size_t>(i)] = finish == 1   ? 0xFFD6D6
                                                            : finish == 2 ? 0xFFE3C5
                                                            : finish == 3 ? 0xD5E9F4
                                                                          : kWhite;
            // A layoff border is set when k + i is a multiple of 7, for example horse 7 on run 0
            // or horse 6 on run 1.
            row.layoffBorder[static_cast<size_t>(i)] = (k + i) % 7 == 0;
        }
        // Since 5 and 3 share no factor with 16, k = 1..16 gives each rank and each orank 1..16
        // exactly once. For example k = 1 gives rank 6 and orank 4, and k = 16 gives rank 1 and
        // orank 1.
        const int rank = (k * 5) % n + 1;
        const int orank = (k * 3) % n + 1;
        // Ranks 1 to 4 are highlighted. The shown value is 100 - rank * 5, so rank 1 shows 95 and
        // rank 16 shows 20.
        row.cells[6] = rank <= 4 ? "<BR><P ALIGN=\"center\"><FONT COLOR=\"#FF0000\"><B>" +
                                       std::to_string(100 - rank * 5) + "</B></FONT><BR>(58.5)</P>"
                                 : "<BR><P ALIGN=\"center\">" + std::to_string(100 - rank * 5) +
                                       "<BR>(" + std::to_string(50 + k) + ".0)</P>";
        row.cells[7] = "<BR><P ALIGN=\"center\">" + std::to_string(rank) + sj("位</P>");
        row.cells[8] = "<BR><P ALIGN=\"center\">" + std::to_string(100 - orank * 5) + "<BR>(" +
                       std::to_string(orank * 3) + ".4)</P>";
        row.cells[9] = "<BR><P ALIGN=\"center\">" + std::to_string(orank) + sj("位</P>");
        // Cell 10 is 200 minus five times both ranks: horse 1 with rank 6 and orank 4 gets 200 -
        // 30 - 20 = 150.
        row.cells[10] = "<BR><P ALIGN=\"center\"><FONT COLOR=\"#006699\"><B>" +
                        std::to_string(200 - rank * 5 - orank * 5) + "</B></FONT></P>";
        // Marks go only to horses 1 to 6, and only when marks are shown; other rows keep cell 11
        // as constructed.
        if (view.evaluation.marksShown && k <= 6)
            row.cells[11] = sj(std::string("<BR><P ALIGN=\"center\">") +
                               (k == 1   ? "◎"
                                : k == 2 ? "○"
                                : k == 3 ? "▲"
                                : k == 4 ? "△"
                                         : "×") +
                               "</P>");
        // Foreground comes first, then background, both picked by the same bracket index.
        row.bracketColours = BracketColours{bracketFg[bracket - 1], bracketBg[bracket - 1]};
        row.sortRow.horseNumber = k;
        // The sort keys repeat the numbers printed in cells 6, 10 and 8, so a sort orders rows the
        // way they read. rating is 500 + k and rises with horse number.
        row.sortRow.rIndex = 100 - rank * 5;
        row.sortRow.rating = 500 + k;
        row.sortRow.zvIndex = 200 - rank * 5 - orank * 5;
        row.sortRow.oddsRank = orank;
        row.sortRow.ratingRank = rank;
        view.rows.push_back(row);
    }
    if (view.evaluation.marksShown) {
        view.panel["lblKai0"] = sj("馬連(流し) 計5点");
        view.panel["lblKai1"] = sj(" 軸　⇒1");
        view.panel["lblKai2"] = sj("相手⇒2・3・4・5・6");
        view.panel["lblKai5"] = sj("3連複(ﾌｫｰﾒｰｼｮﾝ) 計16点");
        view.panel["lblKai6"] = sj(" 1頭目　⇒1･2");
        view.panel["lblKai7"] = sj("2･3頭目⇒1･2･3･4･5･6");
        // This third group of labels appears only for race indexes above 0. Since race 1 hides
        // marks, race 0 shows two groups and race 2 shows three.
        if (race > 0) {
            view.panel["lblKai10"] = sj("3連単(1着軸流し) 計20点");
            view.panel["lblKai11"] = sj(" 軸　⇒1");
            view.panel["lblKai12"] = sj("相手⇒2・3・4・5・6");
        }
        view.picksDetail = {sj("[馬連] 計5点"),
                            " 1- 2   1- 3   1- 4   1- 5   1- 6  ",
                            "",
                            sj("[3連単] 計20点"),
                            " 1- 2- 3   1- 2- 4",
                            ""};
    } else {
        // Without marks, picksDetail is a single line instead of the six-line pick list.
        view.picksDetail = {sj("このレースの買い目はありません")};
    }
    (void)day;
    return view;
}

// Only RIndex and Rating have a status text; every other mode yields an empty string.
std::string SortModeStatusText(SortMode mode) {
    switch (mode) {
    case SortMode::RIndex:
        return toCp932("R指数でソート");
    case SortMode::Rating:
        return toCp932("レイティングでソート");
    default:
        return {};
    }
}

// A click on column 6 steps through a cycle: from RIndex it goes to Rating descending, from Rating
// to HorseNumber ascending, and from any other mode to RIndex descending. Column 1 always returns
// horse number ascending. Any other column gives nullopt, meaning no change of sort. The third
// argument is not used.
std::optional<SortChoice> HeaderClick(int column, SortMode current, bool) {
    if (column == 6) {
        if (current == SortMode::Rating)
            return SortChoice{SortMode::HorseNumber, SortDirection::Ascending};
        if (current == SortMode::RIndex)
            return SortChoice{SortMode::Rating, SortDirection::Descending};
        return SortChoice{SortMode::RIndex, SortDirection::Descending};
    }
    if (column == 1)
        return SortChoice{SortMode::HorseNumber, SortDirection::Ascending};
    return std::nullopt;
}

SortDirection ShowDirection(SortMode mode) {
    // Bracket is the only mode whose default direction is ascending.
    return mode == SortMode::Bracket ? SortDirection::Ascending : SortDirection::Descending;
}

// Returns a reordered copy of order, which holds horse numbers; rows and order are left unchanged.
std::vector<int> ApplySortMode(const std::vector<GridRow>& rows, const std::vector<int>& order,
                               SortMode mode, SortDirection direction) {
    std::vector<int> out = order;
    // Each key lookup scans rows for the horse, so a sort costs a linear scan per comparison. A
    // horse absent from rows keys as 0. Modes other than RIndex and Rating key on the horse
    // number.
    auto key = [&](int horse) {
        for (const GridRow& r : rows)
            if (r.horseNumber == horse)
                return mode == SortMode::RIndex   ? r.sortRow.rIndex
                       : mode == SortMode::Rating ? r.sortRow.rating
                                                  : r.horseNumber;
        return 0;
    };
    // A stable sort keeps the incoming order among equal keys. For example, two horses both
    // missing from rows (key 0) keep their relative places.
    std::stable_sort(out.begin(), out.end(), [&](int a, int b) {
        return direction == SortDirection::Ascending ? key(a) < key(b) : key(a) > key(b);
    });
    return out;
}

} // namespace zv
