/*
 * Loads a race day's four fixed-name data files into a RaceDay and turns what the load found into
 * the messages the user sees. LoadDataSet checks the three required files and reads each with a
 * line capacity. It then passes them to fill, which stores the lines, decodes every header and
 * fills a LoadReport; FillRaceDay does the same from bytes already in memory. The odds file is
 * read whenever present, even when the other three are not. The notice functions read only the
 * LoadReport or the stored lines, while RunnerLines and OddsFor locate a race's lines by position,
 * walking runner counts and matching race keys.
 */
#include "dataset/RaceDay.h"

#include "dataset/Cp932.h"
#include "dataset/Records.h"
#include "dataset/SystemText.h"
#include "dataset/TextHelpers.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace zv {
namespace {

namespace fs = std::filesystem;

LoadReport::Overlong overlongOf(const DataFileLines& file) {
    return {file.overlong, file.firstOverlongLine};
}

// Stores the three files' lines and decodes the headers. `horsesEnded`: the horses file is empty
// or its last byte ends a line.
LoadReport fill(RaceDay& day, DataFileLines header, DataFileLines entries, DataFileLines horses,
                bool horsesEnded) {
    LoadReport report;
    day.headerLines = std::move(header.lines);
    report.droppedHeaderLines = header.dropped;
    report.overlongHeaderLines = overlongOf(header);
    report.overlongEntryLines = overlongOf(entries);
    report.overlongHorseLines = overlongOf(horses);
    // The race count is the number of header lines kept, so it never exceeds kMaxRaces; dropped
    // header lines are races absent from the day.
    day.raceCount = static_cast<int>(day.headerLines.size());
    day.headers.clear();
    for (const std::string_view line : day.headerLines)
        day.headers.push_back(DecodeHeader(line));
    day.entryLines = std::move(entries.lines);
    report.droppedEntryLines = entries.dropped;
    day.horseLines = std::move(horses.lines);
    report.droppedHorseLines = horses.dropped;
    report.horseFileEmpty = day.horseLines.empty();
    // A cut last line is only reported when nothing was dropped: with dropped lines, the file's
    // final bytes belong to a line that was never stored.
    report.lastHorseLineCut = !horsesEnded && horses.dropped == 0;
    // Only a shortfall counts; extra horse lines leave horsesMissing at 0. Example: 320 entry
    // lines and 300 horse lines give 20.
    if (day.entryLines.size() > day.horseLines.size())
        report.horsesMissing = static_cast<int>(day.entryLines.size() - day.horseLines.size());
    report.loaded = true;
    return report;
}

bool endsLine(std::string_view bytes) {
    // An empty buffer counts as ended, so an empty horses file is never reported as cut.
    return bytes.empty() || bytes.back() == '\n' || bytes.back() == '\r';
}

// Whether the file is empty or its last byte ends a line; read apart from its lines, which may
// be mapped or read in pieces.
bool fileEndsLine(const fs::path& p) {
    // A file that cannot be opened is treated as ended, leaving any problem to the line reader.
    std::FILE* f = std::fopen(p.c_str(), "rb");
    if (!f)
        return true;
    char last = '\n';
    // An empty file fails the seek and keeps the preset newline, so it counts as ended; a failed
    // read after a good seek also falls back to the newline.
    if (std::fseek(f, -1, SEEK_END) == 0 && std::fread(&last, 1, 1, f) != 1)
        last = '\n';
    std::fclose(f);
    return endsLine(std::string_view(&last, 1));
}

bool isFile(const fs::path& p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

// Why `p` cannot serve as a data set file (UTF-8, for the reports); empty when it is a regular
// file.
std::string notAFile(const fs::path& p) {
    std::error_code ec;
    const fs::file_status status = fs::status(p, ec);
    const std::string name = p.filename().string();
    // Tested before `ec`, so a missing file gets its own message whatever `ec` holds.
    if (status.type() == fs::file_type::not_found)
        return name + " がありません";
    // The system's error text comes in the locale's encoding and is converted so the whole reason
    // is UTF-8.
    if (ec)
        return name + " を調べられません (" + LocaleTextToUtf8(ec.message()) + ")";
    if (status.type() == fs::file_type::regular)
        return {};
    if (status.type() == fs::file_type::directory)
        return name + " はファイルではなくフォルダです";
    return name + " は通常のファイルではありません";
}

} // namespace

std::vector<std::string> SplitLines(std::string_view bytes) {
    const std::vector<std::string_view> views = SplitLineViews(bytes);
    // Each view is copied into its own string, so the result outlives `bytes`.
    return {views.begin(), views.end()};
}

LoadReport FillRaceDay(RaceDay& day, std::string_view headerBytes, std::string_view entryBytes,
                       std::string_view horseBytes) {
    // Whether the horses bytes end a line is read from the buffer itself rather than from a file.
    return fill(day, SplitDataFileLines(headerBytes, RaceDay::kMaxRaces),
                SplitDataFileLines(entryBytes, RaceDay::kMaxEntryLines),
                SplitDataFileLines(horseBytes, RaceDay::kMaxHorseLines), endsLine(horseBytes));
}

int FillOddsLines(RaceDay& day, std::string_view oddsBytes) {
    // Unlike LoadDataSet, this returns only the count of dropped lines; over-long odds lines are
    // not reported.
    DataFileLines odds = SplitDataFileLines(oddsBytes, RaceDay::kMaxOddsLines);
    day.oddsLines = std::move(odds.lines);
    return odds.dropped;
}

Result<LoadReport> LoadDataSet(RaceDay& day, const std::string& folder, FileAccess access) {
    const fs::path dir(folder);
    LoadReport report;
    // Only the first problem is kept: once a reason is set, later files are not examined, so the
    // report names one file.
    for (const char* name : {kHeaderFileName, kEntryFileName, kHorseFileName})
        if (report.notLoadedReason.empty())
            report.notLoadedReason = notAFile(dir / name);
    // All three must be regular files before any is read; otherwise `day` keeps its previous three
    // files and the report stays not loaded.
    if (report.notLoadedReason.empty()) {
        auto header = ReadDataFileLines(dir / kHeaderFileName, RaceDay::kMaxRaces, access);
        // An error from any of these reads returns before fill, so `day` keeps its earlier header,
        // entry and horse lines.
        if (!header)
            return header.error();
        auto entries = ReadDataFileLines(dir / kEntryFileName, RaceDay::kMaxEntryLines, access);
        if (!entries)
            return entries.error();
        auto horses = ReadDataFileLines(dir / kHorseFileName, RaceDay::kMaxHorseLines, access);
        if (!horses)
            return horses.error();
        report = fill(day, std::move(*header), std::move(*entries), std::move(*horses),
                      fileEndsLine(dir / kHorseFileName));
    }
    // The odds file is optional and independent of the other three; its absence leaves oddsLoaded
    // false and the day's old odds lines in place.
    if (isFile(dir / kOddsFileName)) {
        auto odds = ReadDataFileLines(dir / kOddsFileName, RaceDay::kMaxOddsLines, access);
        if (!odds)
            return odds.error();
        day.oddsLines = std::move(odds->lines);
        report.droppedOddsLines = odds->dropped;
        report.overlongOddsLines = overlongOf(*odds);
        report.oddsLoaded = true;
    }
    return report;
}

std::string DroppedLinesNotice(const LoadReport& report) {
    if (report.droppedLines() == 0)
        return {};
    std::string notice =
        ZV_SJ("データの行数が上限を超えているため、") + std::to_string(report.droppedLines()) +
        ZV_SJ("行を読み込みませんでした。\r\n(レース39件、出走馬1000頭、オッズ39件まで)");
    // Pairs each file with its dropped count and capacity so the loop can name every affected file
    // in a fixed order.
    const struct {
        const char* file;
        int dropped;
        int capacity;
    } files[] = {{kHeaderFileName, report.droppedHeaderLines, RaceDay::kMaxRaces},
                 {kEntryFileName, report.droppedEntryLines, RaceDay::kMaxEntryLines},
                 {kHorseFileName, report.droppedHorseLines, RaceDay::kMaxHorseLines},
                 {kOddsFileName, report.droppedOddsLines, RaceDay::kMaxOddsLines}};
    for (const auto& f : files) {
        if (f.dropped == 0)
            continue;
        notice += "\r\n" + std::string(f.file) + ": " + std::to_string(f.capacity + 1) +
                  ZV_SJ("行目から") + std::to_string(f.dropped) + ZV_SJ("行");
        // A header line is a whole race: the races it stands for are not in the day at all.
        if (f.file == kHeaderFileName)
            notice += ZV_SJ(" (") + std::to_string(f.dropped) + ZV_SJ("レースが表示されません)");
    }
    return notice;
}

std::string OverlongLinesNotice(const LoadReport& report) {
    const struct {
        const char* file;
        LoadReport::Overlong overlong;
    } files[] = {{kHeaderFileName, report.overlongHeaderLines},
                 {kEntryFileName, report.overlongEntryLines},
                 {kHorseFileName, report.overlongHorseLines},
                 {kOddsFileName, report.overlongOddsLines}};
    std::string notice;
    for (const auto& f : files) {
        if (f.overlong.count == 0)
            continue;
        if (!notice.empty())
            notice += "\r\n";
        notice += std::string(f.file) + ": " + std::to_string(f.overlong.firstLine + 1) +
                  ZV_SJ("行目など") + std::to_string(f.overlong.count) +
                  ZV_SJ("行が長すぎるため、各行の先頭") + std::to_string(kMaxDataLineLength) +
                  ZV_SJ("バイトだけを読み込みました。ファイルが壊れています。");
    }
    return notice;
}

namespace {

// "20261213" as "2026/12/13"; other texts as they stand.
std::string dateOfKey(std::string_view line) {
    // Only an eight-character date is split 4/2/2; any other length, including an empty field,
    // comes back unchanged.
    const std::string_view date = Field(line, HeaderRecord::raceDate);
    if (date.size() != 8)
        return std::string(date);
    return std::string(date.substr(0, 4)) + "/" + std::string(date.substr(4, 2)) + "/" +
           std::string(date.substr(6, 2));
}

} // namespace

std::string OddsMismatchNotice(const RaceDay& day) {
    // Only races present in raceCount, the header lines and the odds lines alike are compared; a
    // negative raceCount counts as 0.
    const size_t races = std::min<size_t>(static_cast<size_t>(std::max(day.raceCount, 0)),
                                          std::min(day.oddsLines.size(), day.headerLines.size()));
    size_t firstMismatch = races;
    int mismatches = 0;
    for (size_t r = 0; r < races; ++r) {
        if (!OddsFor(day, static_cast<int>(r))) {
            if (mismatches++ == 0)
                firstMismatch = r;
        }
    }
    // A single race without its odds line is the service's own gap, shown as such; odds of which
    // no line belongs to its race are another day's.
    if (mismatches == 0 || static_cast<size_t>(mismatches) < races)
        return {};
    // The first mismatching race supplies both dates, read from the same position in the header
    // and odds lines.
    return ZV_SJ("予想オッズが出馬表と一致しません (出馬表 ") +
           dateOfKey(day.headerLines[firstMismatch]) + ZV_SJ("、予想オッズ ") +
           dateOfKey(day.oddsLines[firstMismatch]) + ZV_SJ(")。") + std::to_string(mismatches) +
           ZV_SJ("レースはオッズ、O指数と印が表示されません。その日の予想オッズを読み込んでください"
                 "。");
}

std::string HorseFileNotice(const LoadReport& report) {
    if (!report.loaded || !report.horseFileDamaged())
        return {};
    std::string notice;
    auto line = [&notice](const std::string& text) {
        if (!notice.empty())
            notice += "\r\n";
        notice += text;
    };
    const std::string file = kHorseFileName;
    // An empty file makes the cut and missing checks moot, so only its own line is written;
    // otherwise both problems can be listed together.
    if (report.horseFileEmpty) {
        line(file + ZV_SJ(" が空です。競走馬のデータ (馬名、血統、過去の成績) は表示されません。"));
    } else {
        if (report.lastHorseLineCut)
            line(file +
                 ZV_SJ(" は途中で切れています。最後の行の競走馬のデータは一部しかありません。"));
        if (report.horsesMissing > 0)
            line(file + ZV_SJ(" の行数が出走馬データより少ないため、") +
                 std::to_string(report.horsesMissing) +
                 ZV_SJ("頭の競走馬のデータ (馬名、血統、過去の成績) が表示されません。"));
    }
    // The closing request to reload is added once whenever any damage was reported.
    line(ZV_SJ("「出馬表+競走馬」(VXD)データを読み込み直してください。"));
    return notice;
}

std::string LoadNotice(const LoadReport& report) {
    std::string notice;
    // Parts are joined by a blank line, and only between non-empty parts, so an empty part leaves
    // no stray separator.
    for (const std::string& part :
         {DroppedLinesNotice(report), OverlongLinesNotice(report), HorseFileNotice(report)}) {
        if (!notice.empty() && !part.empty())
            notice += "\r\n\r\n";
        notice += part;
    }
    return notice;
}

std::string RaceKey(std::string_view line) {
    return std::string(Field(line, HeaderRecord::raceKey));
}

std::string LinePlace(std::string_view fileName, size_t lineIndex) {
    return std::string(fileName) + " line " + std::to_string(lineIndex + 1);
}

int LargestField(const RaceDay& day) {
    int largest = 0;
    // Bounded by both raceCount and the stored header lines, so a raceCount set apart from the
    // lines cannot index past them.
    for (int r = 0; r < day.raceCount && r < static_cast<int>(day.headerLines.size()); ++r) {
        int count = 0;
        // A count that is not a number or is above 18 is skipped rather than failing; a negative
        // count cannot exceed the starting 0.
        if (TryToInt(Field(day.headerLines[r], HeaderRecord::runnerCount), count) && count <= 18)
            largest = std::max(largest, count);
    }
    return largest;
}

Result<RunnerLineSet> RunnerLines(const RaceDay& day, int race) {
    if (race < 0 || race >= day.raceCount)
        return Error{ErrorCode::RaceUnavailable,
                     ZV_SJ("レース番号が範囲外です: ") + std::to_string(race)};
    RunnerLineSet set;
    int first = 0;
    int count = 0;
    // Walks every race up to `race`, validating each count, because a race's first entry line is
    // the sum of the counts before it. Example: counts 12 and 16 for races 0 and 1 put race 2's
    // runners from index 28.
    for (int r = 0; r <= race; ++r) {
        const std::string_view text = Field(day.headerLines[r], HeaderRecord::runnerCount);
        // Made only for a message: every race walks the counts of all races before it.
        auto place = [&] {
            // A bad count of an earlier race hides where this race's runners begin.
            const char* consequence =
                r < race ? "; the runners of the races after it cannot be found" : "";
            return LinePlace(kHeaderFileName, static_cast<size_t>(r)) + ", race " +
                   std::to_string(r) + ", " + FieldPlace("runnerCount", HeaderRecord::runnerCount) +
                   consequence;
        };
        // After the last pass, `count` holds the requested race's own runner count.
        if (!TryToInt(text, count))
            return At(Error{ErrorCode::InvalidNumber, InvalidIntegerMessage(text)}, place());
        if (count < 0 || count > 18)
            return At(Error{ErrorCode::InvalidData,
                            ZV_SJ("出走頭数が正しくありません: ") + std::string(text)},
                      place());
        if (r < race)
            first += count;
    }
    // Every runner needs an entry line; a short entries file fails, naming the 1-based range the
    // race would need.
    if (first + count > static_cast<int>(day.entryLines.size()))
        return At(Error{ErrorCode::InvalidData, ZV_SJ("出走馬データが足りません (") +
                                                    std::to_string(race + 1) +
                                                    ZV_SJ("番目のレース)")},
                  std::string(kEntryFileName) + " has " + std::to_string(day.entryLines.size()) +
                      " lines; race " + std::to_string(race) + " needs lines " +
                      std::to_string(first + 1) + "-" + std::to_string(first + count));
    set.firstEntry = first;
    // Copied as ranges: every race asks for its runners.
    const auto from = static_cast<size_t>(first), n = static_cast<size_t>(count);
    set.entryLines.assign(day.entryLines.begin() + first, day.entryLines.begin() + first + count);
    // Horse lines are padded instead: with 30 horse lines, first 28 and count 16, two are copied
    // and 14 stay empty.
    set.horseLines.assign(n, std::string_view()); // empty where the horses file is short
    if (day.horseLines.size() > from)
        std::copy_n(day.horseLines.begin() + first, std::min(n, day.horseLines.size() - from),
                    set.horseLines.begin());
    return set;
}

std::optional<std::string_view> OddsFor(const RaceDay& day, int race) {
    // Also empty when the race has no odds line, so a day without odds never matches.
    if (race < 0 || race >= day.raceCount || race >= static_cast<int>(day.oddsLines.size()))
        return std::nullopt;
    const std::string_view odds = day.oddsLines[static_cast<size_t>(race)];
    const std::string_view header = day.headerLines[static_cast<size_t>(race)];
    // A short line has no full key and cannot belong to the race.
    if (odds.size() < HeaderRecord::raceKey.len || header.size() < HeaderRecord::raceKey.len ||
        Field(odds, HeaderRecord::raceKey) != Field(header, HeaderRecord::raceKey))
        return std::nullopt;
    return odds;
}

// Each table lists ranges of the input line in output order; concatenating them gives the older
// layout's line, and a start of 0 inserts a single blank.
std::string ConvertNewLayoutLine(DataFileKind kind, std::string_view line) {
    struct Range {
        size_t start, len; // start 0 means: one blank
    };
    static constexpr Range kHeader[] = {{1, 73}, {75, 276}, {419, 8}, {74, 1}, {428, 419}};
    static constexpr Range kEntries[] = {{1, 255}, {257, 438}, {728, 15}, {844, 12}, {856, 21}};
    static constexpr Range kOdds[] = {{1, 73}, {75, 87}, {0, 1}, {162, 1341}};
    auto concat = [&](auto const& ranges) {
        std::string out;
        for (const Range& r : ranges) {
            if (r.start == 0)
                out += ' ';
            else
                out += Field(line, r.start, r.len);
        }
        return out;
    };
    switch (kind) {
    case DataFileKind::Header:
        return concat(kHeader);
    case DataFileKind::Entries:
        return concat(kEntries);
    case DataFileKind::Odds:
        return concat(kOdds);
    }
    return std::string(line);
}

} // namespace zv
