/*
 * Builds the lines of the .kmi buy-ticket file. Each bet line is the race key, a one-character bet
 * type code and a combination code. AppendRaceTickets writes one race's block in a fixed order:
 * the optional comment, the GAP win and place bets, quinella, trio, then trifecta. A race with no
 * horse in the first mark slot writes nothing.
 */
#include "export/BuyTicket.h"

#include "dataset/Cp932.h"
#include "dataset/Records.h"
#include "dataset/TextHelpers.h"

namespace zv {

// The three header fields are joined as stored, with no separators.
std::string TicketRaceKey(std::string_view headerLine) {
    return std::string(Field(headerLine, HeaderRecord::venueCode)) +
           std::string(Field(headerLine, HeaderRecord::raceDate)) +
           std::string(Field(headerLine, HeaderRecord::raceNumber));
}

std::string MarkedHorsesComment(const RaceEvaluation& evaluation) {
    std::string line = "'rank=";
    // Stops at the first 0, so marks {3, 7, 0, …} give "'rank=3,7".
    for (size_t i = 0; i < evaluation.markedHorses.size() && evaluation.markedHorses[i] != 0; ++i) {
        if (i > 0)
            line += ',';
        line += std::to_string(evaluation.markedHorses[i]);
    }
    return line;
}

void AppendRaceTickets(std::vector<std::string>& lines, std::string_view headerLine,
                       const RaceEvaluation& evaluation, const PickSet& picks,
                       const TicketOptions& options) {
    if (evaluation.markedHorses[0] == 0)
        return;
    if (options.commentLine)
        lines.push_back(MarkedHorsesComment(evaluation));
    const std::string key = TicketRaceKey(headerLine);
    if (options.gapHorses) {
        for (const std::string& gap : evaluation.gapHorses) {
            if (gap.empty())
                break;
            // The horse number is read from the GAP text's first two characters. "0000" pads it
            // out to the six-character combination.
            const std::string horse = TwoDigits(ToIntOrZero(gap.substr(0, 2)));
            lines.push_back(key + kWinBet + horse + "0000");
            lines.push_back(key + kPlaceBet + horse + "0000");
        }
    }
    for (const std::string& code : picks.quinella)
        lines.push_back(key + kQuinellaBet + code);
    for (const std::string& code : picks.trio)
        lines.push_back(key + kTrioBet + code);
    // Only race numbers above 8 get trifecta lines. A race number that reads as 0 gets none.
    if (ToIntOrZero(Field(headerLine, HeaderRecord::raceNumber)) > 8)
        for (const std::string& code : picks.trifecta)
            lines.push_back(key + kTrifectaBet + code);
}

std::string SingleRaceTicketFilter() {
    return ZV_SJ("FenrowLXシリーズ 買い目ファイル(*.kmi)|*.kmi");
}

std::string WholeDayTicketFilter() {
    return ZV_SJ("買い目一括ファイル(*.kmi)|*.kmi");
}

} // namespace zv
