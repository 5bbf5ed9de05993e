#pragma once
// The betting picks of one race, built from its six marked horses: the form of each bet type
// follows the race pattern and the axis flags, the combinations follow the mark order.

#include "picks/PickSet.h"
#include "picks/PicksInput.h"

namespace zv {

// The code of an unused pick slot.
inline constexpr const char* kEmptyPickCode = "000000";

enum class QuinellaForm { Axis, Box, Formation }; // 流し, ボックス, ﾌｫｰﾒｰｼｮﾝ
enum class TrioForm { Formation, Axis, Box };     // ﾌｫｰﾒｰｼｮﾝ, 流し, ボックス
enum class TrifectaForm { FirstPlaceAxis, Box, Formation }; // 1着軸流し, ボックス, ﾌｫｰﾒｰｼｮﾝ

// The form of each bet type: the first matching rule decides; the last rule also covers a race
// without pattern, whose lists then hold only empty codes.
QuinellaForm ChooseQuinellaForm(const PicksInput& input);
TrioForm ChooseTrioForm(const PicksInput& input);
TrifectaForm ChooseTrifectaForm(const PicksInput& input);

// Number of combinations of each form when all six marked places are filled (the 計N点 count).
int PointCount(QuinellaForm form);
int PointCount(TrioForm form);
int PointCount(TrifectaForm form);

// Trifecta picks exist only from race number 9 on; earlier races bet the trio instead.
bool HasTrifectaPicks(int raceNumber);

// The picks of a race. `raceNumber` is the header's two-digit race number read as an integer
// (0 when it is not a number).
//
// Every list has its form's point count of `kEmptyPickCode` when ◎ (H1) is 0, which is the case
// whenever the race shows no marks, and the trifecta list keeps them for races up to number 8.
// Otherwise the lists hold the real codes in mark order. A race with fewer runners than the form
// needs leaves marked places at 0; combinations that would need such a missing horse are left
// out rather than written with horse "00" (which no betting tool accepts and which would repeat
// the same bet), so such lists are shorter than the point count.
PickSet GeneratePicks(const PicksInput& input, int raceNumber);

} // namespace zv
