// A race day together with the course statistics file its first race reads: the header decides
// the file's name and the runners the variant, so the two are fuzzed as one. The input is the four
// data set files and the statistics file's stored bytes, split at "\x1e" separators.
//
// Properties: every race is shown under its own header (its view is for that race, with as many
// rows as its own runner count, horse numbers 1..n in order) or fails with a message that says
// where; statistics cells are "#0.0" texts; reading the files once for the walk (the cache) gives
// exactly what reading them for every race gives.
#include "FuzzRaceDay.h"
#include "dataset/CodeTables.h"
#include "dataset/Cp932.h"
#include "dataset/Records.h"
#include "eval/CourseStatistics.h"
#include "view/RaceView.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

void check(bool condition) {
    if (!condition)
        std::abort();
}

bool isOneDecimal(const std::string& text) {
    size_t i = !text.empty() && text[0] == '-' ? 1 : 0;
    const size_t digits = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9')
        ++i;
    return i > digits && i + 2 == text.size() && text[i] == '.' && text[i + 1] >= '0' &&
           text[i + 1] <= '9';
}

const fs::path& home() {
    static const fs::path dir = [] {
        fs::path d =
            fs::temp_directory_path() / ("zv-fuzz-race-statistics-" + std::to_string(getpid()));
        fs::create_directories(d / "Data");
        return d;
    }();
    return dir;
}

// The statistics file race 0 looks for, named the way the header names it.
void writeStatisticsFile(const zv::RaceHeader& header, std::string_view bytes) {
    for (const auto& old : fs::directory_iterator(home() / "Data"))
        fs::remove(old.path());
    std::string letters;
    if (header.trackText == zv::toCp932("芝"))
        letters = header.courseText == zv::toCp932("外") ? "SO" : "S";
    else if (header.trackText == zv::toCp932("ダ"))
        letters = "D";
    const std::string name =
        zv::VenueFileCode(header.venueName) + letters + header.distanceText + ".dat";
    if (letters.empty() || name.find_first_of(std::string("/\\\0", 3)) != std::string::npos)
        return;
    std::ofstream(home() / "Data" / name, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The runner count race r is shown with, read as the layout gives it.
int runnerCount(const zv::RaceDay& day, int r) {
    return std::atoi(std::string(zv::Field(day.headerLines[static_cast<size_t>(r)],
                                           zv::HeaderRecord::runnerCount))
                         .c_str());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto parts = zv::fuzz::splitInput<5>(data, size);
    zv::RaceDay day;
    zv::FillRaceDay(day, parts[0], parts[1], parts[2]);
    zv::FillOddsLines(day, parts[3]);
    if (day.raceCount == 0)
        return 0;
    writeStatisticsFile(day.headers[0], parts[4]);

    zv::StatisticsFileCache cache;
    zv::RaceViewOptions fresh{home().string(), {}, std::chrono::sys_days{std::chrono::days{14000}}};
    zv::RaceViewOptions cached = fresh;
    cached.statisticsFiles = &cache;
    for (int r = 0; r < day.raceCount; ++r) {
        const auto view = zv::BuildRaceView(day, r, fresh);
        const auto again = zv::BuildRaceView(day, r, cached);
        check(view.has_value() == again.has_value());
        if (!view) {
            // A message with the place it comes from: "… (vxd_den1.qz2 line 3, …)".
            const std::string& message = view.error().message;
            check(!message.empty() && message == again.error().message);
            check(message.back() == ')' || view.error().code == zv::ErrorCode::IoError);
            continue;
        }
        check(view->raceIndex == r);
        check(static_cast<int>(view->rows.size()) == runnerCount(day, r));
        check(view->evaluation.entries.size() == view->rows.size());
        for (size_t k = 0; k < view->rows.size(); ++k) {
            check(view->rows[k].horseNumber == static_cast<int>(k) + 1);
            check(view->rows[k].cells[1] ==
                  "<BR><P ALIGN=\"center\">" + std::to_string(k + 1) + "</P>");
        }
        const auto& statistics = view->evaluation.courseStatistics;
        check(statistics.first == again->evaluation.courseStatistics.first);
        check(statistics.second == again->evaluation.courseStatistics.second);
        check(view->notices == again->notices);
        for (const auto* table : {&statistics.first, &statistics.second})
            for (const auto& row : *table)
                for (const auto& cell : row)
                    check(isOneDecimal(cell));
    }
    return 0;
}
