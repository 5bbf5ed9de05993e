#pragma once
// zv-cli's `report`: how the tool's ranks, marks and GAP horses fared, as text or JSON.

#include <ostream>
#include <string>
#include <vector>

namespace zv {

class HistoryStore;
struct HitRateReport;

// `args`: [--from YYYYMMDD] [--to YYYYMMDD] [--json] [FOLDER]. Without FOLDER the report reads
// the day in the program folder `home`. `history` may be null (no history database).
int RunReportCommand(const std::string& home, const std::vector<std::string>& args,
                     HistoryStore* history, std::ostream& out, std::ostream& err);

// The report as zv-cli prints it (UTF-8).
std::string HitRateReportText(const HitRateReport& report);
std::string HitRateReportJson(const HitRateReport& report);

} // namespace zv
