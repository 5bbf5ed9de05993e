#pragma once
// A small race worked out by hand, for tests whose expectations must not come from the code under
// test. Eight runners of a 1600 m turf race on 2007/06/17, brackets 1 to 8 in horse order.
// By rating: 1, 2, 7, 4, 5, 6, 8, 3 (horse 3 unrated); by odds: 1, 2, 5, 7, 6, 8, 3, 4 (horse 4
// scratched, "/"). Five horses are in the top four of either order and the favourite pays 2.5:
// 本命 with the standard table, so
//   R index  1:55 2:53 3:26 4:40 5:35 6:32 7:43 8:28
//   O index  1:55 2:53 3:28 4:26 5:43 6:35 7:40 8:32
//   ZV       1:110 2:106 3:54 4:66 5:78 6:67 7:83 8:60
//   marks    ◎1 ○2 ▲7 △5 ×6 ×4
// Rating ranks 1:1 2:2 7:3 4:4 5:5 6:6 8:7 3:8; odds ranks 1:1 2:2 5:3 7:4 6:5 8:6 3:7 4:8.

#include "dataset/RaceDay.h"

#include <filesystem>
#include <string>

namespace zv::test {

// Writes past run k (0 = most recent) of a horse line: its date, finish and surface.
void putRun(std::string& line, int k, const char* date, const char* finish, const char* surface);
// The same on horse line i of a day.
void putRun(LineList& horseLines, size_t i, int k, const char* date, const char* finish,
            const char* surface);

// A day of `races` copies of the race (each with its own odds line).
RaceDay smallRaceDay(int races = 1);

// Writes the day's files into `folder` as the data service delivers them (CR LF line ends);
// without `withOdds` the odds file is left out.
void writeRaceDayFiles(const RaceDay& day, const std::filesystem::path& folder,
                       bool withOdds = true);

} // namespace zv::test
