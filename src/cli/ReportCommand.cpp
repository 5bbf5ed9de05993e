/*
 * Runs the `report` command: it parses the period, the output form and the folder, lists the race
 * days to read, runs ReportSeason with a history lookup when a database is given, and prints the
 * resulting HitRateReport as aligned text or as JSON. The text form has one table per grouping (R
 * rank, O rank, GAP horse or not, mark, then both ranks per pattern), and pads each cell by
 * terminal display width so that double-width Japanese labels stay in line with the numbers. The
 * JSON form writes the same rows, with rates and interval bounds to four decimals. Failures go to
 * `err` with an exit code, and the report goes to `out` only on success.
 */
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
constexpr const char* kNoToolRecordAdvice =
    "  (履歴データベースに記録がなく、読んだフォルダでも評価していない出走です。\n"
    "   過去の開催日のフォルダか .lzh アーカイブを集めたフォルダを FOLDER に指定するか、\n"
    "   開催日ごとに `zv-cli batch` で履歴を書き込んでください)\n";

// Eight digits only, so no sign or blank gets through and the value fits an int; month and day are
// then checked by range alone, so day 31 passes in every month while month 13 or day 00 does not.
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

// A rate from 0 to 1 shown as a percentage with one decimal, five columns wide: 0.1234 gives "
// 12.3" and 1 gives "100.0".
std::string Percent(double rate) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%5.1f", rate * 100);
    return buf;
}

// The columns a terminal gives a UTF-8 text: two for the wide (CJK, full-width) characters.
size_t DisplayWidth(std::string_view utf8) {
    size_t width = 0;
    for (size_t i = 0; i < utf8.size();) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        // The sequence's length comes from its lead byte alone; a sequence cut off at the end of
        // the text is decoded from the bytes that remain.
        const size_t length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        char32_t c = length == 1 ? b : b & (0x3F >> (length - 1));
        for (size_t k = 1; k < length && i + k < utf8.size(); ++k)
            c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        // Only these blocks count as two columns: "勝率", six bytes forming two ideographs, measures
        // 4 columns.
        const bool wide = (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) ||
                          (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
                          (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6);
        width += wide ? 2 : 1;
        i += length;
    }
    return width;
}

// `text` padded with blanks to `width` columns, on the right (`left`) or on the left.
std::string Pad(const std::string& text, size_t width, bool left = false) {
    // With `left` set the blanks go after the text, so it stands at the left; a text already
    // `width` wide or wider comes back unchanged. Pad("1着", 6) measures 3 columns and gets three
    // blanks in front.
    const size_t have = DisplayWidth(text);
    const std::string blanks(have < width ? width - have : 0, ' ');
    return left ? text + blanks : blanks + text;
}

// `label` gives the key column; `note` gives a text after the numbers (a mark's symbol, whose
// width terminals disagree on, so that it cannot shift the columns).
void AppendTable(std::string& out, const std::string& heading, const char* keyTitle,
                 const std::vector<RateRow>& rows, const std::function<std::string(int)>& label,
                 const std::function<std::string(int)>& note = {}) {
    out += heading;
    out += "\n";
    // A grouping without rows still prints its heading, followed by a no-runs line instead of an
    // empty table.
    if (rows.empty()) {
        out += "  (出走なし)\n\n";
        return;
    }
    // The heading's pad widths match the field widths of the row format below, so each title ends
    // over its number column.
    out += "  " + Pad(keyTitle, 6, true) + " " + Pad("出走数", 6) + " " + Pad("1着", 6) + "  " +
           Pad("勝率", 5) + "  " + Pad("95%区間", 13, true) + " " + Pad("3着内", 6) + "  " +
           Pad("率", 5) + "  95%区間\n";
    char line[160];
    for (const RateRow& row : rows) {
        const RateInterval win = row.winInterval();
        const RateInterval top3 = row.top3Interval();
        std::snprintf(line, sizeof line, " %6d %6d  %s  %s - %s %6d  %s  %s - %s", row.runs,
                      row.wins, Percent(row.winRate()).c_str(), Percent(win.low).c_str(),
                      Percent(win.high).c_str(), row.top3, Percent(row.top3Rate()).c_str(),
                      Percent(top3.low).c_str(), Percent(top3.high).c_str());
        // The key label is padded by display width, not by bytes, because it may be Japanese, as
        // "GAP馬" is; the formatted numbers are ASCII and already have fixed widths.
        out += "  " + Pad(label(row.key), 6, true) + line;
        if (note)
            out += "  " + note(row.key);
        out += "\n";
    }
    out += "\n";
}

// Writes `name` as an array with one object per row: the key under `keyName` first, then any
// members `extra` adds for that key, then the counts, the rates and their intervals, with the
// fractions fixed to four decimals.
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
    std::string out = "予想の順位・印・GAP馬の的中率\n";
    out += "期間: ";
    // A zero bound means none was given: both zero is the whole period, and an open end on one
    // side shows as an ellipsis.
    if (report.fromYmd == 0 && report.toYmd == 0)
        out += "全期間";
    else
        out += (report.fromYmd ? std::to_string(report.fromYmd) : std::string("…")) + " ～ " +
               (report.toYmd ? std::to_string(report.toYmd) : std::string("…"));
    out += "\n";
    out += "読んだ開催日: " + std::to_string(report.daysRead) +
           "　過去走にあった出走: " + std::to_string(report.runsSeen) +
           "　集計した出走: " + std::to_string(report.runsJoined) +
           " (うちレースをここで評価した出走: " + std::to_string(report.runsEvaluated) + ")\n";
    out += "集計しなかった出走:\n";
    // One line per skip reason, in enum order from 0 to kSkipReasonCount - 1, including reasons
    // with no runs.
    for (int r = 0; r < kSkipReasonCount; ++r)
        out += "  " + std::to_string(report.skipped[static_cast<size_t>(r)]) + "  " +
               SkipReasonText(static_cast<SkipReason>(r)) + "\n";
    // Most runs without the tool's record: the report was pointed at too little (often the
    // program folder alone, whose one day's results stand in no later day's past runs).
    const int withoutRecord = report.skipped[static_cast<size_t>(SkipReason::NoToolRecord)];
    // The advice shows only when some runs lacked the record and those runs are at least as many
    // as the runs that were counted.
    if (withoutRecord > 0 && withoutRecord >= report.runsJoined)
        out += kNoToolRecordAdvice;
    // Notices are escaped without keeping line feeds, so each stays on its own prefixed line.
    for (const std::string& notice : report.notices)
        out += "お知らせ: " + TerminalSafe(notice) + "\n";
    out += "\n";

    auto number = [](int key) { return std::to_string(key); };
    AppendTable(out, "R順位別 (評価値の順位)", "順位", report.byRatingRank, number);
    AppendTable(out, "O順位別 (オッズの順位)", "順位", report.byOddsRank, number);
    AppendTable(out, "GAP馬とその他 (ここで評価したレース)", "", report.byGap,
                [](int key) { return std::string(key == 1 ? "GAP馬" : "その他"); });
    AppendTable(out, "印別 (ここで評価したレース)", "印", report.byMark, number,
                [](int key) { return std::string(MarkLabel(key)); });
    // Each pattern gets two tables, by R rank and by O rank, titled with the pattern's name.
    for (const PatternRates& rates : report.byPattern) {
        const std::string name = PatternName(rates.pattern);
        AppendTable(out, name + ": R順位別", "順位", rates.byRatingRank, number);
        AppendTable(out, name + ": O順位別", "順位", rates.byOddsRank, number);
    }
    return out;
}

std::string HitRateReportJson(const HitRateReport& report) {
    std::string out;
    JsonWriter json(out);
    json.beginObject();
    json.key("from");
    // Zero, meaning no bound, is written as null rather than 0.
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
    // Flush comes before the closing line feed, so anything the writer still holds reaches `out`
    // ahead of it.
    json.Flush();
    out += "\n";
    return out;
}

int RunReportCommand(const std::string& home, const std::vector<std::string>& args,
                     HistoryStore* history, std::ostream& out, std::ostream& err) {
    auto usage = [&](const std::string& message) {
        err << "zv-cli: report: " << message
            << "\n使い方: zv-cli report [--from YYYYMMDD] [--to YYYYMMDD] [--json] [FOLDER]\n";
        return kExitUsage;
    };
    ReportPeriod period;
    bool asJson = false;
    std::optional<std::string> folder;
    // Options and the folder may come in any order, and a later --from or --to replaces an earlier
    // one. The value is taken from the next argument, which is then skipped.
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--json") {
            asJson = true;
        } else if (arg == "--from" || arg == "--to") {
            const auto day = i + 1 < args.size() ? ParseDay(args[i + 1]) : std::nullopt;
            if (!day)
                return usage(arg + " には日付を YYYYMMDD で指定してください");
            (arg == "--from" ? period.fromYmd : period.toYmd) = *day;
            ++i;
        } else if (arg.rfind("--", 0) == 0) {
            return usage("不明なオプションです: " + arg);
        } else if (folder) {
            return usage("余分な引数です: " + arg);
        } else {
            folder = arg;
        }
    }
    // The order is checked only when both bounds are set; YYYYMMDD numbers compare in the same
    // order as the days they name.
    if (period.fromYmd && period.toYmd && period.fromYmd > period.toYmd)
        return usage("--from が --to より後です");

    // Without a folder: the day of the program folder alone, whatever else lies there.
    std::vector<SeasonDay> days;
    if (folder) {
        if (!FolderExists(*folder)) {
            err << "zv-cli: report: " << *folder << " はフォルダではありません\n";
            return kExitFailure;
        }
        days = ListSeasonDays(*folder);
    } else {
        days.push_back({home, false});
    }
    // Without a folder `days` holds the home day, so it can be empty only when a folder was given,
    // which is what makes `*folder` valid here.
    if (days.empty()) {
        err << "zv-cli: report: " << NoSeasonDaysMessage(*folder) << "\n";
        return kExitFailure;
    }

    std::string historyFailure;
    const HistoryRowLookup lookup =
        history ? MakeHistoryRowLookup(*history, &historyFailure) : HistoryRowLookup{};
    const HitRateReport report = ReportSeason(days, period, lookup);
    // When no day was read, the notices go to `err` as the reasons and any history failure goes
    // unreported.
    if (report.daysRead == 0) {
        for (const std::string& notice : report.notices)
            err << "zv-cli: report: " << TerminalSafe(notice) << "\n";
        err << "zv-cli: report: " << kNoSeasonDayReadMessage << "\n";
        return kExitFailure;
    }
    // The failure text is CP932 from outside the program, so it is converted and escaped before it
    // reaches the terminal; the report still prints.
    if (!historyFailure.empty())
        err << "zv-cli: report: 履歴の検索に失敗しました ("
            << TerminalSafe(fromCp932(historyFailure))
            << ")。その出走は履歴データがないものとして集計します\n";
    out << (asJson ? HitRateReportJson(report) : HitRateReportText(report));
    return kExitOk;
}

} // namespace zv
