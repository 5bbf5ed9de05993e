#pragma once
// What the horse detail window shows of one entered horse: its profile, its record counts and
// the grid of its last five runs, all as CP932 texts built from its horse line.

#include "view/RaceView.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zv {

inline constexpr int kPastRunGridColumns = 17;
inline constexpr int kPastRunGridRows = 5;

enum class PastRunRowClass { Normal = 0, OtherCourse = 1, NoTime = 2 };

struct PastRunGridRow {
    bool filled = false; // a run that does not exist leaves its row empty
    std::array<std::string, kPastRunGridColumns> cells; // column 0 (the row header) stays empty
    PastRunRowClass rowClass = PastRunRowClass::Normal;
};

struct HorseProfile {
    std::string sexAgeCoat;     // sex and age, then the coat colour
    std::string entryMark;      // 馬記号
    std::string breedingRegion; // 産地
    std::string breeder;        // 生産者
    std::string owner;          // 馬主
    std::string trainer;        // 調教師, with its training centre
    std::string totalPrize;     // 総賞金, "…万円"
    std::string mainPrize;      // 本賞金, "…万円"
    std::string sire;           // 父
    std::string dam;            // 母
    std::string damSire;        // 母父
    std::string damDam;         // 母母
    std::string runningStyles;  // 連対脚質, "逃a 先b 差c 追d"
};

// Count quadruples (wins, seconds, thirds, unplaced: CountQuadruple) of the horse's record.
struct HorseRecordCounts {
    std::string overall;   // 全成績
    std::string turf;      // 全芝
    std::string dirt;      // 全ダート
    std::string turfHeavy; // 芝重
    std::string dirtHeavy; // ダート重
    std::string turfRight; // 芝右回り
    std::string turfLeft;  // 芝左回り
    std::string dirtRight; // ダート右回り
    std::string dirtLeft;  // ダート左回り
    std::string straight;  // 直線成績
    // 〜1000m, 〜1200m … 〜2200m, 2201m〜 on turf and on dirt.
    std::array<std::string, 8> turfByDistance;
    std::array<std::string, 8> dirtByDistance;
};

struct HorseDetail {
    HorseProfile profile;
    HorseRecordCounts record; // every count starts at zeros
    // Grid rows 1 to 5 (index 0 = row 1 = five runs ago; index 4 = the last run).
    std::array<PastRunGridRow, kPastRunGridRows> rows;
    // A prize or running-style count that is not a whole number ends the display there: the
    // texts after it stay empty (the counts at zeros) and no run is shown. The message is the one
    // the user sees.
    std::optional<std::string> error;
};

// The record label text of four counts: each right-aligned in 3 characters.
std::string CountQuadruple(int wins, int seconds, int thirds, int unplaced);

// The detail of a horse from its horse line and the profile text the race display prepared.
HorseDetail BuildHorseDetail(std::string_view horseLine, const std::string& profileText);

// The profile text as the detail window shows it: sex and age, then the coat colour, with at
// least one blank between them. The text pads sex and age to 6 bytes, which a gelding of ten or
// more fills ("セン11"): its coat colour would follow without a gap ("セン11栗粕毛").
std::string SpacedProfileText(const std::string& profileText);

// The detail of entry `entryIndex` (0-based) of the race in `view`.
HorseDetail BuildHorseDetail(const RaceDay& day, const RaceView& view, int entryIndex);

// The items of the horse list: the horse number right-aligned in 2, a blank, the horse name.
std::vector<std::string> HorseListItems(const RaceView& view);

// Headers of the past-run grid: the 17 column headers, and the row headers of rows 1 to 5.
const std::array<std::string, kPastRunGridColumns>& PastRunGridHeaders();
const std::array<std::string, kPastRunGridRows>& PastRunGridRowHeaders();

} // namespace zv
