#pragma once
// The buy-ticket file (".kmi") read by the betting tools: one bet per line, 19 ASCII characters:
// race key (venue code, YYYYMMDD, race number), bet type code, six-digit combination.

#include "eval/RaceEvaluation.h"
#include "picks/PickSet.h"

#include <string>
#include <string_view>
#include <vector>

namespace zv {

// Bet type codes.
inline constexpr char kWinBet = '0';
inline constexpr char kPlaceBet = '1';
inline constexpr char kQuinellaBet = '3';
inline constexpr char kTrioBet = '6';
inline constexpr char kTrifectaBet = '7';

struct TicketOptions {
    bool commentLine = false; // "'rank=…" before the race's bets (whole-day file)
    bool gapHorses = false;   // win and place bets on the race's GAP horses (whole-day file)
};

// The race key of a header line: venue code (bytes 1-2), race date (13-20), race number (11-12).
std::string TicketRaceKey(std::string_view headerLine);

// "'rank=" and the marked horses in mark order up to the first 0, separated by ",".
std::string MarkedHorsesComment(const RaceEvaluation& evaluation);

// Appends the race's block: nothing when it has no ◎ horse; else the comment line, the GAP horse
// lines, the quinella and trio picks, and the trifecta picks when the race number is above 8.
// `evaluation` and `picks` are those of the race's last display.
void AppendRaceTickets(std::vector<std::string>& lines, std::string_view headerLine,
                       const RaceEvaluation& evaluation, const PickSet& picks,
                       const TicketOptions& options);

// The proposed file names and the save dialog filters.
inline constexpr const char* kSingleRaceTicketFileName = "kaime.kmi";
std::string SingleRaceTicketFilter(); // "FenrowLXシリーズ 買い目ファイル(*.kmi)|*.kmi"
std::string WholeDayTicketFilter();   // "買い目一括ファイル(*.kmi)|*.kmi"

} // namespace zv
