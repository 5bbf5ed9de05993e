#pragma once
// The pattern of a race: how its favourites and its ratings agree, which sets the point tables,
// the marks and the form of the picks.

namespace zv {

// The numbers are the ones shown and written (JSON "pattern", the pattern pictures 1 to 4).
enum class Pattern { None = 0, Favourite = 1, Expected = 2, Upset = 3, LongShot = 4 };

} // namespace zv
