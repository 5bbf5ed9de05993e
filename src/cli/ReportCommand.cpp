#include "cli/ReportCommand.h"

#include "cli/CliCommands.h"
#include "cli/JsonWriter.h"
#include "cli/TerminalText.h"
#include "dataset/Cp932.h"
#include "dataset/TextHelpers.h"
#include "report/SeasonReport.h"

#include <cstdio>
#include <functional>
#include <optional>

namespace zv {
namespace {

// A YYYYMMDD that names a calendar day (the month's length is not checked: a filter, not a date).
std::optional<int> ParseDay(const std::string& text) {
    if (text.size() != 8 || text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    const int ymd = ToIntOrZero(text);
    const int month = ymd / 100 % 100;
    const int day = ymd % 100;
    if (month < 1 || month > 12 || day < 1 || day > 31)
        return std::nullopt;
    return ymd;
}

std::string Percent(double rate) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%5.1f", rate * 100);
    return buf;
}

// `label` gives the key column (ASCII, so the columns line up on any terminal); `note` gives a
// text after the numbers (a mark's symbol, whose width terminals disagree on).
void AppendTable(std::string& out, const std::string& heading, const char* keyTitle,
                 const std::vector<RateRow>& rows, const std::function<std::string(int)>& label,
                 const std::function<std::string(int)>& note = {}) {
    out += heading;
    out += "\n";
    if (rows.empty()) {
        out += "  (no runs)\n\n";
        return;
    }
    char line[160];
    std::snprintf(line, sizeof line, "  %-6s %6s %6s  %5s  %-13s %6s  %5s  %s\n", keyTitle, "runs",
                  "wins", "win%", "95% interval", "top3", "top3%", "95% interval");
    out += line;
    for (const RateRow& row : rows) {
        const RateInterval win = row.winInterval();
        const RateInterval top3 = row.top3Interval();
        std::snprintf(line, sizeof line, "  %-6s %6d %6d  %s  %s - %s %6d  %s  %s - %s",
                      label(row.key).c_str(), row.runs, row.wins, Percent(row.winRate()).c_str(),
                      Percent(win.low).c_str(), Percent(win.high).c_str(), row.top3,
                      Percent(row.top3Rate()).c_str(), Percent(top3.low).c_str(),
                      Percent(top3.high).c_str());
        out += line;
        if (note)
            out += "  " + note(row.key);
        out += "\n";
    }
    out += "\n";
}

void WriteRows(JsonWriter& json, std::string_view name, const char* keyName,
               const std::vector<RateRow>& rows,
               const std::function<void(JsonWriter&, int)>& extra = {}) {
    json.key(name);
    json.beginArray();
    for (const RateRow& row : rows) {
        const RateInterval win = row.winInterval();
        const RateInterval top3 = row.top3Interval();
        json.beginObject();
        json.member(keyName, row.key);
        if (extra)
            extra(json, row.key);
        json.member("runs", row.runs);
        json.member("wins", row.wins);
        json.member("winRate", row.winRate(), 4);
        json.member("winLow", win.low, 4);
        json.member("winHigh", win.high, 4);
        json.member("top3", row.top3);
        json.member("top3Rate", row.top3Rate(), 4);
        json.member("top3Low", top3.low, 4);
        json.member("top3High", top3.high, 4);
        json.endObject();
    }
    json.endArray();
}

} // namespace

std::string HitRateReportText(const HitRateReport& report) {
    std::string out = "Hit rates of the tool's ranks, marks and GAP horses\n";
    out += "period: ";
    if (report.fromYmd == 0 && report.toYmd == 0)
        out += "every day";
    else
        out += (report.fromYmd ? std::to_string(report.fromYmd) : std::string("…")) + " to " +
               (report.toYmd ? std::to_string(report.toYmd) : std::string("…"));
    out += "\n";
    out += "race days read: " + std::to_string(report.daysRead) +
           "; runs seen: " + std::to_string(report.runsSeen) +
           "; joined: " + std::to_string(report.runsJoined) +
           " (race evaluated here: " + std::to_string(report.runsEvaluated) + ")\n";
    out += "skipped:\n";
    for (int r = 0; r < kSkipReasonCount; ++r)
        out += "  " + std::to_string(report.skipped[static_cast<size_t>(r)]) + "  " +
               SkipReasonText(static_cast<SkipReason>(r)) + "\n";
    for (const std::string& notice : report.notices)
        out += "notice: " + TerminalSafe(notice) + "\n";
    out += "\n";

    auto number = [](int key) { return std::to_string(key); };
    AppendTable(out, "By R rank (the rating's rank)", "rank", report.byRatingRank, number);
    AppendTable(out, "By O rank (the odds' rank)", "rank", report.byOddsRank, number);
    AppendTable(out, "GAP horses and the others (races evaluated here)", "", report.byGap,
                [](int key) { return std::string(key == 1 ? "GAP" : "other"); });
    AppendTable(out, "By mark (races evaluated here)", "mark", report.byMark, number,
                [](int key) { return std::string(MarkLabel(key)); });
    for (const PatternRates& rates : report.byPattern) {
        const std::string name = PatternName(rates.pattern);
        AppendTable(out, name + ": by R rank", "rank", rates.byRatingRank, number);
        AppendTable(out, name + ": by O rank", "rank", rates.byOddsRank, number);
    }
    return out;
}

std::string HitRateReportJson(const HitRateReport& report) {
    std::string out;
    JsonWriter json(out);
    json.beginObject();
    json.key("from");
    report.fromYmd ? json.value(report.fromYmd) : json.null();
    json.key("to");
    report.toYmd ? json.value(report.toYmd) : json.null();
    json.member("daysRead", report.daysRead);
    json.member("runsSeen", report.runsSeen);
    json.member("runsJoined", report.runsJoined);
    json.member("runsEvaluated", report.runsEvaluated);
    json.key("skipped");
    json.beginObject();
    for (int r = 0; r < kSkipReasonCount; ++r)
        json.member(SkipReasonKey(static_cast<SkipReason>(r)),
                    report.skipped[static_cast<size_t>(r)]);
    json.endObject();
    WriteRows(json, "byRatingRank", "rank", report.byRatingRank);
    WriteRows(json, "byOddsRank", "rank", report.byOddsRank);
    WriteRows(json, "byGap", "gap", report.byGap);
    WriteRows(json, "byMark", "mark", report.byMark,
              [](JsonWriter& j, int key) { j.key("symbol"), j.text(MarkLabel(key)); });
    json.key("byPattern");
    json.beginArray();
    for (const PatternRates& rates : report.byPattern) {
        json.beginObject();
        json.member("pattern", static_cast<int>(rates.pattern));
        json.key("name");
        json.text(PatternName(rates.pattern));
        json.member("runs", rates.runs);
        WriteRows(json, "byRatingRank", "rank", rates.byRatingRank);
        WriteRows(json, "byOddsRank", "rank", rates.byOddsRank);
        json.endObject();
    }
    json.endArray();
    json.key("notices");
    json.beginArray();
    for (const std::string& notice : report.notices)
        json.text(notice);
    json.endArray();
    json.endObject();
    json.Flush();
    out += "\n";
    return out;
}

int RunReportCommand(const std::string& home, const std::vector<std::string>& args,
                     HistoryStore* history, std::ostream& out, std::ostream& err) {
    auto usage = [&](const std::string& message) {
        err << "zv-cli: report: " << message
            << "\nusage: zv-cli report [--from YYYYMMDD] [--to YYYYMMDD] [--json] [FOLDER]\n";
        return kExitUsage;
    };
    ReportPeriod period;
    bool asJson = false;
    std::optional<std::string> folder;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--json") {
            asJson = true;
        } else if (arg == "--from" || arg == "--to") {
            const auto day = i + 1 < args.size() ? ParseDay(args[i + 1]) : std::nullopt;
            if (!day)
                return usage(arg + " needs a day as YYYYMMDD");
            (arg == "--from" ? period.fromYmd : period.toYmd) = *day;
            ++i;
        } else if (arg.rfind("--", 0) == 0) {
            return usage("unknown option: " + arg);
        } else if (folder) {
            return usage("unexpected argument: " + arg);
        } else {
            folder = arg;
        }
    }
    if (period.fromYmd && period.toYmd && period.fromYmd > period.toYmd)
        return usage("--from is after --to");

    // Without a folder: the day of the program folder alone, whatever else lies there.
    std::vector<SeasonDay> days;
    if (folder) {
        if (!FolderExists(*folder)) {
            err << "zv-cli: report: " << *folder << " is not a folder\n";
            return kExitFailure;
        }
        days = ListSeasonDays(*folder);
    } else {
        days.push_back({home, false});
    }
    if (days.empty()) {
        err << "zv-cli: report: " << NoSeasonDaysMessage(*folder) << "\n";
        return kExitFailure;
    }

    std::string historyFailure;
    const HistoryRowLookup lookup =
        history ? MakeHistoryRowLookup(*history, &historyFailure) : HistoryRowLookup{};
    const HitRateReport report = ReportSeason(days, period, lookup);
    if (report.daysRead == 0) {
        for (const std::string& notice : report.notices)
            err << "zv-cli: report: " << TerminalSafe(notice) << "\n";
        err << "zv-cli: report: " << kNoSeasonDayReadMessage << "\n";
        return kExitFailure;
    }
    if (!historyFailure.empty())
        err << "zv-cli: report: a history query failed (" << TerminalSafe(fromCp932(historyFailure))
            << "); those runs count as without a history row\n";
    out << (asJson ? HitRateReportJson(report) : HitRateReportText(report));
    return kExitOk;
}

} // namespace zv
