#include "eval/CourseStatistics.h"

#include "dataset/CodeTables.h"
#include "dataset/Cp932.h"
#include "dataset/SystemText.h"
#include "dataset/TextHelpers.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace zv {
namespace {

constexpr int kLinesNeeded = 8;
constexpr int kFieldsPerLine = 18;
constexpr int kEnoughSamples = 29; // a group needs more samples than this to stand on its own

// The strict form of ToFloatOrZero: the same texts convert, the others fail.
Error conversionError(std::string message) {
    return Error{ErrorCode::InvalidNumber, std::move(message)};
}

std::string lenientOneDecimal(std::string_view text) {
    return OneDecimalOf(text);
}

// Two thirds of a pooled value, never shown below 1.0.
Result<std::string> scaledPooledValue(std::string_view text) {
    double v = 0;
    if (!TryToFloat(text, v))
        return conversionError(InvalidFloatMessage(text));
    const double scaled = v * 2 / 3;
    return scaled >= 1 ? FormatOneDecimal(scaled) : std::string("1.0");
}

Result<int> sampleCount(std::string_view text) {
    int count = 0;
    if (!TryToInt(text, count))
        return conversionError(InvalidIntegerMessage(text));
    return count;
}

using LineFields = std::array<std::string_view, kFieldsPerLine>;

// How many fields the line has between its commas (empty ones count); when it has the number a
// line needs, they are put in `fields` as views of the line. A string for every field of every
// line cost more than reading their numbers.
size_t splitFields(std::string_view line, LineFields& fields) {
    const size_t count = static_cast<size_t>(std::count(line.begin(), line.end(), ',')) + 1;
    if (count != fields.size())
        return count;
    size_t start = 0;
    for (std::string_view& field : fields) {
        const size_t end = line.find(',', start);
        field = line.substr(start, end == std::string_view::npos ? end : end - start);
        start = end + 1;
    }
    return count;
}

// A distance text is taken from the header as stored; one that could leave the folder names no
// statistics file.
bool isPlainFileName(std::string_view name) {
    for (char c : name)
        if (c == '/' || c == '\\' || c == '\0')
            return false;
    return true;
}

// Whether `path` is a file; `problem` is set when the folder above it could not be searched
// (a missing folder or file is no problem: it simply has no statistics).
bool fileExists(const std::string& path, std::optional<std::string>& problem,
                StatisticsFileCache* cache) {
    // What std::filesystem::is_regular_file answers, asked of stat() itself: every race asks
    // for its file, and the path object it would make and parse cost more than the call.
    auto check = [&] {
        StatisticsFileCache::FileCheck found;
        struct stat status;
        if (::stat(path.c_str(), &status) == 0) {
            found.isFile = S_ISREG(status.st_mode);
        } else if (const int error = errno; error != ENOENT) {
            found.problem = ZV_SJ("コース統計のフォルダ「") +
                            toCp932(std::filesystem::path(path).parent_path().string()) +
                            ZV_SJ("」を読み取れません(") + SystemReason(error) +
                            ZV_SJ(")。コース統計は0.0と表示します。");
        }
        return found;
    };
    StatisticsFileCache::FileCheck found;
    if (!cache)
        found = check();
    else if (const auto it = cache->fileChecks.find(path); it != cache->fileChecks.end())
        found = it->second;
    else
        found = cache->fileChecks.emplace(path, check()).first->second;
    if (found.problem && !problem)
        problem = found.problem;
    return found.isFile;
}

// The stored bytes of a statistics file that can matter: read in pieces up to the eighth line
// end or the first byte that restores to zero, so an oversized file is not read in full.
// Read with the system calls, not a stream: the files are small and a stream's setting up cost
// more than the reading.
Result<std::string> readUsedBytes(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        return Error{ErrorCode::IoError, ZV_SJ("ファイル「") + toCp932(path) +
                                             ZV_SJ("」を開けません(") + SystemReason(error) +
                                             ZV_SJ(")。")};
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    std::string bytes;
    char piece[4096];
    int lineEnds = 0;
    bool afterCr = false;
    for (;;) {
        const ssize_t read = ::read(fd, piece, sizeof piece);
        if (read < 0 && errno == EINTR)
            continue;
        if (read <= 0)
            break; // the end, or a read error: what was read stands, as a stream would leave it
        const auto got = static_cast<size_t>(read);
        for (size_t i = 0; i < got; ++i) {
            // Stored bytes: 0x00 is a zero byte, 0xD0 a CR and 0xA0 an LF once restored.
            const auto b = static_cast<unsigned char>(piece[i]);
            const bool cr = b == 0xD0, lf = b == 0xA0;
            if (b == 0x00 || ((cr || (lf && !afterCr)) && ++lineEnds == kLinesNeeded)) {
                bytes.append(piece, i + 1);
                return bytes;
            }
            afterCr = cr;
        }
        bytes.append(piece, got);
    }
    return bytes;
}

} // namespace

std::string SwapNibbles(std::string_view bytes) {
    std::string out(bytes);
    for (char& c : out) {
        const auto b = static_cast<unsigned char>(c);
        c = static_cast<char>(((b & 0x0F) << 4) | (b >> 4));
    }
    return out;
}

Result<CourseStatisticsLoad> ParseCourseStatistics(std::string_view storedBytes,
                                                   int frontRunnerCount,
                                                   std::string_view fileName) {
    CourseStatisticsLoad load;
    load.fileName = std::string(fileName);

    // The restored text ends at its first zero byte, as a C string would.
    std::string text = SwapNibbles(storedBytes);
    if (const size_t zero = text.find('\0'); zero != std::string::npos)
        text.resize(zero);
    const std::vector<std::string_view> lines = SplitLineViews(text);
    if (static_cast<int>(lines.size()) < kLinesNeeded)
        return load;

    const int firstLine = frontRunnerCount < 3 ? 0 : 4;
    const std::string file = "Data/" + std::string(fileName);
    for (int row = 0; row < 4; ++row) {
        const int lineNumber = firstLine + row + 1;
        LineFields f;
        const int fieldCount =
            static_cast<int>(splitFields(lines[static_cast<size_t>(lineNumber - 1)], f));
        if (fieldCount != kFieldsPerLine) {
            load.invalidLine =
                At(Error{ErrorCode::InvalidData,
                         std::string(fileName) + ZV_SJ("が不正です。処理を中止します。")},
                   file + " line " + std::to_string(lineNumber) + " has " +
                       std::to_string(fieldCount) + (fieldCount == 1 ? " field" : " fields") +
                       ", " + std::to_string(kFieldsPerLine) + " are needed");
            return load;
        }
        // Where a field that does not convert stands (fields counted from 1).
        auto place = [&](int index, const char* what) {
            return file + " line " + std::to_string(lineNumber) + ", field " +
                   std::to_string(index + 1) + ", " + what;
        };
        for (int group = 0; group < 4; ++group) {
            const int own = 3 * group;
            const int pooled = group < 3 ? 12 : 15;
            const auto count = sampleCount(f[own + 2]);
            if (!count)
                return At(count.error(), place(own + 2, "sample count"));
            if (*count > kEnoughSamples) {
                load.statistics.first[row][group] = lenientOneDecimal(f[own]);
                load.statistics.second[row][group] = lenientOneDecimal(f[own + 1]);
                continue;
            }
            const auto pooledCount = sampleCount(f[pooled + 2]);
            if (!pooledCount)
                return At(pooledCount.error(), place(pooled + 2, "pooled sample count"));
            if (*pooledCount > kEnoughSamples) {
                load.statistics.first[row][group] = lenientOneDecimal(f[pooled]);
                load.statistics.second[row][group] = lenientOneDecimal(f[pooled + 1]);
                continue;
            }
            auto first = scaledPooledValue(f[pooled]);
            if (!first)
                return At(first.error(), place(pooled, "pooled first value"));
            load.statistics.first[row][group] = std::move(*first);
            auto second = scaledPooledValue(f[pooled + 1]);
            if (!second)
                return At(second.error(), place(pooled + 1, "pooled second value"));
            load.statistics.second[row][group] = std::move(*second);
        }
    }
    load.loaded = true;
    return load;
}

Result<CourseStatisticsLoad> LoadCourseStatistics(const std::string& programFolder,
                                                  std::string_view venueName,
                                                  std::string_view surfaceText,
                                                  int frontRunnerCount, std::string_view courseText,
                                                  std::string_view distanceText,
                                                  StatisticsFileCache* cache) {
    std::string_view letters;
    if (surfaceText == ZV_SJ("芝"))
        letters = "S";
    else if (surfaceText == ZV_SJ("ダ"))
        letters = "D";
    else
        return CourseStatisticsLoad{};

    if (!isPlainFileName(distanceText))
        return CourseStatisticsLoad{};
    // The path is joined as std::filesystem::path's "/" joins it (a separator unless the folder
    // is empty or ends in one), in one string made in its size: each race asks for its file.
    const std::string& stem = VenueFileCode(venueName);
    constexpr std::string_view dataFolder = "Data/", extension = ".dat";
    std::string path;
    path.reserve(programFolder.size() + 1 + dataFolder.size() + stem.size() + 2 +
                 distanceText.size() + extension.size());
    path.append(programFolder);
    if (!path.empty() && path.back() != '/')
        path += '/';
    path.append(dataFolder);
    const size_t nameStart = path.size();
    path.append(stem).append(letters).append(distanceText).append(extension);

    std::optional<std::string> problem;
    if (letters == "S" && courseText == ZV_SJ("外")) {
        std::string outer = path;
        outer.insert(nameStart + stem.size() + letters.size(), 1, 'O'); // "SO"
        if (fileExists(outer, problem, cache))
            path = std::move(outer);
    }
    if (!fileExists(path, problem, cache)) {
        CourseStatisticsLoad none;
        none.unreadableFolder = problem;
        return none;
    }
    const std::string_view name = std::string_view(path).substr(nameStart);

    if (!cache) {
        auto bytes = readUsedBytes(path);
        if (!bytes)
            return bytes.error();
        return ParseCourseStatistics(*bytes, frontRunnerCount, name);
    }
    // The races of a course share its file and, by their front-runners, one of its two halves:
    // each half is parsed once per walk.
    const std::string& key = path;
    auto stored = cache->storedBytes.find(key);
    if (stored == cache->storedBytes.end()) {
        auto bytes = readUsedBytes(path);
        if (!bytes)
            return bytes.error();
        stored = cache->storedBytes.emplace(key, std::move(*bytes)).first;
        cache->parsed.erase(key);
    }
    auto& parsed = cache->parsed[key][frontRunnerCount < 3 ? 0 : 1];
    if (!parsed)
        parsed = ParseCourseStatistics(stored->second, frontRunnerCount, name);
    return *parsed;
}

} // namespace zv
