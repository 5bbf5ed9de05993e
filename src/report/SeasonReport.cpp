/*
 * Finds the race days of a season folder and feeds them one at a time into a HitRateCollector.
 * ListSeasonDays picks data set folders and archives, skipping odds archives that belong to
 * another archive. ReportSeason loads or extracts each day, turns every failure into a notice, and
 * finishes with a history lookup, such as the one MakeHistoryRowLookup builds over an open history
 * store. Each day is loaded, added and released before the next one is read.
 */
#include "report/SeasonReport.h"

#include "archive/ImportArchive.h"
#include "dataset/Cp932.h"
#include "dataset/TextHelpers.h"
#include "history/HistoryStore.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace zv {
namespace {

namespace fs = std::filesystem;

// A folder counts as a day when the header file is a regular file inside it; a filesystem error
// counts as no.
bool HoldsDataSet(const fs::path& folder) {
    std::error_code ec;
    return fs::is_regular_file(folder / kHeaderFileName, ec);
}

// The extension is lowered byte by byte, so "DAY.LZH" and "day.Lzh" both count as archives.
bool IsArchiveName(const fs::path& path) {
    std::string extension = path.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".lzh";
}

// A folder of our own below the system's temporary folder, removed when this goes.
class TemporaryFolder {
public:
    // mkdtemp replaces the six X and creates the folder. When it fails, path_ stays empty, and
    // ReportSeason tests for that.
    TemporaryFolder() {
        std::string pattern = (fs::temp_directory_path() / "zv-report-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            path_ = pattern;
    }
    // Removes the folder together with everything extracted into it; errors are dropped, since a
    // destructor has no way to report them.
    ~TemporaryFolder() {
        std::error_code ec;
        if (!path_.empty())
            fs::remove_all(path_, ec);
    }
    // Not copyable, so exactly one object removes the folder.
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

} // namespace

std::vector<SeasonDay> ListSeasonDays(const std::string& folder) {
    std::vector<SeasonDay> days;
    std::error_code ec;
    // The folder itself comes first, before any of its subfolders or archives.
    if (HoldsDataSet(folder))
        days.push_back({folder, false});
    std::vector<fs::path> entries;
    // A failed listing or a failed step ends the listing, and the entries found so far are kept.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        entries.push_back(it->path());
    // Sorting the paths gives the name order the days are read in.
    std::sort(entries.begin(), entries.end());
    std::vector<std::string> companions;
    // Companions are gathered in a pass of their own, so an odds archive is skipped even when its
    // name sorts before its day's archive.
    for (const fs::path& entry : entries)
        if (IsArchiveName(entry) && fs::is_regular_file(entry, ec))
            if (auto companion = CompanionArchive(entry.string()))
                companions.push_back(fs::path(*companion).lexically_normal().string());
    for (const fs::path& entry : entries) {
        if (fs::is_directory(entry, ec) && HoldsDataSet(entry)) {
            days.push_back({entry.string(), false});
        } else if (IsArchiveName(entry) && fs::is_regular_file(entry, ec)) {
            const std::string name = entry.lexically_normal().string();
            // An odds archive comes along with its day's archive; it is not a day of its own.
            if (std::find(companions.begin(), companions.end(), name) == companions.end())
                days.push_back({entry.string(), true});
        }
    }
    return days;
}

std::string NoSeasonDaysMessage(const std::string& folder) {
    return folder + " に開催日がありません (" + kHeaderFileName +
           " のあるフォルダか .lzh アーカイブを集めたフォルダを指定してください)";
}

HitRateReport ReportSeason(const std::vector<SeasonDay>& days, ReportPeriod period,
                           const HistoryRowLookup& history, const SeasonCallbacks& callbacks) {
    HitRateCollector collector(period);
    const int total = static_cast<int>(days.size());
    for (int i = 0; i < total; ++i) {
        // Asked before each day, so a stop keeps the days already added and Finish still runs.
        if (callbacks.shouldStop && callbacks.shouldStop())
            break;
        const SeasonDay& source = days[static_cast<size_t>(i)];
        if (source.archive) {
            // The folder lives for this day only and is removed at the end of this branch, after
            // AddDay has read the extracted files.
            TemporaryFolder folder;
            if (folder.path().empty()) {
                collector.AddNotice(source.path + ": 展開用の一時フォルダを作成できません");
            } else {
                std::string message;
                ImportCallbacks quiet;
                // The import's messages are kept rather than shown, the last one winning; it is
                // turned from CP932 into the notice.
                quiet.showMessage = [&](const std::string& text) { message = text; };
                ImportResult imported = ImportArchive(source.path, folder.path(), quiet);
                if (imported.outcome == ImportOutcome::Loaded)
                    collector.AddDay(imported.day, RaceViewOptions{folder.path(), {}, {}});
                else
                    collector.AddNotice(
                        source.path + ": " +
                        (message.empty() ? "開催日のデータがありません" : fromCp932(message)));
            }
        } else {
            RaceDay day;
            auto loaded = LoadDataSet(day, source.path);
            if (!loaded)
                collector.AddNotice(source.path + ": " + fromCp932(loaded.error().message));
            else if (!loaded->loaded)
                collector.AddNotice(source.path + ": " + loaded->notLoadedReason);
            else
                collector.AddDay(day, RaceViewOptions{source.path, {}, {}});
        }
        // Progress counts every day tried, whether it was read or not.
        if (callbacks.progress)
            callbacks.progress(i + 1, total);
    }
    // Joins even after a stop, so a stopped report covers exactly the days read.
    return collector.Finish(history);
}

HistoryRowLookup MakeHistoryRowLookup(HistoryStore& store, std::string* firstFailure) {
    // The lambda holds the store by reference, so the store must outlive every copy of the lookup.
    return [&store, firstFailure](int horseCode, int ymd) -> std::optional<HistoryRow> {
        auto rows = store.QueryHistoryOn(horseCode, ymd);
        // Only the first failure is written; later failures leave the text as it is.
        if (!rows && firstFailure && firstFailure->empty())
            *firstFailure = rows.error().message;
        if (!rows || rows->empty())
            return std::nullopt;
        // When the horse has several rows on the day, the first one counts.
        return rows->front();
    };
}

} // namespace zv
