#include "dataset/RaceDay.h"

#include "dataset/Cp932.h"
#include "dataset/Records.h"
#include "dataset/TextHelpers.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/mman.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace zv {
namespace {

namespace fs = std::filesystem;

// A data file's bytes, mapped rather than read into a buffer: the lines are copied out of the
// page cache once, and no second buffer of the file's size is allocated and touched. The
// mapping lives only while the day is being filled. Where a file cannot be mapped, it is read.
class FileBytes {
public:
    FileBytes() = default;
    FileBytes(const FileBytes&) = delete;
    FileBytes& operator=(const FileBytes&) = delete;
    FileBytes(FileBytes&& o) noexcept
        : map_(std::exchange(o.map_, nullptr)), size_(o.size_), read_(std::move(o.read_)) {}
    ~FileBytes() {
        if (map_)
            munmap(map_, size_);
    }
    std::string_view view() const {
        return map_ ? std::string_view(static_cast<const char*>(map_), size_) : read_;
    }

    static std::optional<FileBytes> open(const fs::path& path) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return std::nullopt;
        FileBytes f;
        struct stat st {};
        bool ok = fstat(fd, &st) == 0;
        if (ok && st.st_size > 0) {
            void* m = mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
            if (m != MAP_FAILED) {
                f.map_ = m;
                f.size_ = static_cast<size_t>(st.st_size);
            } else {
                ok = readAll(fd, f.read_);
            }
        }
        ::close(fd);
        if (!ok)
            return std::nullopt;
        return f;
    }

private:
    static bool readAll(int fd, std::string& out) {
        char chunk[65536];
        for (;;) {
            const ssize_t n = ::read(fd, chunk, sizeof chunk);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return false;
            if (n == 0)
                return true;
            out.append(chunk, static_cast<size_t>(n));
        }
    }

    void* map_ = nullptr;
    size_t size_ = 0;
    std::string read_;
};

Error unreadable(const fs::path& path, int error) {
    return Error{ErrorCode::IoError, ZV_SJ("ファイルを読み込めません: ") + path.string() + " (" +
                                         std::generic_category().message(error) + ")"};
}

Result<FileBytes> readFile(const fs::path& path) {
    errno = 0;
    auto f = FileBytes::open(path);
    if (!f)
        return unreadable(path, errno ? errno : EIO);
    return std::move(*f);
}

// Calls f(line) for every line of `bytes`, split at CR LF, lone CR or lone LF; a last line
// without an end counts.
template <typename F> void forEachLine(std::string_view bytes, F&& f) {
    size_t start = 0;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' || bytes[i] == '\n') {
            f(bytes.substr(start, i - start));
            if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
                ++i;
            start = i + 1;
        }
    }
    if (start < bytes.size())
        f(bytes.substr(start));
}

// Replaces `lines` by the lines of `bytes`, keeping at most `capacity`; returns how many were
// dropped. Lines beyond the capacity are only counted, never copied. Empty lines at the end are
// stray line ends, not records: a header file ending in one extra CR LF would otherwise hold a
// race without a single field. An empty line followed by a record still counts.
int storeLines(std::string_view bytes, std::vector<std::string>& lines, int capacity) {
    lines.clear();
    int dropped = 0;
    int pendingEmpty = 0;
    const auto keep = [&](std::string_view line) {
        if (static_cast<int>(lines.size()) < capacity)
            lines.emplace_back(line);
        else
            ++dropped;
    };
    forEachLine(bytes, [&](std::string_view line) {
        if (line.empty()) {
            ++pendingEmpty;
            return;
        }
        for (; pendingEmpty > 0; --pendingEmpty)
            keep({});
        keep(line);
    });
    return dropped;
}

bool isFile(const fs::path& p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

// Why `p` cannot serve as a data set file; empty when it is a regular file.
std::string notAFile(const fs::path& p) {
    std::error_code ec;
    const fs::file_status status = fs::status(p, ec);
    const std::string name = p.filename().string();
    if (status.type() == fs::file_type::not_found)
        return name + " is missing";
    if (ec)
        return name + " cannot be examined (" + ec.message() + ")";
    if (status.type() == fs::file_type::regular)
        return {};
    if (status.type() == fs::file_type::directory)
        return name + " is a folder, not a file";
    return name + " is not a regular file";
}

} // namespace

std::vector<std::string> SplitLines(std::string_view bytes) {
    std::vector<std::string> lines;
    forEachLine(bytes, [&](std::string_view line) { lines.emplace_back(line); });
    return lines;
}

LoadReport FillRaceDay(RaceDay& day, std::string_view headerBytes, std::string_view entryBytes,
                       std::string_view horseBytes) {
    LoadReport report;
    report.droppedHeaderLines = storeLines(headerBytes, day.headerLines, RaceDay::kMaxRaces);
    day.raceCount = static_cast<int>(day.headerLines.size());
    day.headers.clear();
    for (const std::string& line : day.headerLines)
        day.headers.push_back(DecodeHeader(line));
    report.droppedEntryLines = storeLines(entryBytes, day.entryLines, RaceDay::kMaxEntryLines);
    report.droppedHorseLines = storeLines(horseBytes, day.horseLines, RaceDay::kMaxHorseLines);
    report.loaded = true;
    return report;
}

int FillOddsLines(RaceDay& day, std::string_view oddsBytes) {
    return storeLines(oddsBytes, day.oddsLines, RaceDay::kMaxOddsLines);
}

Result<LoadReport> LoadDataSet(RaceDay& day, const std::string& folder) {
    const fs::path dir(folder);
    LoadReport report;
    for (const char* name : {kHeaderFileName, kEntryFileName, kHorseFileName})
        if (report.notLoadedReason.empty())
            report.notLoadedReason = notAFile(dir / name);
    if (report.notLoadedReason.empty()) {
        auto header = readFile(dir / kHeaderFileName);
        if (!header)
            return header.error();
        auto entries = readFile(dir / kEntryFileName);
        if (!entries)
            return entries.error();
        auto horses = readFile(dir / kHorseFileName);
        if (!horses)
            return horses.error();
        report = FillRaceDay(day, header->view(), entries->view(), horses->view());
    }
    if (isFile(dir / kOddsFileName)) {
        auto odds = readFile(dir / kOddsFileName);
        if (!odds)
            return odds.error();
        report.droppedOddsLines = FillOddsLines(day, odds->view());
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

std::string RaceKey(std::string_view line) {
    return std::string(Field(line, HeaderRecord::raceKey));
}

std::string LinePlace(std::string_view fileName, size_t lineIndex) {
    return std::string(fileName) + " line " + std::to_string(lineIndex + 1);
}

Result<RunnerLineSet> RunnerLines(const RaceDay& day, int race) {
    if (race < 0 || race >= day.raceCount)
        return Error{ErrorCode::RaceUnavailable,
                     ZV_SJ("レース番号が範囲外です: ") + std::to_string(race)};
    RunnerLineSet set;
    int first = 0;
    int count = 0;
    for (int r = 0; r <= race; ++r) {
        const std::string_view text = Field(day.headerLines[r], HeaderRecord::runnerCount);
        const std::string place = LinePlace(kHeaderFileName, static_cast<size_t>(r)) + ", race " +
                                  std::to_string(r) + ", " +
                                  FieldPlace("runnerCount", HeaderRecord::runnerCount);
        // A bad count of an earlier race hides where this race's runners begin.
        const std::string consequence =
            r < race ? "; the runners of the races after it cannot be found" : "";
        if (!TryToInt(text, count))
            return At(Error{ErrorCode::InvalidNumber, InvalidIntegerMessage(text)},
                      place + consequence);
        if (count < 0 || count > 18)
            return At(Error{ErrorCode::InvalidData,
                            ZV_SJ("出走頭数が正しくありません: ") + std::string(text)},
                      place + consequence);
        if (r < race)
            first += count;
    }
    if (first + count > static_cast<int>(day.entryLines.size()))
        return At(Error{ErrorCode::InvalidData, ZV_SJ("出走馬データが足りません (") +
                                                    std::to_string(race + 1) +
                                                    ZV_SJ("番目のレース)")},
                  std::string(kEntryFileName) + " has " + std::to_string(day.entryLines.size()) +
                      " lines; race " + std::to_string(race) + " needs lines " +
                      std::to_string(first + 1) + "-" + std::to_string(first + count));
    set.firstEntry = first;
    for (int k = 0; k < count; ++k) {
        const size_t i = static_cast<size_t>(first + k);
        set.entryLines.emplace_back(day.entryLines[i]);
        set.horseLines.emplace_back(i < day.horseLines.size() ? std::string_view(day.horseLines[i])
                                                              : std::string_view());
    }
    return set;
}

std::optional<std::string_view> OddsFor(const RaceDay& day, int race) {
    if (race < 0 || race >= day.raceCount || race >= static_cast<int>(day.oddsLines.size()))
        return std::nullopt;
    const std::string& odds = day.oddsLines[static_cast<size_t>(race)];
    const std::string& header = day.headerLines[static_cast<size_t>(race)];
    // A short line has no full key and cannot belong to the race.
    if (odds.size() < HeaderRecord::raceKey.len || header.size() < HeaderRecord::raceKey.len ||
        RaceKey(odds) != RaceKey(header))
        return std::nullopt;
    return std::string_view(odds);
}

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
