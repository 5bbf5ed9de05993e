/*
 * Generates a made-up race day as the data set's files. DayBuilder draws a card (venues, races,
 * runners, their past runs and win odds) from the fixed tables below. DayFiles then renders
 * fixed-width CP932 lines through PutText and PutNumber, plus swapped-nibble course statistics
 * files, and WriteSampleFiles writes them each through a temporary file. PlanCard calls FillHorses
 * (which uses MakeRuns, MakeOutcome and CornerCodes), then EnsureVariety, then SetOdds. Build may
 * plan the following day and share horses into it, and PlanSeasonDay fixes the date for a season.
 * Every draw goes through the one Random, so the files depend only on the seed and the order of
 * calls.
 */
#include "sample/SampleDay.h"

#include "dataset/Cp932.h"
#include "dataset/Records.h"
#include "dataset/SystemText.h"
#include "dataset/TextHelpers.h"
#include "sample/DayBuilder.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <system_error>

namespace zv {
namespace sampling {

// ---------------------------------------------------------------------------------------------
// Dates as day numbers since 1970-01-01.

int DaysFromCivil(int y, int m, int d) {
    // January and February count as months 11 and 12 of the year before, so the leap day falls at
    // the end of the counted year.
    y -= m <= 2;
    // Floor division for negative years, so each era of 400 years starts at a multiple of 400.
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    // Day of the year counted from March 1. For example, March 1 gives (153·0 + 2)/5 + 0 = 0, and
    // January 1 gives (153·10 + 2)/5 = 306.
    const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    // Day within the 400-year era: 365 per year, plus the leap days that the /4, /100 rules add.
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era has 146097 days, and 719468 moves day 0 from the era start to 1970-01-01. Tracing
    // 1970-01-01: y = 1969, era 4, yoe 369, doy 306, doe 135080; 4·146097 + 135080 − 719468 = 0.
    return era * 146097 + doe - 719468;
}

struct CivilDate {
    int year;
    int month;
    int day;
};

// The inverse of DaysFromCivil. Tracing day 0: z = 719468, era 4, doe 135080, yoe 369, doy 306, mp
// 10, d 1, m 1, year 369 + 1600 + 1 = 1970.
CivilDate CivilFromDays(int z) {
    z += 719468;
    const int era = (z >= 0 ? z : z - 146096) / 146097;
    const int doe = z - era * 146097;
    const int yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int mp = (5 * doy + 2) / 153;
    const int d = doy - (153 * mp + 2) / 5 + 1;
    const int m = mp + (mp < 10 ? 3 : -9);
    return {yoe + era * 400 + (m <= 2), m, d};
}

// 0 Sunday … 6 Saturday.
int WeekdayOf(int days) {
    // Day 0, 1970-01-01, was a Thursday, and it gives 11 % 7 = 4. The +11 keeps C++'s negative
    // remainders for days before 1970 in range.
    return ((days % 7) + 11) % 7;
}

std::string Digits(long long value, size_t width) {
    return ZeroPad(std::to_string(value), width);
}

std::string DateDigits(int days) {
    const CivilDate c = CivilFromDays(days);
    return Digits(c.year, 4) + Digits(c.month, 2) + Digits(c.day, 2);
}

// The data service's weekday codes: "01" Saturday, "02" Sunday, "03" Monday … "07" Friday.
std::string WeekdayCode(int days) {
    // Indexed by WeekdayOf, so Sunday (0) gives "02" and Saturday (6) gives "01".
    static const char* const codes[7] = {"02", "03", "04", "05", "06", "07", "01"};
    return codes[WeekdayOf(days)];
}

// The Saturday or Sunday on or before a day.
int WeekendOnOrBefore(int days) {
    const int weekday = WeekdayOf(days);
    // Weekday w from 1 to 5 steps back w days to the Sunday before; for example, a Wednesday (3)
    // goes back three days.
    return (weekday == 0 || weekday == 6) ? days : days - weekday;
}

// ---------------------------------------------------------------------------------------------
// Field writers. Texts are CP932 and blank-padded; numbers are zero-padded digits.

void PutText(std::string& line, FieldPos f, std::string_view cp932) {
    // Counts whole characters only. A lead byte together with its trail byte takes 2, and a lead
    // byte in the last position takes 1.
    size_t used = 0;
    while (used < cp932.size()) {
        const size_t width =
            (isLeadByte(static_cast<unsigned char>(cp932[used])) && used + 1 < cp932.size()) ? 2
                                                                                             : 1;
        // Stops before a character would overflow the field, so a double-byte character is never
        // split. In a 3-byte field, two double-byte characters keep only the first, then a blank.
        if (used + width > f.len)
            break;
        used += width;
    }
    // FieldPos::pos is 1-based; the field is overwritten in place and padded with blanks to its
    // length.
    line.replace(f.pos - 1, f.len, PadRight(cp932.substr(0, used), f.len));
}

void PutNumber(std::string& line, FieldPos f, long long value) {
    // Zero-padded to the field's length, so 56 in a 3-byte field becomes "056".
    PutText(line, f, Digits(value, f.len));
}

// ---------------------------------------------------------------------------------------------
// The world the day is drawn from. UTF-8 here, converted when a text is placed.

struct VenueInfo {
    // The code written into race keys and past runs; Race::venue indexes this table.
    const char* code;
    // Copied into races and past runs as their direction code. ChooseCourse sets '2' for one
    // course only.
    char direction; // "0" right-handed, "1" left-handed
    // Turf distances to draw from; ChooseCourse leans towards the front of each list.
    std::vector<int> turf;
    std::vector<int> dirt;
    // Empty for venues with no outer course; such venues leave the course code blank.
    std::vector<int> outer; // turf distances also run on the outer course
    // Empty for the last two venues, which is why jump races and jump runs draw only from indexes
    // 0 to 7.
    std::vector<int> jump;
};

const std::vector<VenueInfo>& Venues() {
    static const std::vector<VenueInfo> venues = {
        {"00",
         '0',
         {1200, 1400, 1600, 1800, 2000, 2200, 2400, 3000, 3200},
         {1200, 1400, 1800, 1900},
         {1400, 1600, 1800, 2200, 2400},
         {3170, 3930}},
        {"01",
         '0',
         {1200, 1400, 1600, 1800, 2000, 2200, 2400, 3000},
         {1200, 1400, 1800, 2000},
         {1600, 1800, 2400},
         {2970, 3140, 3900}},
        {"02", '1', {1200, 1400, 1600, 2000, 2200}, {1200, 1400, 1800, 1900}, {}, {3000, 3300}},
        {"03", '0', {1200, 1800, 2000, 2600}, {1000, 1700}, {}, {2860, 3390}},
        {"04",
         '1',
         {1400, 1600, 1800, 2000, 2300, 2400, 3400},
         {1300, 1400, 1600, 2100},
         {},
         {3000, 3110}},
        {"05",
         '0',
         {1200, 1600, 1800, 2000, 2200, 2500, 3600},
         {1200, 1800, 2400},
         {1200, 1600, 2200},
         {2880, 3200, 4100}},
        {"06", '0', {1200, 1800, 2000, 2600}, {1150, 1700}, {}, {2750, 3380}},
        {"07",
         '1',
         {1000, 1200, 1400, 1600, 1800, 2000, 2200, 2400},
         {1200, 1800},
         {1600, 1800, 2000},
         {2850, 3250}},
        {"08", '0', {1200, 1500, 1800, 2000, 2600}, {1000, 1700}, {}, {}},
        {"09", '0', {1200, 1800, 2000, 2600}, {1000, 1700}, {}, {}},
    };
    // Built once, on first use, and shared by every builder.
    return venues;
}

// Local (non-central) venues some horses ran at.
const std::vector<std::string> kLocalVenues = {"10", "11", "12", "19", "33", "37"};

struct NamedRace {
    const char* name;
    // The grade character is written as it stands; PlanCard's Jpn search takes '0' to '2' as a
    // flat grade.
    char grade;    // ' ' none, "0".."2" G1..G3, "3".."5" JG1..JG3
    char ageClass; // age class code
    const char* weightRule;
    char surface;          // "1" turf, "0" dirt
    const char* condition; // race condition code
};

// The pool of the main race on cards where it is graded; PlanRace avoids names already on the day.
const std::vector<NamedRace> kGradedFlat = {
    {"安田記念", '0', '3', "03", '1', "29"},
    {"阪神ジュベナイルフィリーズ", '0', '1', "01", '1', "35"},
    {"ＮＨＫマイルカップ", '0', '2', "03", '1', "29"},
    {"ジャパンカップダート", '0', '3', "03", '0', "29"},
    {"ステイヤーズステークス", '1', '3', "00", '1', "29"},
    {"京王杯スプリングカップ", '1', '4', "00", '1', "29"},
    {"セントウルステークス", '1', '3', "00", '1', "29"},
    {"アルゼンチン共和国杯", '1', '3', "02", '1', "29"},
    {"チャレンジカップ", '2', '3', "00", '1', "29"},
    {"東京スポーツ杯２歳ステークス", '2', '1', "00", '1', "29"},
    {"中日新聞杯", '2', '3', "02", '1', "29"},
    {"エルムステークス", '2', '3', "00", '0', "29"},
    {"ロイヤルカップ", '2', '3', "02", '1', "29"},
    {"シリウスステークス", '2', '3', "02", '0', "29"},
};

// Drawn for three in ten jump races; they are all Open class and carry an edition number.
const std::vector<NamedRace> kGradedJump = {
    {"中山グランドジャンプ", '3', '9', "03", '1', "29"},
    {"京都ハイジャンプ", '4', '8', "00", '1', "  "},
    {"小倉サマージャンプ", '5', '8', "00", '1', "  "},
};

// The pool of main races that are not graded.
const std::vector<NamedRace> kOpenSpecials = {
    {"香港ジョッキークラブトロフィー", ' ', '3', "00", '1', "29"},
    {"ポートアイランドステークス", ' ', '3', "00", '1', "29"},
    {"カシオペアステークス", ' ', '3', "00", '1', "29"},
    {"ラジオ日本賞", ' ', '3', "02", '0', "04"},
    {"ＵＨＢ賞", ' ', '3', "00", '1', "04"},
    {"ジャニュアリーステークス", ' ', '4', "02", '0', "04"},
};

// Names given to some of the last conditional races of a card.
const std::vector<const char*> kConditionalNames = {
    "ひいらぎ賞",
    "千両賞",
    "ベゴニア賞",
    "グッドラックハンデキャップ",
    "八坂ステークス",
    "渡月橋ステークス",
    "元町ステークス",
    "ノベンバーステークス",
    "飛鳥ステークス",
    "ゴールデンホイップトロフィー",
    "サンシャインステークス",
    "レーシングプログラム賞",
};

// Short names of earlier races (14 bytes at most) with the grade they had.
struct ShortName {
    const char* name;
    char grade;
};
// Open-class past runs take a name and its grade from here.
const std::vector<ShortName> kOpenShortNames = {
    {"安田記念", '0'},     {"天皇賞秋", '0'}, {"宝塚記念", '0'},   {"朝日杯ＦＳ", '0'},
    {"スプリングＳ", '1'}, {"毎日王冠", '1'}, {"京都大賞典", '1'}, {"ステイヤーズ", '1'},
    {"中山記念", '1'},     {"エルムＳ", '2'}, {"武蔵野Ｓ", '2'},   {"マイラーズＣ", '1'},
    {"元町Ｓ", ' '},       {"飛鳥Ｓ", ' '},   {"ＵＨＢ賞", ' '},
};
// Names for three in ten past runs of C500 class or above.
const std::vector<const char*> kConditionalShortNames = {
    "ひいらぎ賞", "千両賞", "ベゴニア賞", "八坂Ｓ", "渡月橋Ｓ", "若潮Ｓ", "江の島Ｓ"};
// Drawn for every jump run, but only Open-class jump runs keep the name and grade.
const std::vector<ShortName> kJumpShortNames = {
    {"中山ＧＪ", '3'}, {"京都ＨＪ", '4'}, {"障害ＯＰ", ' '}};
// Names for four in ten local runs.
const std::vector<const char*> kLocalShortNames = {"羽田盃", "東京記念", "かしわ記念", "オーバル"};

// NewHorseName joins a prefix or a suffix with a suffix and rejects results that are too long for
// the name field.
const std::vector<const char*> kNamePrefixes = {
    "サクラ",   "メイショウ", "マチカネ", "シゲル",   "エイシン", "タイキ",   "ダイワ", "ゴールド",
    "シルバー", "アドマイヤ", "トウカイ", "ナリタ",   "マイネル", "コスモ",   "スズカ", "ビッグ",
    "ワンダー", "ミッキー",   "キング",   "ローレル", "ダノン",   "ヒシ",     "ニシノ", "カレン",
    "エア",     "ホッコー",   "テイエム", "スマート", "グラス",   "フサイチ",
};
const std::vector<const char*> kNameSuffixes = {
    "ブライト", "スター",     "ロード",   "テイオー",   "ウイング", "シャトル",
    "ボルト",   "フラッシュ", "ハート",   "キセキ",     "ドリーム", "エース",
    "クラウン", "ジャンプ",   "マーチ",   "レディ",     "ソング",   "ラヴ",
    "ノヴァ",   "アロー",     "バクシン", "ファルコン", "オーラ",   "ベガ",
    "リバティ", "カイザー",   "ルージュ", "セイバー",   "ミラクル", "ヴィーナス",
};

// The second member is the mark that EntryLine puts before the name in the weight line.
const std::vector<Person> kFlatJockeys = {
    {"武豊", ""},     {"横山典", ""},   {"岩田", ""},   {"福永", ""}, {"安藤勝", ""},
    {"柴田善", ""},   {"藤田", ""},     {"内田博", ""}, {"池添", ""}, {"幸", ""},
    {"四位", ""},     {"北村宏", ""},   {"後藤", ""},   {"松岡", ""}, {"田中勝", ""},
    {"デムーロ", ""}, {"ルメール", ""}, {"川田", ""},   {"浜中", ""}, {"小牧太", ""},
    {"秋山", ""},     {"和田", ""},     {"吉田豊", ""}, {"田辺", ""}, {"戸崎圭", ""},
    {"三浦", "▲"},    {"藤岡佑", ""},   {"松山", "△"},  {"丸山", ""}, {"国分恭", "☆"},
};
// Jump races and jump past runs take their riders from this shorter list.
const std::vector<Person> kJumpJockeys = {
    {"西谷", ""}, {"熊沢", ""},   {"高田", ""},   {"林満", ""},   {"金子光", ""},
    {"植野", ""}, {"北沢", ""},   {"穂苅", ""},   {"五十嵐", ""}, {"難波", ""},
    {"白浜", ""}, {"山本康", ""}, {"浜野谷", ""}, {"小坂", "▲"},
};

// The second member is the centre code written into the horse line.
const std::vector<Trainer> kTrainers = {
    {"藤沢和", "51"}, {"国枝", "52"},   {"堀", "52"},     {"手塚", "52"},
    {"萩原", "51"},   {"鹿戸雄", "51"}, {"尾関", "51"},   {"木村", "52"},
    {"角居", "50"},   {"池江寿", "50"}, {"松田国", "50"}, {"音無", "50"},
    {"友道", "50"},   {"矢作", "50"},   {"須貝", "50"},   {"中竹", "50"},
};

const std::vector<const char*> kSires = {
    "サンデーサイレンス", "ブライアンズタイム", "トニービン",       "フジキセキ",
    "ダンスインザダーク", "スペシャルウィーク", "アグネスタキオン", "キングカメハメハ",
    "クロフネ",           "シンボリクリスエス", "ステイゴールド",   "ハーツクライ",
    "ディープインパクト", "マンハッタンカフェ", "タニノギムレット", "ジャングルポケット",
    "サクラバクシンオー", "エンドスウィープ",   "ネオユニヴァース", "ゼンノロブロイ",
};
const std::vector<const char*> kOwners = {
    "(有)サンデーレーシング",
    "金子真人ホールディングス(株)",
    "(有)社台レースホース",
    "(株)ダノックス",
    "(有)キャロットファーム",
    "(株)ノースヒルズ",
    "(有)シルク",
    "吉田照哉",
    "前田幸治",
    "里見治",
    "松本好雄",
    "(株)東京ホースレーシング",
};
const std::vector<const char*> kBreeders = {
    "社台ファーム", "ノーザンファーム", "白老ファーム", "下河辺牧場",           "千代田牧場",
    "岡田スタツド", "追分ファーム",     "ノースヒルズ", "ビッグレッドファーム",
};
// A horse drawn with region "073" gets entry mark "06" in FillHorses.
const std::vector<std::string> kBreedingRegions = {"003", "004", "005", "006",
                                                   "007", "009", "010", "073"};
// Repeated codes are drawn twice as often as the others.
const std::vector<std::string> kCoatColours = {"01", "02", "03", "03", "04",
                                               "04", "05", "06", "07"};

// ---------------------------------------------------------------------------------------------
// The plan of the day.

std::string ClassCodeOf(ClassLevel level) {
    // Each class level maps to the class code that header lines and past runs carry.
    switch (level) {
    case ClassLevel::Newcomer:
        return "00001";
    case ClassLevel::Maiden:
        return "00003";
    case ClassLevel::C500:
        return "05000";
    case ClassLevel::C1000:
        return "10000";
    case ClassLevel::C1600:
        return "16000";
    case ClassLevel::Open:
        return "00004";
    }
    // Reached only for a value outside the enumerators.
    return "00003";
}

// ---------------------------------------------------------------------------------------------

void DayBuilder::PlanCard() {
    // A Saturday or Sunday between 2005 and 2011.
    const int week = random_.between(0, 360);
    // Both draws are made even when the day is fixed, so the draws after them come out the same in
    // either case.
    const int sunday = random_.between(0, 1);
    // 2005-01-01 was a Saturday, so adding whole weeks, plus 0 or 1, always gives a Saturday or a
    // Sunday.
    day_ = fixedDay_ ? fixedDay_ : DaysFromCivil(2005, 1, 1) + 7 * week + sunday;
    month_ = CivilFromDays(day_).month;

    // The first card always runs a jump race, so its venue must be one of the eight that have jump
    // courses.
    std::vector<int> jumpVenues = {0, 1, 2, 3, 4, 5, 6, 7};
    std::vector<int> others = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    const int first = random_.pick(jumpVenues);
    // Removing the first venue before shuffling keeps the other cards at different venues from it
    // and from each other.
    others.erase(std::find(others.begin(), others.end(), first));
    random_.shuffle(others);
    const unsigned draw = random_.below(10);
    // One venue on 2 draws in 10, two venues on 3 in 10, three venues on 5 in 10.
    const int venueCount = draw < 2 ? 1 : (draw < 5 ? 2 : 3);
    std::vector<int> venues = {first};
    for (int v = 1; v < venueCount; ++v)
        venues.push_back(others[static_cast<size_t>(v - 1)]);

    std::vector<int> raceCounts;
    for (int v = 0; v < venueCount; ++v)
        raceCounts.push_back(random_.chance(70) ? 12 : random_.between(8, 12));

    for (int v = 0; v < venueCount; ++v) {
        const int meetingNumber = random_.between(1, 5);
        // Meeting days are odd on a Saturday and even otherwise; for example, a Sunday with a draw
        // of 2 gives day 6.
        const int meetingDay = 2 * random_.between(0, 3) + (WeekdayOf(day_) == 6 ? 1 : 2);
        for (int n = 1; n <= raceCounts[static_cast<size_t>(v)]; ++n) {
            Race race;
            race.venue = venues[static_cast<size_t>(v)];
            race.meetingNumber = meetingNumber;
            race.meetingDay = meetingDay;
            race.raceNumber = n;
            race.date = day_;
            // First race at 9:50, then every 33 minutes, with each later card 10 minutes behind.
            // Race 12 of the third card starts at 590 + 363 + 20 = 973, which is 16:13.
            race.startMinutes = 9 * 60 + 50 + (n - 1) * 33 + v * 10;
            PlanRace(race, v, raceCounts[static_cast<size_t>(v)], n);
            races_.push_back(race);
        }
    }

    // The races that test the odd corners of a race day, all on the first card: a race without
    // predictions and one whose odds file line belongs to another race.
    const int noPrediction = random_.between(1, 3);
    int mismatch = random_.between(1, 2);
    // Stepping past the no-prediction race keeps the two races apart. With noPrediction 2, draw 1
    // stays 1 and draw 2 becomes 3. The first card has at least eight races, so indexes 0 to 2
    // exist.
    if (mismatch >= noPrediction)
        ++mismatch;
    races_[static_cast<size_t>(noPrediction - 1)].noPrediction = true;
    races_[static_cast<size_t>(mismatch - 1)].oddsKeyMismatch = true;

    // Jpn grades on the main race of the last card (always a graded race).
    for (auto it = races_.rbegin(); it != races_.rend(); ++it) {
        // Finds the last planned race with a flat grade '0' to '2'; when no race has one, no race
        // gets the Jpn flag.
        if (it->grade >= '0' && it->grade <= '2') {
            it->jpn = true;
            break;
        }
    }

    // Horses come first, because EnsureVariety looks through all their runs, and SetOdds comes
    // last.
    for (auto& race : races_)
        FillHorses(race);
    EnsureVariety();
    for (size_t r = 0; r < races_.size(); ++r)
        SetOdds(races_[r], static_cast<int>(r));
}

void DayBuilder::ChooseCourse(Race& race, bool jump, char surface) {
    const VenueInfo& venue = Venues()[static_cast<size_t>(race.venue)];
    race.jump = jump;
    race.direction = venue.direction;
    race.courseLetter = ' ';
    race.course = ' ';
    // Jump races are on turf and take a jump distance. At venue index 5, a distance of 3900 or
    // more is marked with course code '4'.
    if (jump) {
        race.surface = '1';
        race.distance = random_.pick(venue.jump);
        if (race.distance >= 3900 && race.venue == 5)
            race.course = '4';
        return;
    }
    const std::vector<int>& distances = surface == '1' ? venue.turf : venue.dirt;
    race.surface = surface;
    // Cards lean towards the shorter trips.
    size_t index = random_.below(distances.size());
    if (random_.chance(50))
        index = std::min(index, static_cast<size_t>(random_.below(distances.size())));
    race.distance = distances[index];
    if (surface == '1') {
        // Every turf race gets a course letter from '0' to '3'; dirt races keep a blank.
        race.courseLetter = static_cast<char>('0' + random_.between(0, 3));
        if (!venue.outer.empty()) {
            // The outer course is used only for a distance listed for it, and then on 6 draws in
            // 10.
            const bool outer = std::find(venue.outer.begin(), venue.outer.end(), race.distance) !=
                                   venue.outer.end() &&
                               random_.chance(60);
            race.course = outer ? '1' : '0';
        }
        // This course gets direction '2', which CornerCodes reads as having no corner before the
        // fourth.
        if (race.venue == 7 && race.distance == 1000)
            race.direction = '2';
    }
}

void DayBuilder::PlanRace(Race& race, int venueOrder, int raceCount, int number) {
    // The month decides the ages: two-year-olds run in maiden races from September, and the older
    // conditional races open to three-year-olds from June.
    const bool secondHalf = month_ >= 6;
    const char youngAge = month_ >= 9 ? '1' : '2';
    const char olderAge = secondHalf ? '3' : '4';
    // The main race is the second-to-last race of the card; for example, race 11 of 12.
    const int mainRace = raceCount - 1;
    race.condition = "  ";
    race.designation = "  ";
    race.weightRule = "03";

    // Race 4 is always a jump race on the first card. On other cards it is one on half the draws,
    // and only at a venue with jump courses.
    const bool jumpRace =
        number == 4 &&
        (venueOrder == 0 ||
         (!Venues()[static_cast<size_t>(race.venue)].jump.empty() && random_.chance(50)));
    // Race 5 is for newcomers on the first card, and on half the draws elsewhere.
    const bool newcomer = number == 5 && (venueOrder == 0 || random_.chance(50));

    // The checks run in order: jump, newcomer, races 1 to 3, main race, then conditional. A race
    // number that misses one check falls through to the next.
    if (jumpRace) {
        ChooseCourse(race, true, '1');
        if (random_.chance(30)) {
            const NamedRace& named = random_.pick(kGradedJump);
            race.name = toCp932(named.name);
            race.grade = named.grade;
            race.edition = random_.between(5, 30);
            race.ageClass = named.ageClass;
            race.weightRule = named.weightRule;
            race.condition = named.condition;
            race.level = ClassLevel::Open;
        } else {
            race.ageClass = random_.chance(50) ? '8' : '9';
            race.level = random_.chance(70) ? ClassLevel::Maiden : ClassLevel::Open;
            race.condition = random_.chance(50) ? "04" : "  ";
        }
        return;
    }
    if (newcomer) {
        ChooseCourse(race, false, random_.chance(70) ? '1' : '0');
        race.level = ClassLevel::Newcomer;
        race.ageClass = secondHalf ? '1' : '2';
        race.weightRule = "01";
        race.condition = random_.chance(50) ? "04" : "  ";
        race.designation = "01";
        return;
    }
    if (number <= 3) {
        ChooseCourse(race, false, random_.chance(40) ? '1' : '0');
        race.level = ClassLevel::Maiden;
        race.ageClass = youngAge;
        race.weightRule = "01";
        race.condition = random_.chance(50) ? "04" : "  ";
        return;
    }
    if (number == mainRace) {
        race.level = ClassLevel::Open;
        race.designation = "01";
        // The first and the third card always run a graded main race.
        const bool graded = venueOrder == 0 || venueOrder == 2 || random_.chance(50);
        const std::vector<NamedRace>& pool = graded ? kGradedFlat : kOpenSpecials;
        std::vector<size_t> order(pool.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        random_.shuffle(order);
        size_t chosen = order[0];
        // Takes the first shuffled name not yet used by an earlier race of the day; if every name
        // is taken, the first shuffled name is used.
        for (size_t i : order) {
            bool taken = false;
            for (const auto& other : races_)
                taken = taken || other.name == toCp932(pool[i].name);
            if (!taken) {
                chosen = i;
                break;
            }
        }
        const NamedRace& named = pool[chosen];
        ChooseCourse(race, false, named.surface);
        race.name = toCp932(named.name);
        race.grade = named.grade;
        race.ageClass = named.ageClass;
        race.weightRule = named.weightRule;
        race.condition = named.condition;
        // Graded races always get an edition number from 3 to 75; other races get one on half the
        // draws, else 0.
        race.edition = (graded || random_.chance(50)) ? random_.between(3, 75) : 0;
        return;
    }
    // Conditional races, some of them named.
    ChooseCourse(race, false, random_.chance(55) ? '1' : '0');
    const unsigned draw = random_.below(100);
    // C500 on half the draws, C1000 on 35 in 100, C1600 on 15 in 100.
    race.level = draw < 50 ? ClassLevel::C500 : (draw < 85 ? ClassLevel::C1000 : ClassLevel::C1600);
    // Three-year-old-only races stop below the 1600万 class.
    race.ageClass = (race.level != ClassLevel::C1600 && random_.chance(20)) ? '2' : olderAge;
    const unsigned rule = random_.below(100);
    // Weight rule "02" on 20 draws in 100, "00" on 10, "03" on the rest.
    race.weightRule = rule < 20 ? "02" : (rule < 30 ? "00" : "03");
    // Blank appears twice in the list, so it is drawn twice as often as each code.
    static const std::vector<std::string> conditions = {"04", "10", "  ", "08", "03", "  "};
    race.condition = random_.pick(conditions);
    race.designation = random_.chance(30) ? "02" : "  ";
    // Only the last four race numbers can get a name, such as races 9 to 12 of 12, though the main
    // race has already returned. A name already on the day leaves the race unnamed.
    if (number >= raceCount - 3 && random_.chance(60)) {
        std::string name = toCp932(random_.pick(kConditionalNames));
        bool taken = false;
        for (const auto& other : races_)
            taken = taken || other.name == name;
        if (!taken) {
            race.name = name;
            // A handicap name forces weight rule "02", so the name and the weights agree.
            if (name.find(toCp932("ハンデキャップ")) != std::string::npos)
                race.weightRule = "02";
        }
    }
}

std::string DayBuilder::NewHorseName(bool unique) {
    for (;;) {
        // Three in four names are prefix plus suffix; the rest are two suffixes.
        std::string utf8 =
            random_.chance(75) ? random_.pick(kNamePrefixes) : random_.pick(kNameSuffixes);
        utf8 += random_.pick(kNameSuffixes);
        std::string name = toCp932(utf8);
        // A name that does not fit the entry's name field in CP932 is drawn again.
        if (name.size() > EntryRecord::horseName.len)
            continue;
        // Runners' names are unique among the names recorded since the last clear; dams' names are
        // not recorded.
        if (unique && !usedNames_.insert(name).second)
            continue;
        return name;
    }
}

std::string DayBuilder::NewHorseCode() {
    for (;;) {
        const CivilDate today = CivilFromDays(day_);
        // The code is two digits of the foaling year, 2 to 6 years before the day, then five
        // random digits. For example, a 2008 day with a draw of 3 gives "05" followed by the five
        // digits.
        const int foaled = today.year - random_.between(2, 6);
        std::string code = Digits(foaled % 100, 2);
        code += Digits(random_.between(0, 99999), 5);
        // Codes are retried until unused; usedCodes_ is never cleared, so codes stay distinct
        // across every day the builder plans.
        if (usedCodes_.insert(code).second)
            return code;
    }
}

void DayBuilder::FillHorses(Race& race) {
    // Newcomer races have 8 to 16 runners, jump races 8 to 14, and other races 11 to 18 on 7 draws
    // in 10, else 5 to 18.
    int runners = race.level == ClassLevel::Newcomer ? random_.between(8, 16)
                  : race.jump                        ? random_.between(8, 14)
                  : random_.chance(70)               ? random_.between(11, 18)
                                                     : random_.between(5, 18);
    // A season day raises small fields to its minimum.
    runners = std::max(runners, minimumRunners_);
    // The riders are a shuffled copy of the list. The k % size below reuses riders when there are
    // more runners than riders.
    std::vector<Person> jockeys = race.jump ? kJumpJockeys : kFlatJockeys;
    random_.shuffle(jockeys);
    // Condition "03" or "35" makes every runner a filly.
    const bool fillies = race.condition == "03" || race.condition == "35";

    for (int k = 0; k < runners; ++k) {
        Horse h;
        h.code = NewHorseCode();
        h.name = NewHorseName(true);
        h.ability = random_.between(0, 1000);
        h.style = static_cast<int>(random_.below(4));
        // Sex '1' on 45 draws in 100; of the rest, '2' on 1 in 10 and '0' otherwise.
        h.sex = fillies ? '1' : (random_.chance(45) ? '1' : (random_.chance(10) ? '2' : '0'));
        switch (race.ageClass) {
        case '1':
            h.age = 2;
            break;
        case '2':
            h.age = 3;
            break;
        case '3':
            h.age = random_.between(3, 7);
            break;
        case '4':
            h.age = random_.between(4, 8);
            break;
        default:
            h.age = random_.between(4, 9);
            break;
        }
        // Weights in tenths of a kilogram. Jump races carry 60 kg, or 60 to 63 under rule "00".
        // Handicaps range from 48.0 to 59.0 in halves, rule "00" from 56 to 58, and otherwise the
        // weight goes by age.
        if (race.jump)
            h.weightTenths =
                race.weightRule == std::string("00") ? 600 + 10 * random_.between(0, 3) : 600;
        else if (race.weightRule == "02")
            h.weightTenths = 480 + 5 * random_.between(0, 22);
        else if (race.weightRule == "00")
            h.weightTenths = 560 + 10 * random_.between(0, 2);
        else
            h.weightTenths = (h.age == 2 ? 540 : (h.age == 3 ? 560 : 570));
        // Fillies carry 2 kg less, except in jump races and handicaps.
        if (!race.jump && race.weightRule != "02" && h.sex == '1')
            h.weightTenths -= 20;
        h.jockey = jockeys[static_cast<size_t>(k) % jockeys.size()];

        // Ratings follow ability loosely; newcomers are rated lower and closer together.
        const int base =
            race.level == ClassLevel::Newcomer ? 450 + h.ability / 8 : 450 + h.ability / 4;
        // Ability 800 gives 450 + 200 = 650 ± 20, clamped to 450 to 700. Newcomers use ability / 8
        // instead, so they sit closer together.
        h.rating = std::clamp(base + random_.between(-20, 20), 450, 700);

        h.trainer = random_.pick(kTrainers);
        h.sire = toCp932(random_.pick(kSires));
        h.dam = NewHorseName(false);
        h.damSire = toCp932(random_.pick(kSires));
        h.damDam = NewHorseName(false);
        h.owner = toCp932(random_.pick(kOwners));
        h.breeder = toCp932(random_.pick(kBreeders));
        h.coat = random_.pick(kCoatColours);
        h.region = random_.pick(kBreedingRegions);
        // Entry mark "05", drawn on 5 in 100, is what lets MakeRuns give a horse local runs.
        h.entryMark = h.region == "073" ? "06" : (random_.chance(5) ? "05" : "00");

        // Newcomers have no past runs. Maidens have 0 to 5 past runs (two-year-olds up to 3), and
        // seasoned horses mostly have 5.
        int runs = 0;
        if (race.level == ClassLevel::Newcomer)
            runs = 0;
        else if (race.level == ClassLevel::Maiden)
            runs = random_.chance(10) ? 0 : random_.between(1, h.age == 2 ? 3 : 5);
        else if (h.age == 2)
            runs = random_.between(1, 3);
        else
            runs = random_.chance(65) ? 5 : random_.between(1, 5);
        MakeRuns(race, h, runs);
        race.horses.push_back(std::move(h));
    }

    // Ties in the rating order, always among the newcomers; a season day has none.
    if (distinctRatings_) {
        std::vector<Horse*> order;
        for (Horse& h : race.horses)
            order.push_back(&h);
        std::stable_sort(order.begin(), order.end(),
                         [](const Horse* a, const Horse* b) { return a->rating > b->rating; });
        for (size_t k = 1; k < order.size(); ++k)
            order[k]->rating = std::min(order[k]->rating, order[k - 1]->rating - 1);
    } else if (random_.chance(50) || race.level == ClassLevel::Newcomer) {
        // b is a plus 1 to runners − 1, wrapped around, so it never equals a. With 10 runners, a =
        // 9 and a draw of 0 give b = 0.
        const unsigned a = random_.below(static_cast<size_t>(runners));
        const unsigned b = (a + 1 + random_.below(static_cast<size_t>(runners - 1))) %
                           static_cast<unsigned>(runners);
        race.horses[b].rating = race.horses[a].rating;
    }

    // Brackets: one horse a bracket up to eight runners; beyond that the last brackets take two,
    // then three.
    for (int k = 0; k < runners; ++k) {
        int bracket = k + 1;
        if (runners > 8) {
            const int base = runners / 8;
            const int extra = runners % 8;
            int horse = 0;
            for (int b = 1; b <= 8; ++b) {
                const int size = base + (b > 8 - extra ? 1 : 0);
                if (k < horse + size) {
                    bracket = b;
                    break;
                }
                horse += size;
            }
        }
        race.horses[static_cast<size_t>(k)].bracket = bracket;
    }
}

void DayBuilder::MakeRuns(const Race& race, Horse& horse, int count) {
    // Walks back from the day, so runs are stored most recent first. Each run lies at least 13
    // days before the previous one and is moved back to its weekend.
    int cursor = day_;
    ClassLevel level = race.level;
    for (int k = 0; k < count; ++k) {
        Run run;
        run.exists = true;
        // Usually two to nine weeks between runs, now and then a layoff of several months.
        const int gap = horse.age == 2       ? random_.between(13, 35)
                        : random_.chance(12) ? random_.between(100, 320)
                                             : random_.between(13, 63);
        cursor = WeekendOnOrBefore(cursor - gap);
        run.date = cursor;
        // Only horses with entry mark "05" run locally, on half their runs.
        run.local = horse.entryMark == "05" && random_.chance(50);
        // Only runners of jump races have jump runs, on 65 draws in 100.
        run.jump = race.jump && random_.chance(65);
        if (run.local) {
            run.venueCode = random_.pick(kLocalVenues);
            run.surface = '0';
            run.direction = random_.chance(50) ? '0' : '1';
            static const std::vector<int> localDistances = {1200, 1400, 1500, 1600, 1800, 2000};
            run.distance = random_.pick(localDistances);
            run.level = ClassLevel::C500;
            run.shortName = random_.chance(40) ? toCp932(random_.pick(kLocalShortNames)) : "";
        } else {
            // Jump runs are limited to the first eight venues, the ones with jump courses.
            int venueIndex = static_cast<int>(random_.below(10));
            if (run.jump)
                venueIndex = static_cast<int>(random_.below(8));
            // A scratch Race is used only to let ChooseCourse draw a course for the run; its draws
            // advance the generator too.
            Race course;
            course.venue = venueIndex;
            // Runners of jump races have turf flat runs. Other runners keep today's surface on 3
            // draws in 4.
            const char surface =
                race.jump ? '1'
                          : (random_.chance(75) ? race.surface : (race.surface == '1' ? '0' : '1'));
            ChooseCourse(course, run.jump, surface);
            run.venueCode = Venues()[static_cast<size_t>(venueIndex)].code;
            run.surface = course.surface;
            run.direction = course.direction;
            run.course = course.course;
            run.courseLetter = course.courseLetter;
            run.distance = course.distance;
            // The class steps down the further back the run lies.
            if (k > 0 && random_.chance(30) && level != ClassLevel::Maiden &&
                level != ClassLevel::Newcomer)
                level = static_cast<ClassLevel>(static_cast<int>(level) - 1);
            // Newcomer becomes maiden, except that the oldest run of a horse aged 3 or younger is
            // a newcomer race on half the draws.
            run.level = (level == ClassLevel::Newcomer) ? ClassLevel::Maiden : level;
            // A jump runner's flat runs are always C500 or C1000.
            if (race.jump && !run.jump)
                run.level = random_.chance(50) ? ClassLevel::C500 : ClassLevel::C1000;
            if (k == count - 1 && horse.age <= 3 && random_.chance(50))
                run.level = ClassLevel::Newcomer;
            // Jump runs keep a name only at Open class. Flat Open runs always get a name, and C500
            // to C1600 runs get one on 3 draws in 10.
            if (run.jump) {
                const ShortName& s = random_.pick(kJumpShortNames);
                if (run.level == ClassLevel::Open) {
                    run.shortName = toCp932(s.name);
                    run.grade = s.grade;
                }
            } else if (run.level == ClassLevel::Open) {
                const ShortName& s = random_.pick(kOpenShortNames);
                run.shortName = toCp932(s.name);
                run.grade = s.grade;
            } else if (run.level >= ClassLevel::C500 && random_.chance(30)) {
                run.shortName = toCp932(random_.pick(kConditionalShortNames));
            }
        }
        run.meetingNumber = random_.between(1, 5);
        run.meetingDay = random_.between(1, 8);
        run.raceNumber = random_.between(1, 12);
        run.weightRule = (run.level == ClassLevel::Newcomer || run.level == ClassLevel::Maiden)
                             ? "01"
                             : (random_.chance(20) ? "02" : "03");
        run.runners = random_.between(8, 18);
        run.pace = random_.between(0, 2);
        const unsigned going = random_.below(100);
        run.going = going < 60 ? 0 : (going < 80 ? 1 : (going < 92 ? 2 : 3));
        run.horseNumber = random_.between(1, run.runners);
        const int kg = run.jump ? random_.between(60, 63) : random_.between(52, 58);
        // Handicap runs add half a kilogram on 4 draws in 10; for example, 55 kg becomes 555
        // tenths.
        run.weightTenths = kg * 10 + (run.weightRule == "02" && random_.chance(40) ? 5 : 0);
        run.bodyWeight = random_.between(420, 540);
        const Person& jockey = random_.pick(run.jump ? kJumpJockeys : kFlatJockeys);
        run.jockey = toCp932(jockey.name);
        // A forced finish of 0 lets MakeOutcome draw the result from the horse's ability.
        MakeOutcome(horse, run, 0);
        horse.runs.push_back(run);
    }
}

// Corner position codes: "00" where the course has no such corner, the position otherwise,
// +40 for a corner passed on an earlier lap, 31 to 35 from the corner where the run ended.
void DayBuilder::CornerCodes(const Horse& horse, Run& run, int finishPosition) {
    // Short races miss the early corners: up to 1400 m flat has corners 3 and 4 only, up to 1700 m
    // corners 2 to 4, and direction '2' the fourth alone.
    int firstCorner = 0; // courses with fewer corners leave the first ones empty
    if (run.direction == '2')
        firstCorner = 4;
    else if (!run.jump && run.distance <= 1400)
        firstCorner = 2;
    else if (!run.jump && run.distance <= 1700)
        firstCorner = 1;

    // Style 0 runs 1st to 2nd, style 1 3rd to 4th, style 2 5th to 8th, and style 3 9th to 18th. On
    // 3 draws in 10 the band shifts one step either way.
    static const int bandLow[4] = {1, 3, 5, 9};
    static const int bandHigh[4] = {2, 4, 8, 18};
    int band = horse.style;
    if (random_.chance(30))
        band = std::clamp(band + (random_.chance(50) ? 1 : -1), 0, 3);
    int position = random_.between(bandLow[band], bandHigh[band]);
    // Half the top-three finishers are pulled up to somewhere in the first five.
    if (finishPosition >= 1 && finishPosition <= 3 && random_.chance(50))
        position = std::min(position, random_.between(1, 5));
    position = std::clamp(position, 1, run.runners);

    // Long races pass corners twice; positions of the earlier pass carry the +40.
    const bool laps = run.jump || run.distance >= 2500;
    const bool firstLapEarly = laps && random_.chance(60);
    const bool firstLapLate = laps && random_.chance(15);
    for (int c = 0; c < 4; ++c) {
        if (c < firstCorner) {
            run.corners[c] = "00";
            continue;
        }
        // Earlier corners stray further: the offset is between(−2, 2)·(3 − c)/2. That gives up to
        // ±3 at the first corner, ±2 at the second and ±1 at the third; the fourth is the position
        // itself.
        int p = std::clamp(position + random_.between(-2, 2) * (3 - c) / 2, 1, run.runners);
        if (c == 3)
            p = position;
        const bool firstLap = c < 2 ? firstLapEarly : firstLapLate;
        // Position 5 on an earlier lap is written "45".
        run.corners[c] = Digits(p + (firstLap ? 40 : 0), 2);
    }
    if (run.jump && random_.chance(10))
        run.corners[0] = "40"; // nobody timed at that corner
}

void DayBuilder::MakeOutcome(const Horse& horse, Run& run, int forcedFinish) {
    int finish = forcedFinish;
    if (finish == 0) {
        // On 3 draws in 100 the run ends with a code from 31 to 35. Otherwise two places are
        // drawn, and ability 500 or more takes the better one, lower ability the worse.
        if (random_.chance(3)) {
            finish = random_.between(31, 35);
        } else {
            const int a = random_.between(1, run.runners);
            const int b = random_.between(1, run.runners);
            finish = horse.ability >= 500 ? std::min(a, b) : std::max(a, b);
        }
    }
    run.finish = finish;
    run.straight = random_.between(0, 4);
    // Winner's time in tenths from distance and going. For 1600 m turf on going 0: 1600·60/100 =
    // 960 ± 10.
    const int winnerTime = run.distance * (run.jump ? 68 : (run.surface == '1' ? 60 : 62)) / 100 +
                           run.going * 5 + random_.between(-10, 10);
    run.earlyTenths = random_.between(340, 375);
    run.lateTenths = random_.between(335, 399);
    const bool scratched = finish == 34 || finish == 35;
    // A scratched run gets no time, margin, sectionals or straight code. Its popularity and fourth
    // corner carry the code, and the other corners are blank.
    if (scratched) {
        run.popularity = finish;
        run.timeTenths = 0;
        run.margin = -1;
        run.earlyTenths = 0;
        run.lateTenths = 0;
        run.straight = -1;
        for (int c = 0; c < 3; ++c)
            run.corners[c] = "  ";
        run.corners[3] = Digits(finish, 2);
    } else {
        const int a = random_.between(1, run.runners);
        const int b = random_.between(1, run.runners);
        run.popularity = horse.ability >= 500 ? std::min(a, b) : std::max(a, b);
        CornerCodes(horse, run, finish);
        // A run that ended at a corner has no time. Its margin becomes 998, and the code is
        // written from a drawn corner to the fourth.
        if (finish == 31 || finish == 33) {
            // The run ended at a corner: that corner and the ones after it carry the reason.
            run.timeTenths = 0;
            run.margin = 998;
            run.lateTenths = 0;
            run.straight = -1;
            for (int c = random_.between(0, 3); c < 4; ++c)
                run.corners[c] = Digits(finish, 2);
        } else {
            // Code 32 is timed as if last home.
            const int place = finish == 32 ? run.runners : finish;
            // The margin grows by 2 per place plus 0 to 3, capped at 997; for example, 4th place
            // gives 6 to 9.
            run.margin =
                place == 1 ? 0 : std::min(999 - 2, (place - 1) * 2 + random_.between(0, 3));
            // The time is the winner's time plus the margin, both in tenths.
            run.timeTenths = winnerTime + run.margin;
        }
    }
    run.otherHorse = NewHorseName(false);
}

// Guarantees that every kind of past run the displays distinguish turns up somewhere in the day,
// whatever the draws.
void DayBuilder::EnsureVariety() {
    struct Slot {
        size_t race;
        size_t horse;
        size_t run;
    };
    // Rebuilt on each call; the runs are only edited here, never added or removed, so the slots
    // stay valid.
    auto slots = [&]() {
        std::vector<Slot> all;
        for (size_t r = 0; r < races_.size(); ++r)
            for (size_t h = 0; h < races_[r].horses.size(); ++h)
                for (size_t k = 0; k < races_[r].horses[h].runs.size(); ++k)
                    all.push_back({r, h, k});
        return all;
    };
    auto any = [&](auto predicate) {
        for (const Slot& s : slots())
            if (predicate(races_[s.race].horses[s.horse].runs[s.run]))
                return true;
        return false;
    };
    auto somewhere = [&]() -> Slot {
        auto all = slots();
        // Picks a run uniformly from all the day's runs.
        return all[random_.below(all.size())];
    };
    auto runAt = [&](const Slot& s) -> Run& { return races_[s.race].horses[s.horse].runs[s.run]; };
    auto horseAt = [&](const Slot& s) -> Horse& { return races_[s.race].horses[s.horse]; };

    // Each finish that the displays tell apart is forced onto some run when no run has it yet.
    for (int finish : {1, 2, 3, 31, 32, 33, 34, 35}) {
        if (!any([finish](const Run& run) { return run.finish == finish; })) {
            const Slot s = somewhere();
            MakeOutcome(horseAt(s), runAt(s), finish);
        }
    }
    // Makes sure some run shows an earlier-lap fourth corner (41 or more). The loop retries until
    // it picks a run with a placed finish; for example, "05" becomes "45", and a code outside 1 to
    // 18 gives "41".
    if (!any([](const Run& run) { return ToIntOrZero(run.corners[3]) >= 41; })) {
        for (;;) {
            const Slot s = somewhere();
            Run& run = runAt(s);
            if (run.finish >= 1 && run.finish <= 18) {
                const int code = ToIntOrZero(run.corners[3]);
                run.corners[3] = Digits((code >= 1 && code <= 18 ? code : 1) + 40, 2);
                break;
            }
        }
    }
    // Makes sure some run shows a missing early corner. Any run with a finish up to 18 can take
    // it.
    if (!any([](const Run& run) { return run.corners[0] == "00" || run.corners[1] == "00"; })) {
        for (;;) {
            Run& run = runAt(somewhere());
            if (run.finish <= 18) {
                run.corners[0] = "00";
                break;
            }
        }
    }
    if (!any([](const Run& run) { return run.weightRule == "02"; })) {
        Run& run = runAt(somewhere());
        run.weightRule = "02";
        // Plus 0.5 kg, like the handicap weights MakeRuns draws.
        run.weightTenths += 5;
    }
    // A horse back from more than three months off.
    bool layoff = false;
    // A layoff means more than 92 days between the day and the horse's latest run.
    for (const Race& race : races_)
        for (const Horse& horse : race.horses)
            layoff = layoff || (!horse.runs.empty() && day_ - horse.runs[0].date > 92);
    if (!layoff) {
        Horse& horse = horseAt(somewhere());
        // Every run moves back 126 days, whole weeks, so the weekdays hold. The latest run was at
        // least 13 days back, so it ends up 139 or more days back.
        for (Run& run : horse.runs)
            run.date -= 7 * 18;
    }
}

void DayBuilder::SetOdds(Race& race, int raceIndex) {
    const size_t n = race.horses.size();
    // Win probabilities from ability plus the market's own noise.
    std::vector<double> weight(n);
    double total = 0;
    for (size_t k = 0; k < n; ++k) {
        // 2.2 to the power strength / 100, interpolated linearly between whole powers: only
        // basic arithmetic, so every platform rounds it alike.
        const int strength = std::max(0, race.horses[k].ability + random_.between(-180, 180));
        weight[k] = 1.0 + 1.2 * (strength % 100) / 100.0;
        for (int step = 100; step <= strength; step += 100)
            weight[k] *= 2.2;
        total += weight[k];
    }
    std::vector<int> odds(n);
    for (size_t k = 0; k < n; ++k) {
        // Odds are 0.8 of the total weight over the horse's weight, in tenths rounded half up.
        // With weights 1 and 3 the odds are 3.2 and 1.07, stored as 32 and 11.
        const double value = 0.8 * total / weight[k];
        int tenths = static_cast<int>(value * 10 + 0.5);
        // Odds above 30.0 drop their tenths; 347 becomes 340.
        if (tenths > 300)
            tenths = tenths / 10 * 10; // long prices are quoted in whole units
        // Prices are kept between 1.1 and 999.9.
        odds[k] = std::clamp(tenths, 11, 9999);
    }
    const int count = static_cast<int>(races_.size());
    // Tied odds appear on 4 races in 10, and always on the second-to-last race. The horse after a,
    // wrapping round, takes a's price.
    if (random_.chance(40) || raceIndex == count - 2) {
        const unsigned a = random_.below(n);
        odds[(a + 1) % n] = odds[a];
    }
    for (size_t k = 0; k < n; ++k)
        race.horses[k].oddsText = Digits(odds[k], 5);

    // Marks instead of odds: a scratched horse ("/") here and there, and the two other marks once
    // a day each.
    auto mark = [&](const char* text) {
        race.horses[random_.below(n)].oddsText = PadRight(text, 5);
    };
    // The last race always shows a scratching; "*" and "-" go to the middle races of the day's
    // list.
    if (raceIndex == count - 1 || random_.chance(10))
        mark("/");
    if (raceIndex == count / 2)
        mark("*");
    if (raceIndex == count / 2 + 1)
        mark("-");
}

// ---------------------------------------------------------------------------------------------
// Lines.

std::string DayBuilder::RaceKey(const Race& race, int date) const {
    // 22 bytes: venue code (2), year (4), meeting number (2), meeting day (2), race number (2),
    // date digits (8) and weekday code (2). EntryLine's 22-byte key field takes all of it.
    std::string key = std::string(Venues()[static_cast<size_t>(race.venue)].code) +
                      Digits(CivilFromDays(date).year, 4) + Digits(race.meetingNumber, 2) +
                      Digits(race.meetingDay, 2) + Digits(race.raceNumber, 2) + DateDigits(date) +
                      WeekdayCode(date);
    return key;
}

std::string DayBuilder::HeaderLine(const Race& race) const {
    // Starts as a blank line of the record's length, so any field not written stays blank.
    std::string line(HeaderRecord::convertedLength, ' ');
    PutText(line, HeaderRecord::raceKey, RaceKey(race, race.date));
    PutText(line, HeaderRecord::jumpFlag, race.jump ? "1" : "0");
    PutNumber(line, HeaderRecord::editionNumber, race.edition);
    PutText(line, HeaderRecord::raceName, race.name);
    PutText(line, HeaderRecord::gradeCode, std::string(1, race.grade));
    PutText(line, HeaderRecord::weightRuleCode, race.weightRule);
    PutText(line, HeaderRecord::conditionCode, race.condition);
    PutText(line, HeaderRecord::designationCode, race.designation);
    PutText(line, HeaderRecord::ageClassCode, std::string(1, race.ageClass));
    PutText(line, HeaderRecord::classCode, ClassCodeOf(race.level));
    PutText(line, HeaderRecord::surfaceCode, std::string(1, race.surface));
    PutText(line, HeaderRecord::directionCode, std::string(1, race.direction));
    PutText(line, HeaderRecord::courseCode, std::string(1, race.course));
    PutText(line, HeaderRecord::courseLetterCode, std::string(1, race.courseLetter));
    PutNumber(line, HeaderRecord::distance, race.distance);
    PutText(line, HeaderRecord::noPredictionFlag, race.noPrediction ? "1" : "0");
    // Minutes since midnight as "HH:MM"; for example, 590 gives "09:50".
    PutText(line, HeaderRecord::startTime,
            Digits(race.startMinutes / 60, 2) + ":" + Digits(race.startMinutes % 60, 2));
    PutNumber(line, HeaderRecord::runnerCount, static_cast<long long>(race.horses.size()));
    PutText(line, HeaderRecord::jpnFlag, race.jpn ? "1" : "0");
    return line;
}

std::string DayBuilder::EntryLine(const Race& race, const Horse& horse, int number) const {
    std::string line(EntryRecord::convertedLength, ' ');
    // The key, horse number and horse code are placed by explicit positions.
    PutText(line, {1, 22}, RaceKey(race, race.date));
    PutNumber(line, EntryRecord::bracketNumber, horse.bracket);
    // Horse numbers are the 1-based positions in the race.
    PutNumber(line, {24, 2}, number);
    PutText(line, {26, 7}, horse.code);
    PutText(line, EntryRecord::horseName, horse.name);
    PutText(line, EntryRecord::sexCode, std::string(1, horse.sex));
    PutNumber(line, EntryRecord::age, horse.age);
    PutNumber(line, EntryRecord::weightCarried, horse.weightTenths);
    // The rider's mark comes first, when there is one, then the name.
    PutText(line, EntryRecord::weightLineName,
            toCp932(std::string(horse.jockey.mark) + horse.jockey.name));
    PutText(line, EntryRecord::jockeyShortName, toCp932(horse.jockey.name));
    PutNumber(line, EntryRecord::rating, horse.rating);
    return line;
}

std::string DayBuilder::RunBlock(const Run& run) const {
    // A run that does not exist is written as an all-blank block, which is how HorseLine fills the
    // unused past-run places.
    std::string block(HorseRecord::pastRunLength, ' ');
    if (!run.exists)
        return block;
    PutText(block, PastRun::venueCode, run.venueCode);
    PutNumber(block, {3, 4}, CivilFromDays(run.date).year);
    PutNumber(block, PastRun::meetingNumber, run.meetingNumber);
    PutNumber(block, PastRun::meetingDay, run.meetingDay);
    PutNumber(block, {11, 2}, run.raceNumber);
    PutText(block, PastRun::raceDate, DateDigits(run.date));
    PutText(block, {21, 2}, WeekdayCode(run.date));
    PutText(block, PastRun::jumpFlag, run.jump ? "1" : "0");
    PutText(block, PastRun::raceName, run.shortName);
    PutText(block, PastRun::gradeCode, std::string(1, run.grade));
    PutText(block, PastRun::weightRuleCode, run.weightRule);
    // Local runs carry a fixed class code instead of their level's code.
    PutText(block, PastRun::classCode, run.local ? "00021" : ClassCodeOf(run.level));
    PutText(block, PastRun::surfaceCode, std::string(1, run.surface));
    PutText(block, {117, 1}, std::string(1, run.direction));
    PutText(block, PastRun::courseCode, std::string(1, run.course));
    PutText(block, PastRun::courseLetterCode, std::string(1, run.courseLetter));
    PutNumber(block, PastRun::distance, run.distance);
    PutNumber(block, PastRun::runnerCount, run.runners);
    PutNumber(block, PastRun::paceCode, run.pace);
    PutNumber(block, PastRun::goingCode, run.going);
    PutNumber(block, PastRun::horseNumber, run.horseNumber);
    // 565 tenths are written as 56 kg and 5 tenths.
    PutNumber(block, PastRun::weightKg, run.weightTenths / 10);
    PutNumber(block, PastRun::weightTenths, run.weightTenths % 10);
    PutNumber(block, PastRun::bodyWeight, run.bodyWeight);
    PutText(block, PastRun::jockeyName, run.jockey);
    PutNumber(block, PastRun::popularity, run.popularity);
    PutNumber(block, PastRun::finishPosition, run.finish);
    // Tenths split into minutes, seconds and tenths: 960 gives 1, 36 and 0. A time of 0 leaves the
    // fields blank.
    if (run.timeTenths > 0) {
        PutNumber(block, PastRun::timeMinutes, run.timeTenths / 600);
        PutNumber(block, PastRun::timeSeconds, run.timeTenths / 10 % 60);
        PutNumber(block, PastRun::timeTenths, run.timeTenths % 10);
    }
    // −1 leaves the margin blank; 998 is written as it stands.
    if (run.margin >= 0)
        PutNumber(block, PastRun::margin, run.margin);
    if (run.earlyTenths > 0) {
        PutNumber(block, PastRun::earlySeconds, run.earlyTenths / 10);
        PutNumber(block, PastRun::earlyTenths, run.earlyTenths % 10);
    }
    if (run.lateTenths > 0) {
        PutNumber(block, PastRun::lateSeconds, run.lateTenths / 10);
        PutNumber(block, PastRun::lateTenths, run.lateTenths % 10);
    }
    PutText(block, PastRun::corner1, run.corners[0]);
    PutText(block, PastRun::corner2, run.corners[1]);
    PutText(block, PastRun::corner3, run.corners[2]);
    PutText(block, PastRun::corner4, run.corners[3]);
    // −1 leaves the straight code blank, as for scratched runs and runs that ended at a corner.
    if (run.straight >= 0)
        PutNumber(block, PastRun::straightCode, run.straight);
    PutText(block, PastRun::otherHorseName, run.otherHorse);
    return block;
}

// Win prize in yen of a run's class.
long long WinPrize(const Run& run) {
    // Fixed win prizes in yen by class. Jump maidens and newcomers are paid more than flat ones.
    switch (run.level) {
    case ClassLevel::Newcomer:
    case ClassLevel::Maiden:
        return run.jump ? 7'000'000 : 5'000'000;
    case ClassLevel::C500:
        return 7'300'000;
    case ClassLevel::C1000:
        return 10'500'000;
    case ClassLevel::C1600:
        return 16'600'000;
    case ClassLevel::Open:
        break;
    }
    // Open races are paid by grade; each flat grade and its jump counterpart pay alike, and an
    // ungraded Open race pays the lowest amount.
    switch (run.grade) {
    case '0':
    case '3':
        return 100'000'000;
    case '1':
    case '4':
        return 60'000'000;
    case '2':
    case '5':
        return 40'000'000;
    default:
        return 22'000'000;
    }
}

std::string DayBuilder::HorseLine(Horse& horse) {
    // The fixed part of the horse line; the past-run blocks are appended after it.
    std::string line(HorseRecord::pastRunsStart - 1, ' ');
    PutText(line, HorseRecord::horseCode, horse.code);
    PutText(line, HorseRecord::horseName, horse.name);
    PutText(line, HorseRecord::coatColourCode, horse.coat);
    PutText(line, HorseRecord::breedingRegionCode, horse.region);
    PutText(line, HorseRecord::entryMarkCode, horse.entryMark);
    PutText(line, HorseRecord::sireName, horse.sire);
    PutText(line, HorseRecord::damName, horse.dam);
    PutText(line, HorseRecord::damSireName, horse.damSire);
    PutText(line, HorseRecord::damDamName, horse.damDam);
    PutText(line, HorseRecord::ownerName, horse.owner);
    PutText(line, HorseRecord::breederName, horse.breeder);
    PutText(line, HorseRecord::trainerName, toCp932(horse.trainer.name));
    PutText(line, HorseRecord::trainerCentreCode, horse.trainer.centre);

    // The career: the five runs on record and, for seasoned horses, older ones drawn alike.
    std::vector<Run> career = horse.runs;
    if (horse.runs.size() == 5) {
        const int older = random_.between(0, 25);
        for (int i = 0; i < older; ++i) {
            Run run = horse.runs[random_.below(horse.runs.size())];
            run.finish = random_.between(1, 14);
            run.going = random_.between(0, 3);
            const int position = random_.between(1, 14);
            run.corners[3] = Digits(position, 2);
            career.push_back(run);
        }
    }
    // Rows of counts, each with columns 1st, 2nd, 3rd and other. Row 0 is overall, row 1 the
    // last-corner band of 1st and 2nd places, rows 2 to 5 surface by direction, row 6 direction
    // '2', row 7 jump. Rows 8 to 11 and 12 to 15 are turf and dirt going, and rows 20 to 27 and 28
    // to 35 turf and dirt distance bands.
    int counts[36][4] = {};
    long long mainPrize = 0;
    long long placePrize = 0;
    long long extraPrize = 0;
    auto add = [&counts](int group, int column) { ++counts[group][column]; };
    for (const Run& run : career) {
        // Scratched runs count nowhere, not even in the overall row.
        if (run.finish == 34 || run.finish == 35)
            continue;
        const int column = run.finish >= 1 && run.finish <= 3 ? run.finish - 1 : 3;
        add(0, column);
        int corner = ToIntOrZero(run.corners[3]);
        // An earlier-lap code drops its 40 ("45" gives 5), and a code from 30 to 39 gives 0.
        corner = corner >= 40 ? corner - 40 : (corner >= 30 ? 0 : corner);
        if (run.finish <= 2 && corner > 0)
            add(1, corner <= 2 ? 0 : (corner <= 4 ? 1 : (corner <= 8 ? 2 : 3)));
        // Jump runs count only in rows 0, 1 and 7 and earn no prize.
        if (run.jump) {
            add(7, column);
            continue;
        }
        const bool turf = run.surface == '1';
        if (run.direction == '2')
            add(6, column);
        else
            add((turf ? 2 : 4) + (run.direction == '1' ? 1 : 0), column);
        add((turf ? 8 : 12) + run.going, column);
        const int d = run.distance;
        // The distance band; for example, 1700 m falls into band 4.
        const int band = d <= 1000   ? 0
                         : d <= 1200 ? 1
                         : d <= 1400 ? 2
                         : d <= 1600 ? 3
                         : d <= 1800 ? 4
                         : d <= 2000 ? 5
                         : d <= 2200 ? 6
                                     : 7;
        add((turf ? 20 : 28) + band, column);
        const long long prize = WinPrize(run);
        static const int share[5] = {100, 40, 25, 15, 10};
        if (run.finish == 1)
            mainPrize += prize;
        if (run.finish >= 1 && run.finish <= 5)
            placePrize += prize * share[run.finish - 1] / 100;
        if (run.finish == 1)
            extraPrize += 10'000 * random_.between(0, 90);
    }
    PutNumber(line, HorseRecord::mainPrize, mainPrize);
    PutNumber(line, HorseRecord::prizeA, placePrize);
    PutNumber(line, HorseRecord::prizeB, extraPrize);
    PutNumber(line, HorseRecord::wins, counts[0][0]);
    PutNumber(line, HorseRecord::seconds, counts[0][1]);
    PutNumber(line, HorseRecord::thirds, counts[0][2]);
    PutNumber(line, HorseRecord::unplaced, counts[0][3]);
    for (int g = 0; g < 36; ++g)
        for (int c = 0; c < 4; ++c)
            PutNumber(line, HorseRecord::recordCount(g, c), std::min(counts[g][c], 99));

    // Always exactly pastRunCount blocks, with blanks after the horse's last run.
    for (int k = 0; k < HorseRecord::pastRunCount; ++k)
        line +=
            RunBlock(static_cast<size_t>(k) < horse.runs.size() ? horse.runs[static_cast<size_t>(k)]
                                                                : Run{});
    return line;
}

std::string DayBuilder::OddsLine(const Race& race) const {
    std::string line(OddsRecord::convertedLength, ' ');
    // A stale line: the same race number of the day before.
    PutText(line, OddsRecord::raceKey,
            RaceKey(race, race.oddsKeyMismatch ? race.date - 1 : race.date));
    // The odds fields follow horse order, so slot k is horse number k + 1.
    for (size_t k = 0; k < race.horses.size(); ++k)
        PutText(line, OddsRecord::winOdds(static_cast<int>(k)), race.horses[k].oddsText);
    return line;
}

// One course statistics file: two variants of four lines, six groups of (first value, second
// value, sample count) each, some counts below the 30 that makes a group usable on its own.
std::string DayBuilder::CourseStatisticsFile() {
    std::string text;
    // On 8 draws in 100 the count is exactly 29 or 30, just either side of the usable limit.
    // Otherwise it is 0 to 28 on 27 draws in 100, else 31 to 420.
    auto count = [&]() {
        const unsigned draw = random_.below(100);
        if (draw < 8)
            return random_.chance(50) ? 29 : 30;
        return draw < 35 ? random_.between(0, 28) : random_.between(31, 420);
    };
    for (int line = 0; line < 8; ++line) {
        std::string fields;
        for (int group = 0; group < 6; ++group) {
            // The last two groups draw their counts separately: on 1 draw in 4 small values and 3
            // to 29 samples, else 30 to 900.
            const bool pooled = group >= 4;
            const bool small = pooled && random_.chance(25);
            const int first = small ? random_.between(0, 14) : random_.between(0, 350);
            // The second value is never below the first.
            const int second =
                small ? first + random_.between(0, 10) : first + random_.between(0, 300);
            const int samples =
                pooled ? (small ? random_.between(3, 29) : random_.between(30, 900)) : count();
            if (group > 0)
                fields += ",";
            // Each group writes two values in tenths, through FormatTenths, and a count, all
            // joined by commas.
            fields +=
                FormatTenths(first) + "," + FormatTenths(second) + "," + std::to_string(samples);
        }
        text += fields + "\r\n";
    }
    // Stored with the two halves of every byte exchanged.
    for (char& c : text) {
        const auto b = static_cast<unsigned char>(c);
        c = static_cast<char>(static_cast<unsigned char>((b << 4) | (b >> 4)));
    }
    return text;
}

// Every other runner of the day is a horse that ran the day before: its last run is that race,
// with the same horse code, so the history the batch wrote for that day shows on its cells.
void DayBuilder::ShareHorses(const std::vector<Race>& previousDay) {
    // The previous day's runners are taken in card order, one for each replaced slot, until the
    // list runs out.
    std::vector<std::pair<const Race*, size_t>> pool;
    for (const Race& race : previousDay)
        for (size_t k = 0; k < race.horses.size(); ++k)
            pool.emplace_back(&race, k);
    size_t next = 0;
    for (Race& race : races_) {
        // Only slots 0, 2, 4 and so on of each race are replaced.
        for (size_t k = 0; k < race.horses.size() && next < pool.size(); k += 2) {
            const auto [before, number] = pool[next++];
            Horse& slot = race.horses[k];
            Horse shared = before->horses[number];
            // What belongs to today's entry stays with the slot.
            shared.bracket = slot.bracket;
            shared.rating = slot.rating;
            shared.oddsText = slot.oddsText;
            shared.weightTenths = slot.weightTenths;
            shared.jockey = slot.jockey;

            // The previous day's race becomes the horse's latest run, with a drawn finish. The
            // list is then cut back to five runs.
            const Run run = RunOf(*before, number, 0);
            shared.runs.insert(shared.runs.begin(), run);
            if (shared.runs.size() > 5)
                shared.runs.resize(5);
            slot = std::move(shared);
        }
    }
}

Run DayBuilder::RunOf(const Race& before, size_t number, int finish) {
    // Builds the run from the race's own fields, so its venue, date, race number and course match
    // that race's header line.
    const Horse& horse = before.horses[number];
    Run run;
    run.exists = true;
    run.venueCode = Venues()[static_cast<size_t>(before.venue)].code;
    run.meetingNumber = before.meetingNumber;
    run.meetingDay = before.meetingDay;
    run.raceNumber = before.raceNumber;
    run.date = before.date;
    run.jump = before.jump;
    run.grade = before.grade;
    run.weightRule = before.weightRule;
    run.level = before.level;
    run.surface = before.surface;
    run.direction = before.direction;
    run.course = before.course;
    run.courseLetter = before.courseLetter;
    run.distance = before.distance;
    // The field size and horse number come from the race itself; number 0 becomes horse number 1.
    run.runners = static_cast<int>(before.horses.size());
    run.horseNumber = static_cast<int>(number) + 1;
    run.weightTenths = horse.weightTenths;
    run.bodyWeight = random_.between(420, 540);
    run.jockey = toCp932(horse.jockey.name);
    run.pace = random_.between(0, 2);
    // A finish of 0 lets MakeOutcome draw the result; any other value is forced.
    MakeOutcome(horse, run, finish);
    return run;
}

void DayBuilder::PlanSeasonDay(int day, int minimumRunners) {
    // A season day starts from an empty card.
    races_.clear();
    // A season needs more horses than there are names: a name is unique among the day's new
    // horses only (the horse code is what tells horses apart).
    usedNames_.clear();
    // Fixing the day makes PlanCard use it instead of a drawn weekend day.
    fixedDay_ = day;
    minimumRunners_ = minimumRunners;
    // Distinct ratings leave no ties in the rating order.
    distinctRatings_ = true;
    PlanCard();
    // The batch that fills the history store needs the first race's odds: a season day keeps
    // its odds line of another race further down the card.
    if (races_.size() > 2 && races_[0].oddsKeyMismatch) {
        races_[0].oddsKeyMismatch = false;
        // The no-prediction race is among the first three, distinct from the mismatched one. So
        // the mismatch moves to race 2, or to race 3 when race 2 has no predictions.
        races_[races_[1].noPrediction ? 2 : 1].oddsKeyMismatch = true;
    }
}

std::vector<SampleFile> DayBuilder::Build(bool nextDay) {
    // The first day is planned even when only the following day is written, because its runners
    // become the second day's shared horses.
    PlanCard();
    if (nextDay) {
        // Moving the races out leaves races_ in an unspecified state, so it is cleared before the
        // second card is planned.
        const std::vector<Race> previousDay = std::move(races_);
        races_.clear();
        // The day after the first day, whatever weekday that is.
        fixedDay_ = day_ + 1;
        PlanCard();
        ShareHorses(previousDay);
    }
    return DayFiles();
}

std::vector<SampleFile> DayBuilder::DayFiles() {
    // Lines end in CR LF. Entry and horse lines are written in the same race and horse order, so
    // the nth line of each describes the same runner.
    std::string headers, entries, horses, odds;
    for (Race& race : races_) {
        headers += HeaderLine(race) + "\r\n";
        for (size_t k = 0; k < race.horses.size(); ++k) {
            entries += EntryLine(race, race.horses[k], static_cast<int>(k) + 1) + "\r\n";
            // HorseLine draws older runs and prizes, so it changes the generator's state as it
            // writes.
            horses += HorseLine(race.horses[k]) + "\r\n";
        }
        odds += OddsLine(race) + "\r\n";
    }
    std::vector<SampleFile> files = {{"vxd_den1.qz2", headers},
                                     {"vxd_den2.qz2", entries},
                                     {"vxd_uma.qz2", horses},
                                     {"vxd_ods.qz2", odds}};

    // One statistics file per course of the day; a turf race on the outer course has its own
    // file beside the plain turf one.
    std::set<std::string> names;
    // Jump races have no statistics file. The set removes repeated courses and yields the names
    // sorted, so the files are drawn in name order.
    for (const Race& race : races_) {
        if (race.jump)
            continue;
        const std::string stem = Venues()[static_cast<size_t>(race.venue)].code;
        const std::string distance = Digits(race.distance, 4);
        if (race.surface == '1') {
            names.insert(stem + "S" + distance + ".dat");
            if (race.course == '1')
                names.insert(stem + "SO" + distance + ".dat");
        } else {
            names.insert(stem + "D" + distance + ".dat");
        }
    }
    for (const std::string& name : names)
        files.push_back({"Data/" + name, CourseStatisticsFile()});
    return files;
}

bool WriteFileAtomically(const std::filesystem::path& path, const std::string& bytes,
                         std::string& error) {
    // Written beside the target first, so the target is replaced only by a rename after the whole
    // content was written.
    const std::filesystem::path temporary = path.string() + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Closing before the check makes the flushed write part of the test.
        out.close();
        if (!out) {
            error = temporary.string() + " に書き込めません";
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temporary, path, ec);
    if (ec) {
        error = temporary.string() + " を " + path.string() +
                " に改名できません: " + LocaleTextToUtf8(ec.message());
        // When the rename fails, the temporary file is removed and the target keeps its old
        // content.
        std::filesystem::remove(temporary, ec);
        return false;
    }
    return true;
}

bool WriteSampleFiles(const std::string& outDir, const std::vector<SampleFile>& files,
                      std::string& error) {
    const std::filesystem::path root(outDir);
    std::error_code ec;
    // Creates the output folder and its "Data" folder in one call; folders that already exist are
    // not an error.
    std::filesystem::create_directories(root / "Data", ec);
    if (ec) {
        error = "フォルダ " + (root / "Data").string() +
                " を作成できません: " + LocaleTextToUtf8(ec.message());
        return false;
    }
    for (const SampleFile& file : files) {
        // Stops at the first file that fails; files written before it remain.
        if (!WriteFileAtomically(root / file.path, file.bytes, error))
            return false;
    }
    return true;
}

} // namespace sampling

std::vector<SampleFile> BuildSampleDay(const SampleOptions& options) {
    // A fresh builder for each call, so the same seed and nextDay give the same files.
    sampling::DayBuilder builder(options.seed);
    return builder.Build(options.nextDay);
}

bool WriteSampleDay(const std::string& outDir, unsigned seed, std::string& error, bool nextDay) {
    return sampling::WriteSampleFiles(outDir, BuildSampleDay(SampleOptions{seed, nextDay}), error);
}

} // namespace zv
