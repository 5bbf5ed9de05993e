/*
 * Turns the data service's fixed-width codes into CP932 display texts through lookups that are
 * built on first use and then kept. Each public lookup owns a function-local static CodeTable
 * built from a UTF-8 row array. The table converts keys and texts to CP932, can pass each text
 * through a finishing function, sorts the rows by packed integer key and indexes one-byte and
 * two-digit keys directly. Find answers those short codes from the index and searches by halves
 * for the rest, while TextOr supplies each lookup's default. The class, track and position-mark
 * lookups add rules on top and work out the common short codes once in advance.
 */
#include "dataset/CodeTables.h"

#include "dataset/Cp932.h"
#include "dataset/TextHelpers.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace zv {
namespace {

// One row of a lookup, written in UTF-8 here and converted to CP932 when its table is first used.
struct TableRow {
    // Compared after conversion to CP932, so a key with non-ASCII characters, such as a venue
    // name, must still fit in 7 CP932 bytes.
    std::string_view key;
    std::string_view text;
};

// A code of at most 7 bytes packed with its length into one integer, so that a lookup compares
// integers instead of strings. The length keeps "0" apart from "0\0". Longer codes have no key:
// no table holds one, so they simply are not found.
std::optional<std::uint64_t> packedKey(std::string_view code) {
    if (code.size() > 7)
        return std::nullopt;
    // The length goes in first and ends up above the code's bytes. For "05": 2, then 0x230, then
    // 0x23035.
    std::uint64_t key = code.size();
    // With 7 bytes the length lands in bits 56 to 58, so a packed key always fits the 64 bits.
    for (char c : code)
        key = key << 8 | static_cast<unsigned char>(c);
    return key;
}

// A lookup converted once; keys are compared whole, byte for byte, never trimmed. The rows are
// sorted by packed key and searched by halves: the past-run cells look codes up a dozen times a
// runner, and a tree of strings was a tenth of evaluating a race.
class CodeTable {
public:
    using Finish = std::string (*)(std::string);

    // Callers pass CP932 codes taken from the data as stored, so the UTF-8 rows are converted
    // before packing. A finishing function runs on the converted text, so padding it counts CP932
    // bytes.
    explicit CodeTable(std::span<const TableRow> rows, Finish finish = nullptr) {
        for (const auto& row : rows) {
            std::string text = toCp932(row.text);
            if (finish)
                text = finish(std::move(text));
            // The assert only checks in builds where assertions are enabled.
            const auto key = packedKey(toCp932(row.key));
            assert(key && "code table keys are at most 7 bytes");
            texts_.emplace_back(*key, std::move(text));
        }
        // A stable sort keeps rows with equal keys in the order they were written, so lower_bound
        // in search finds the first written row.
        std::stable_sort(texts_.begin(), texts_.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        // Most codes are one byte or two digits: those are found by index, the first row of a
        // key winning as in the search below.
        for (auto it = texts_.rbegin(); it != texts_.rend(); ++it) {
            // The stored pointers stay valid because texts_ is never changed after construction.
            if (const auto i = shortIndex(it->first))
                byShortKey_[*i] = &it->second;
        }
    }

    // The index points into the rows.
    CodeTable(const CodeTable&) = delete;
    CodeTable& operator=(const CodeTable&) = delete;

    // The short codes inline, the search out of line.
    [[gnu::always_inline]] const std::string* Find(std::string_view code) const {
        // For one-byte and two-digit codes the index is final: a null slot means not found, and no
        // search follows. Every such key was put into the index by the constructor.
        if (code.size() == 1)
            return byShortKey_[static_cast<unsigned char>(code[0])];
        // "07" goes to slot 256 + 7 = 263. Two-byte codes that are not digits, such as "A1", fall
        // through to the search.
        if (const int two = TwoDigitCode(code); two >= 0)
            return byShortKey_[256 + static_cast<size_t>(two)];
        // The search handles codes of three to seven bytes, two-byte codes that are not digits,
        // and the empty code. The empty code packs to 0, which no non-empty key packs to.
        return search(code);
    }

    // `fallback` must outlive the table's callers: a literal kept in a static.
    const std::string& TextOr(std::string_view key, const std::string& fallback) const {
        const std::string* text = Find(key);
        // The result refers either to the table's own text or to the caller's fallback, never to a
        // temporary.
        return text ? *text : fallback;
    }

private:
    [[gnu::noinline]] const std::string* search(std::string_view code) const {
        const auto key = packedKey(code);
        if (!key)
            return nullptr;
        // The rows are sorted by packed key, so lower_bound lands on the first row whose key is
        // not less than the code's key.
        const auto it =
            std::lower_bound(texts_.begin(), texts_.end(), *key,
                             [](const auto& row, std::uint64_t k) { return row.first < k; });
        return it == texts_.end() || it->first != *key ? nullptr : &it->second;
    }

    static bool isDigit(char c) { return c >= '0' && c <= '9'; }

    // The slot of a packed one-byte key (0-255) or two-digit key (256-355).
    static std::optional<size_t> shortIndex(std::uint64_t key) {
        // A length of 1 sits directly above a single byte: "A" packs to 0x141 and takes slot 0x41.
        if (key >> 8 == 1)
            return key & 0xFF;
        const char first = static_cast<char>(key >> 8 & 0xFF),
                   second = static_cast<char>(key & 0xFF);
        // Requires a length of 2 and two digits. "42" packs to 0x23432 and takes slot 256 + 42 =
        // 298.
        if (key >> 16 == 2 && isDigit(first) && isDigit(second))
            return 256 + static_cast<size_t>((first - '0') * 10 + (second - '0'));
        return std::nullopt;
    }

    std::vector<std::pair<std::uint64_t, std::string>> texts_;
    // Slots 0 to 255 are one-byte keys and 256 to 355 are two-digit keys, so there are 356 in all.
    // Slots with no key stay null.
    std::array<const std::string*, 356> byShortKey_{};
};

// Every key is two digits, so each venue lookup is answered from the direct index.
constexpr TableRow kVenues[] = {
    {"00", "京都"}, {"01", "阪神"},   {"02", "中京"},   {"03", "小倉"}, {"04", "東京"},
    {"05", "中山"}, {"06", "福島"},   {"07", "新潟"},   {"08", "札幌"}, {"09", "函館"},
    {"10", "大井"}, {"11", "川崎"},   {"12", "船橋"},   {"13", "浦和"}, {"14", "岩見"},
    {"15", "旭川"}, {"16", "帯広"},   {"17", "野田"},   {"18", "北見"}, {"19", "笠松"},
    {"20", "金沢"}, {"21", "荒尾"},   {"22", "宇都"},   {"23", "佐賀"}, {"24", "中津"},
    {"25", "高崎"}, {"26", "高知"},   {"27", "足利"},   {"28", "上山"}, {"29", "水沢"},
    {"30", "三条"}, {"31", "紀井"},   {"32", "益田"},   {"33", "盛岡"}, {"34", "名古"},
    {"35", "札地"}, {"36", "函地"},   {"37", "園田"},   {"38", "福山"}, {"39", "姫路"},
    {"40", "中地"}, {"41", "新地"},   {"42", "門別"},   {"43", "弥富"}, {"44", "小林"},
    {"45", "西脇"}, {"46", "境町"},   {"47", "小向"},   {"48", "    "}, {"49", "    "},
    {"50", "栗東"}, {"51", "美浦南"}, {"52", "美浦北"}, {"53", "白井"}, {"54", "道営"},
    {"55", "岩手"}, {"56", "岩見"},   {"57", "旭川"},   {"58", "帯広"}, {"59", "北見"},
    {"60", "香港"}, {"61", "米国"},   {"62", "英国"},   {"63", "仏国"}, {"64", "愛国"},
    {"65", "UAE "}, {"66", "加国"},   {"67", "伊国"},   {"68", "独国"}, {"69", "豪州"},
    {"70", "西独"}, {"71", "新国"},   {"72", "ﾁﾘ  "},   {"73", "亜国"}, {"74", "伯国"},
    {"75", "ｼﾝｶﾞ"}, {"76", "瑞典"},   {"77", "ｽﾍﾟｲ"},   {"78", "ｽｲｽ "}, {"79", "ﾍﾞﾙｷ"},
    {"80", "ﾏｶｵ "}, {"90", "兵庫"},   {"91", "栃木"},   {"99", "北海"},
};

// Names of the ten central venues to the two digits their statistics and GAP files carry.
constexpr TableRow kVenueFileCodes[] = {
    {"京都", "00"}, {"阪神", "01"}, {"中京", "02"}, {"小倉", "03"}, {"東京", "04"},
    {"中山", "05"}, {"福島", "06"}, {"新潟", "07"}, {"札幌", "08"}, {"函館", "09"},
};

// Any code outside "01" to "07", including "00", gets the default that WeekdayText supplies.
constexpr TableRow kWeekdays[] = {
    {"01", "(土)"}, {"02", "(日)"}, {"03", "(月)"}, {"04", "(火)"},
    {"05", "(水)"}, {"06", "(木)"}, {"07", "(金)"},
};

// The keys are one character, letters included, so each is found by its byte in the index.
constexpr TableRow kAgeClasses[] = {
    {"0", "サラ障害"},        {"1", "サラ2歳"},       {"2", "サラ3歳"},
    {"3", "サラ3歳以上"},     {"4", "サラ4歳以上"},   {"5", "アラブ2歳"},
    {"6", "アラブ3歳"},       {"7", "アラブ3歳以上"}, {"8", "サラ障害3歳以上"},
    {"9", "サラ障害4歳以上"}, {"A", "アラブ4歳以上"}, {"B", "サラ4歳"},
    {"C", "アラブ4歳"},
};

// The five-digit keys go through the search. A code that is not listed becomes prize money in
// ClassText.
constexpr TableRow kClasses[] = {
    {"00001", "新馬"},
    {"00002", "未出走"},
    {"00003", "未勝利"},
    {"00004", "オープン"},
};

// The past-run class table is wider than the race header's: it also names the local classes.
// 00009 is spelt "オーブン" in the shown text and kept byte for byte.
constexpr TableRow kPastRunClasses[] = {
    {"00000", "未受"},     {"00001", "新馬"},
    {"00002", "未出走"},   {"00003", "未勝利"},
    {"00004", "オープン"}, {"00005", "オープン，牝馬"},
    {"00006", "指定馬"},   {"00007", "勝入オープン"},
    {"00008", "牝馬"},     {"00009", "オーブン，牝馬，アラブ混合"},
    {"00010", "A"},        {"00011", "A1"},
    {"00012", "A2"},       {"00013", "A3"},
    {"00014", "A4"},       {"00020", "B"},
    {"00021", "B1"},       {"00022", "B2"},
    {"00023", "B3"},       {"00024", "B4"},
    {"00030", "C"},        {"00031", "C1"},
    {"00032", "C2"},       {"00033", "C3"},
    {"00034", "C4"},       {"00040", "D"},
    {"00041", "D1"},       {"00042", "D2"},
    {"00043", "D3"},       {"00044", "D4"},
    {"00093", "調教試験"}, {"00094", "能力試験"},
};

// Grades that replace "オープン" in a past run's class.
constexpr TableRow kOpenClassGrades[] = {
    {"0", "G1"}, {"1", "G2"}, {"2", "G3"}, {"3", "J.G1"}, {"4", "J.G2"}, {"5", "J.G3"},
};

constexpr TableRow kGrades[] = {
    {"0", "G1 "}, {"1", "G2 "}, {"2", "G3 "}, {"3", "JG1 "}, {"4", "JG2 "}, {"5", "JG3 "},
};

constexpr TableRow kWeightRules[] = {
    {"00", "別定"}, {"01", "馬齢"}, {"02", "ハンデ"}, {"03", "定量"}, {"90", "規定"},
};

// Only "02" gives a mark; every other code gives the empty text.
constexpr TableRow kHandicapMarks[] = {
    {"02", "H"},
};

// The literals carry no leading blank. ConditionText's table adds one to every text after
// conversion.
constexpr TableRow kConditions[] = {
    {"00", "勝入"},
    {"01", "九州産馬"},
    {"02", "内国"},
    {"03", "牝"},
    {"04", "(混)"},
    {"05", "(父)"},
    {"06", "(抽)"},
    {"07", "(市)(抽)"},
    {"08", "(混勝入)"},
    {"09", "[抽]"},
    {"10", "(混牝)"},
    {"11", "(市)"},
    {"12", "(招)"},
    {"13", "(混)(指)"},
    {"14", "(抽)勝入"},
    {"15", "(抽)関西配布馬"},
    {"16", "(抽)関東配布馬"},
    {"17", "[抽]関西配布馬"},
    {"18", "[抽]関東配布馬"},
    {"19", "(市)(抽)関西配布馬"},
    {"20", "(市)(抽)関東配布馬"},
    {"21", "(指)"},
    {"22", "芦毛"},
    {"23", "栗毛"},
    {"24", "牡"},
    {"25", "交流"},
    {"26", "千葉産"},
    {"27", "(混)牡せん馬"},
    {"28", "牡せん馬"},
    {"29", "国際"},
    {"30", "(指定)"},
    {"31", "(特指)"},
    {"32", "[指定]"},
    {"33", "牡・牝"},
    {"34", "ＪＲＡ認定"},
    {"35", "牝馬(国際)"},
    {"36", "芦・白"},
    {"37", "黒鹿毛"},
    {"38", "(混)牡・牝"},
    {"39", "ＪＲＡ指定"},
    {"40", "(国際)牡・牝"},
};

// Unlike the conditions, the blanks here are written into each literal itself.
constexpr TableRow kDesignations[] = {
    {"01", " (指定)"},
    {"02", " (特指) "},
    {"03", " [指定]"},
    {"04", " (指)"},
};

// Only these two codes have a text. The jump surface comes from the jump flag in TrackText, not
// from this table.
constexpr TableRow kTrackSurfaces[] = {
    {"1", "芝"},
    {"0", "ダ"},
};

// Surface numbers 1, 2 and 3 in order.
constexpr std::string_view kSurfaceNames[] = {"芝", "ダ", "障"};

constexpr TableRow kDirections[] = {
    {"0", "右"},
    {"1", "左"},
    {"2", "直"},
};

constexpr TableRow kCourses[] = {
    {"0", "内"},   {"1", "外"},  {"2", "外内"}, {"3", "ﾀｽ"},
    {"4", "大障"}, {"5", "内2"}, {"6", "内外"},
};

constexpr TableRow kCourseLetters[] = {
    {"0", "A"}, {"1", "B"}, {"2", "C"}, {"3", "D"}, {"4", "A1"}, {"5", "A2"}, {"6", "E"},
};

constexpr TableRow kGoings[] = {
    {"0", "良"},
    {"1", "稍"},
    {"2", "重"},
    {"3", "不"},
};

constexpr TableRow kPaces[] = {
    {"0", "H"},
    {"1", "M"},
    {"2", "S"},
};

constexpr TableRow kSexes[] = {
    {"0", "牡"},
    {"1", "牝"},
    {"2", "セン"},
};

// Several codes share one text. An unlisted code gets the default that CoatColourText supplies,
// not an empty text.
constexpr TableRow kCoatColours[] = {
    {"01", "栗毛"},   {"02", "栃栗毛"}, {"03", "鹿毛"},   {"04", "黒鹿毛"}, {"05", "青鹿毛"},
    {"06", "青毛"},   {"07", "芦毛"},   {"08", "栗粕毛"}, {"09", "鹿粕毛"}, {"10", "青粕毛"},
    {"11", "白毛"},   {"12", "芦鹿毛"}, {"13", "粕"},     {"20", "黒鹿毛"}, {"21", "芦毛"},
    {"22", "芦毛"},   {"23", "鹿毛"},   {"24", "黒鹿毛"}, {"25", "芦毛"},   {"26", "芦毛"},
    {"27", "芦毛"},   {"28", "鹿毛"},   {"29", "芦毛"},   {"30", "鹿毛"},   {"31", "黒鹿毛"},
    {"32", "黒鹿毛"}, {"33", "黒鹿毛"}, {"34", "黒鹿毛"}, {"35", "黒鹿毛"},
};

// Codes left out, such as "13" and "14", give the empty text.
constexpr TableRow kEntryMarks[] = {
    {"01", "(抽)"},         {"02", "[抽]"},     {"03", "(父)"},         {"04", "(市)"},
    {"05", "(地)"},         {"06", "(外)"},     {"07", "(父)(抽)"},     {"08", "(父)(市)"},
    {"09", "(父)(地)"},     {"10", "(市)(地)"}, {"11", "(外)(地)"},     {"12", "(父)(市)(地)"},
    {"15", "(招)"},         {"16", "(招)(外)"}, {"17", "(招)(父)"},     {"18", "(招)(市)"},
    {"19", "(招)(父)(市)"}, {"20", "(父)(外)"}, {"21", "[地]"},         {"22", "(外)(地)"},
    {"23", "(父)[地]"},     {"24", "(市)[地]"}, {"25", "(父)(市)[地]"}, {"26", "[外]"},
    {"27", "(父)[外]"},
};

constexpr TableRow kTrainerCentres[] = {
    {"50", " (栗)"},
    {"51", " (南)"},
    {"52", " (北)"},
};

// Names only; every text is padded with blanks to the 6 bytes of its column.
constexpr TableRow kBreedingRegions[] = {
    {"000", "北檜山"}, {"001", "えりも"}, {"002", "様似"},   {"003", "浦河"},   {"004", "三石"},
    {"005", "静内"},   {"006", "新冠"},   {"007", "門別"},   {"008", "平取"},   {"009", "鵡川"},
    {"010", "早来"},   {"011", "白老"},   {"012", "室蘭"},   {"013", "伊達"},   {"014", "虻田"},
    {"015", "幕別"},   {"016", "厚真"},   {"017", "網走"},   {"018", "池田"},   {"019", "有珠"},
    {"020", "浦幌"},   {"021", "恵庭"},   {"022", "江別"},   {"023", "追別"},   {"024", "長万部"},
    {"025", "音更"},   {"026", "音別"},   {"027", "帯広"},   {"028", "河西"},   {"029", "釧路"},
    {"030", "栗山"},   {"031", "小清水"}, {"032", "札幌"},   {"033", "鹿追"},   {"034", "清水"},
    {"035", "標茶"},   {"036", "白糠"},   {"037", "新得"},   {"038", "大樹"},   {"039", "鷹栖"},
    {"040", "千歳"},   {"041", "忠類"},   {"042", "士幌"},   {"043", "弟子屈"}, {"044", "苫小牧"},
    {"045", "豊浦"},   {"046", "豊頃"},   {"047", "根室"},   {"048", "登別"},   {"049", "函館"},
    {"050", "浜中"},   {"051", "広尾"},   {"052", "深川"},   {"053", "穂別"},   {"054", "本別"},
    {"055", "森"},     {"056", "八雲"},   {"057", "青森"},   {"058", "岩手"},   {"059", "宮城"},
    {"060", "山形"},   {"061", "福島"},   {"062", "栃木"},   {"063", "群馬"},   {"064", "埼玉"},
    {"065", "茨城"},   {"066", "千葉"},   {"067", "長野"},   {"068", "京都"},   {"069", "高知"},
    {"070", "宮崎"},   {"071", "鹿児島"}, {"072", "熊本"},   {"073", "米国"},   {"074", "英国"},
    {"075", "愛国"},   {"076", "仏国"},   {"077", "伊国"},   {"078", "独国"},   {"079", "カナダ"},
    {"080", "新国"},   {"081", "豪州"},   {"082", "洞爺"},   {"083", "七飯"},   {"084", "上ノ国"},
    {"085", "亜国"},   {"086", "白国"},   {"087", "瑞国"},   {"088", "壮瞥"},   {"089", "砂原"},
    {"090", "足寄"},   {"091", "別海"},   {"092", "東京"},   {"093", "神奈川"}, {"094", "兵庫"},
    {"095", "佐賀"},   {"096", "日高"},   {"097", "南郷"},   {"098", "更別"},   {"099", "チリ"},
    {"100", "遠別"},   {"101", "芽室"},   {"102", "中標津"}, {"103", "山梨"},   {"104", "伯国"},
    {"105", "今金"},   {"106", "厚岸"},   {"107", "東久留"}, {"108", "標津"},   {"109", "大分"},
    {"110", "静岡"},   {"111", "由仁"},   {"112", "木古内"}, {"200", "アルジ"}, {"201", "墺国"},
    {"202", "バルバ"}, {"203", "ブルガ"}, {"204", "コロン"}, {"205", "キュー"}, {"206", "キプロ"},
    {"207", "チェコ"}, {"208", "丁国"},   {"209", "東独国"}, {"210", "エクア"}, {"211", "埃国"},
    {"212", "希国"},   {"213", "蘭国"},   {"214", "香港"},   {"215", "洪国"},   {"216", "印度"},
    {"217", "インド"}, {"218", "イラン"}, {"219", "イスラ"}, {"220", "ジャマ"}, {"221", "日本"},
    {"222", "ケニア"}, {"223", "レバノ"}, {"224", "リベア"}, {"225", "ルクセ"}, {"226", "マレー"},
    {"227", "マルタ"}, {"228", ""},       {"229", "モーリ"}, {"230", "メキシ"}, {"231", "モロコ"},
    {"232", "ノルウ"}, {"233", "パキス"}, {"234", "パナマ"}, {"235", "秘国"},   {"236", "比国"},
    {"237", "波国"},   {"238", "葡国"},   {"239", "プエル"}, {"240", "羅国"},   {"241", "シンガ"},
    {"242", "南阿国"}, {"243", "ソ連"},   {"244", "西国"},   {"245", "スリラ"}, {"246", "スーダ"},
    {"247", "スイス"}, {"248", "トリニ"}, {"249", "チュニ"}, {"250", "土国"},   {"251", "ウルグ"},
    {"252", "ペネズ"}, {"253", "ユーゴ"}, {"254", "ジンバ"}, {"255", "ロシア"},
};

// Corner codes that name an incident instead of a position.
constexpr TableRow kNonFinishMarks[] = {
    {"31", "落"}, {"32", "失"}, {"33", "止"}, {"34", "消"}, {"35", "除"},
};

// The texts keep their mixed full-width and ASCII blanks byte for byte. StraightText supplies its
// own default for other codes.
constexpr TableRow kStraightPositions[] = {
    {"0", "最内"}, {"1", "内　 "}, {"2", "中　 "}, {"3", "外　"}, {"4", "大外"},
};

// What a lookup without a stated default gives for a code outside its table.
const std::string kNone;

// The finishing function for the conditions. It runs once per row, when the table is built.
std::string WithLeadingBlank(std::string text) {
    return " " + text;
}

// The padding is applied to the converted text, so the 6 counts CP932 bytes, where each kanji
// takes two.
std::string PaddedToSixBytes(std::string text) {
    return PadRight(text, 6);
}

// A class outside the named ones is its prize money: the first four digits, in 10,000 yen.
std::string PrizeMoneyClass(std::string_view code) {
    // Uses at most the first four bytes: "01500" gives "0150", so the text is "150万" if
    // ToIntOrZero reads "0150" as 150.
    return std::to_string(ToIntOrZero(code.substr(0, 4))) + ZV_SJ("万");
}

// The position for the codes "01" to "18" exactly; 0 for every other code.
int TwoDigitPosition(std::string_view code) {
    // Each byte is checked as a digit, so a blank or a one-byte code gives 0.
    if (code.size() != 2 || code[0] < '0' || code[0] > '9' || code[1] < '0' || code[1] > '9')
        return 0;
    const int position = (code[0] - '0') * 10 + (code[1] - '0');
    // "00" and "19" to "99" give 0, which callers treat as no position.
    return position <= 18 ? position : 0;
}

} // namespace

const std::string& VenueName(std::string_view code) {
    // The table is built on the first call. A function-local static's initialisation runs once
    // even when threads race.
    static const CodeTable table(kVenues);
    static const std::string unknown = "----";
    return table.TextOr(code, unknown);
}

// The name must be given as CP932 bytes, because the keys were converted.
const std::string& VenueFileCode(std::string_view venueName) {
    static const CodeTable table(kVenueFileCodes);
    return table.TextOr(venueName, kNone);
}

const std::string& WeekdayText(std::string_view code) {
    static const CodeTable table(kWeekdays);
    // ZV_SJ yields a static string, which meets TextOr's rule that the fallback outlives its
    // callers.
    return table.TextOr(code, ZV_SJ("(祝)"));
}

const std::string& AgeClassText(std::string_view code) {
    static const CodeTable table(kAgeClasses);
    return table.TextOr(code, kNone);
}

std::string ClassText(std::string_view code) {
    static const CodeTable table(kClasses);
    const std::string* text = table.Find(code);
    // Returns a copy because the fallback is computed for each code and has nothing to keep it
    // alive.
    return text ? *text : PrizeMoneyClass(code);
}

std::string ClassGradeText(std::string_view classCode, std::string_view gradeCode) {
    static const CodeTable classes(kPastRunClasses);
    static const CodeTable grades(kOpenClassGrades);
    const std::string* text = classes.Find(classCode);
    if (!text)
        return PrizeMoneyClass(classCode);
    // Only the exact plain open-class text takes a grade. Codes such as "00005", whose texts
    // merely contain it, keep their own text.
    if (*text == ZV_SJ("オープン"))
        return grades.TextOr(gradeCode, *text);
    return *text;
}

const std::string& GradeText(std::string_view code) {
    static const CodeTable table(kGrades);
    return table.TextOr(code, kNone);
}

const std::string& WeightRuleText(std::string_view code) {
    static const CodeTable table(kWeightRules);
    return table.TextOr(code, kNone);
}

const std::string& HandicapMark(std::string_view code) {
    static const CodeTable table(kHandicapMarks);
    return table.TextOr(code, kNone);
}

const std::string& ConditionText(std::string_view code) {
    static const CodeTable table(kConditions, WithLeadingBlank);
    return table.TextOr(code, kNone);
}

const std::string& DesignationText(std::string_view code) {
    static const CodeTable table(kDesignations);
    return table.TextOr(code, kNone);
}

const std::string& TrackText(std::string_view jumpFlag, std::string_view surfaceCode) {
    static const CodeTable table(kTrackSurfaces);
    // The jump flag takes precedence over any surface code.
    if (jumpFlag == "1")
        return ZV_SJ("障");
    return table.TextOr(surfaceCode, kNone);
}

Track TrackOf(std::string_view jumpFlag, std::string_view surfaceCode) {
    // Surface codes are one byte: the tracks of all of them are worked out once, by the rules
    // above. A code of another length, rare, is looked up afresh.
    static const auto jumpTrack = [] {
        // TrackText returns a ZV_SJ static here, so the stored pointer stays valid for the whole
        // run.
        const std::string& text = TrackText("1", "");
        return Track{&text, SurfaceNumber(text)};
    }();
    // One entry per byte value. Only '1' and '0' have a text: "0" gives ダ with surface 2. Every
    // other byte gives the empty text with surface 0.
    static const auto oneByteTracks = [] {
        std::array<Track, 256> tracks;
        for (size_t c = 0; c < tracks.size(); ++c) {
            const char code = static_cast<char>(c);
            const std::string& text = TrackText("", std::string_view(&code, 1));
            tracks[c] = Track{&text, SurfaceNumber(text)};
        }
        return tracks;
    }();
    // Same precedence as TrackText, so the cached and uncached paths agree.
    if (jumpFlag == "1")
        return jumpTrack;
    if (surfaceCode.size() == 1)
        return oneByteTracks[static_cast<unsigned char>(surfaceCode[0])];
    // The empty code and longer codes end here and get the empty text with surface 0 unless the
    // table holds them.
    const std::string& text = TrackText(jumpFlag, surfaceCode);
    return Track{&text, SurfaceNumber(text)};
}

// The surface names in CP932, surface number 1 first.
const std::vector<std::string>& surfaceNames() {
    // Converted once. The vector's strings are what SurfaceNumber compares and what SurfaceText
    // returns.
    static const auto names = [] {
        std::vector<std::string> converted;
        for (const auto name : kSurfaceNames)
            converted.push_back(toCp932(name));
        return converted;
    }();
    return names;
}

// The comparison is exact, so a name with a trailing blank gives 0.
int SurfaceNumber(std::string_view trackText) {
    const std::vector<std::string>& names = surfaceNames();
    for (size_t i = 0; i < names.size(); ++i)
        if (trackText == names[i])
            return static_cast<int>(i) + 1;
    return 0;
}

const std::string& SurfaceText(int surfaceNumber) {
    const std::vector<std::string>& names = surfaceNames();
    // Numbers outside 1 to 3, including 0, give the empty text.
    if (surfaceNumber < 1 || surfaceNumber > static_cast<int>(names.size()))
        return kNone;
    return names[static_cast<size_t>(surfaceNumber - 1)];
}

const std::string& DirectionText(std::string_view code) {
    static const CodeTable table(kDirections);
    return table.TextOr(code, kNone);
}

const std::string& CourseText(std::string_view code) {
    static const CodeTable table(kCourses);
    return table.TextOr(code, kNone);
}

const std::string& CourseLetterText(std::string_view code) {
    static const CodeTable table(kCourseLetters);
    return table.TextOr(code, kNone);
}

const std::string& GoingText(std::string_view code) {
    static const CodeTable table(kGoings);
    return table.TextOr(code, kNone);
}

const std::string& PaceText(std::string_view code) {
    static const CodeTable table(kPaces);
    return table.TextOr(code, kNone);
}

const std::string& SexText(std::string_view code) {
    static const CodeTable table(kSexes);
    return table.TextOr(code, kNone);
}

const std::string& CoatColourText(std::string_view code) {
    static const CodeTable table(kCoatColours);
    return table.TextOr(code, ZV_SJ("鹿毛"));
}

const std::string& EntryMarkText(std::string_view code) {
    static const CodeTable table(kEntryMarks);
    return table.TextOr(code, kNone);
}

const std::string& TrainerCentreText(std::string_view code) {
    static const CodeTable table(kTrainerCentres);
    return table.TextOr(code, kNone);
}

const std::string& BreedingRegionText(std::string_view code) {
    static const CodeTable table(kBreedingRegions, PaddedToSixBytes);
    return table.TextOr(code, kNone);
}

namespace {

std::string positionMarkOf(std::string_view code) {
    static const CodeTable nonFinish(kNonFinishMarks);
    // Incident codes 31 to 35 are matched as exact two-byte strings before any number is read.
    if (const std::string* mark = nonFinish.Find(code))
        return *mark;
    const int value = ToIntOrZero(code);
    // Codes from 40 up carry the position plus 40 and are shown greyed. Below 40, "00", a blank
    // and every code other than "01" to "18" leave the cell blank.
    if (value < 40) {
        // "05" gives the circled 5. "5", "19" and "39" give two blanks, because only the codes
        // "01" to "18" count.
        const int position = TwoDigitPosition(code);
        return position ? CircledNumber(position) : "  ";
    }
    // "45" gives 5, padded to "05", which is shown greyed. "40" shifts to "00" and gives a
    // full-width blank. "60" shifts to "20", which is out of range, so it gives blanks.
    const std::string shifted = ZeroPad(std::to_string(value - 40), 2);
    if (shifted == "00")
        return ZV_SJ("　");
    if (const int position = TwoDigitPosition(shifted))
        return "<FONT COLOR=\"#999999\">" + CircledNumber(position) + "</FONT>";
    return "  ";
}

} // namespace

const std::array<std::string, 100>& TwoDigitPositionMarks() {
    // Corner codes are two digits nearly always, four to a past run: their marks are worked out
    // once, by the same rule, and looked up.
    static const auto marks = [] {
        std::array<std::string, 100> made;
        // Each mark is derived by positionMarkOf from "00" to "99", so the cached result equals a
        // fresh one.
        for (int n = 0; n < 100; ++n)
            made[static_cast<size_t>(n)] = positionMarkOf(ZeroPad(std::to_string(n), 2));
        return made;
    }();
    return marks;
}

std::string PositionMark(std::string_view code) {
    // "07" gives index 7. "7", "A1" and three-digit codes give -1 and are worked out on every
    // call.
    const int kept = TwoDigitCode(code);
    // Returns a copy of the cached mark, so callers may change it freely.
    return kept >= 0 ? TwoDigitPositionMarks()[static_cast<size_t>(kept)] : positionMarkOf(code);
}

const std::string& StraightText(std::string_view code) {
    static const CodeTable table(kStraightPositions);
    return table.TextOr(code, ZV_SJ("　　"));
}

const std::string& AbnormalFinishText(int finishPosition) {
    // A static, so the reference returned for any other position stays valid after the call.
    static const std::string none;
    switch (finishPosition) {
    case 31:
        return ZV_SJ("落馬");
    case 32:
        return ZV_SJ("失格");
    case 33:
        return ZV_SJ("中止");
    case 34:
        return ZV_SJ("取消");
    case 35:
        return ZV_SJ("除外");
    default:
        return none;
    }
}

} // namespace zv
