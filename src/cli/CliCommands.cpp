#include "cli/CliCommands.h"

#include "cli/RaceJson.h"
#include "cli/RaceText.h"
#include "cli/TerminalText.h"
#include "dataset/Cp932.h"
#include "dataset/ProgramFolder.h"
#include "dataset/RaceDay.h"
#include "dataset/TextHelpers.h"
#include "eval/RaceView.h"
#include "sample/SampleDay.h"

#include <filesystem>
#include <optional>
#include <set>

namespace zv {
namespace {

constexpr const char* kUsage =
    "usage: zv-cli [--home DIR] COMMAND [ARGS]\n"
    "\n"
    "commands:\n"
    "  sample OUTDIR [--seed N] [--force]\n"
    "                                 write a synthetic race day (all four files, course "
    "statistics);\n"
    "                                 --force replaces a race day already in OUTDIR\n"
    "  evaluate [--race N] [--json]   evaluate every race (or race N, 0-based) and print it\n"
    "  picks N                        print the picks detail text of race N (0-based)\n"
    "\n"
    "The program folder is DIR, else $ZV_HOME, else the folder of zv-cli.\n";

struct Context {
    std::string home;
    std::ostream& out;
    std::ostream& err;
};

int usageError(std::ostream& err, const std::string& message) {
    err << "zv-cli: " << message << "\n\n" << kUsage;
    return kExitUsage;
}

std::optional<int> parseIndex(const std::string& text) {
    int v = 0;
    if (!TryToInt(text, v) || v < 0 || text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    return v;
}

// A core message (CP932) as the terminal may show it.
std::string printable(const std::string& cp932) {
    return TerminalSafe(fromCp932(cp932));
}

// Loads the day in the program folder, reporting what the user must know on stderr.
std::optional<RaceDay> loadDay(const Context& c) {
    RaceDay day;
    auto report = LoadDataSet(day, c.home);
    if (!report) {
        c.err << "zv-cli: " << printable(report.error().message) << "\n";
        return std::nullopt;
    }
    if (!report->loaded) {
        c.err << "zv-cli: no race day in " << c.home << ": " << report->notLoadedReason << " ("
              << kHeaderFileName << ", " << kEntryFileName << " and " << kHorseFileName
              << " are needed)\n";
        return std::nullopt;
    }
    const struct {
        const char* file;
        int dropped;
        int capacity;
    } files[] = {{kHeaderFileName, report->droppedHeaderLines, RaceDay::kMaxRaces},
                 {kEntryFileName, report->droppedEntryLines, RaceDay::kMaxEntryLines},
                 {kHorseFileName, report->droppedHorseLines, RaceDay::kMaxHorseLines},
                 {kOddsFileName, report->droppedOddsLines, RaceDay::kMaxOddsLines}};
    for (const auto& f : files) {
        if (f.dropped == 0)
            continue;
        c.err << "zv-cli: warning: " << f.file << ": " << f.dropped << " line(s) from line "
              << f.capacity + 1 << " on were not loaded (at most " << f.capacity << ")";
        if (f.file == kHeaderFileName)
            c.err << "; " << f.dropped << " whole race(s) are left out";
        else if (f.file == kEntryFileName)
            c.err << "; races whose runners stand there cannot be shown";
        c.err << "\n";
    }
    return day;
}

std::string raceName(const RaceDay& day, int race) {
    return "race " + std::to_string(race) + " (" +
           printable(day.headers[static_cast<size_t>(race)].venueName +
                     day.headers[static_cast<size_t>(race)].raceNumberText) +
           "R)";
}

// What the window shows in a message box while the race stays on screen (a malformed statistics
// line, an unreadable statistics folder) goes to stderr, each text once per run.
void printNotices(const Context& c, const RaceDay& day, const RaceView& view,
                  std::set<std::string>& shown) {
    for (const std::string& notice : view.notices)
        if (shown.insert(notice).second)
            c.err << "zv-cli: " << raceName(day, view.raceIndex) << ": " << printable(notice)
                  << "\n";
}

// The first file of a race day found in `folder` (a data set file or a statistics file), or "".
std::string raceDayIn(const std::string& folder) {
    namespace fs = std::filesystem;
    std::error_code ec;
    for (const char* name : {kHeaderFileName, kEntryFileName, kHorseFileName, kOddsFileName})
        if (fs::exists(fs::path(folder) / name, ec))
            return name;
    for (fs::directory_iterator it(fs::path(folder) / "Data", ec), end; !ec && it != end;
         it.increment(ec))
        if (it->path().extension() == ".dat")
            return "Data/" + it->path().filename().string();
    return {};
}

// A new day's statistics replace the old ones whole: a file the new day does not write would
// otherwise pass for one of its courses. Only the statistics files go, nothing else in Data/
// (on a case-insensitive file system it is also DATA/, the history database's folder).
bool removeStatisticsFiles(const std::string& folder, std::string& error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    std::vector<fs::path> files;
    for (fs::directory_iterator it(fs::path(folder) / "Data", ec), end; !ec && it != end;
         it.increment(ec))
        if (it->path().extension() == ".dat")
            files.push_back(it->path());
    for (const fs::path& file : files) {
        if (!fs::remove(file, ec) || ec) {
            error = "cannot remove " + file.string() + ": " + ec.message();
            return false;
        }
    }
    return true;
}

int runSample(const Context& c, const std::vector<std::string>& args) {
    std::optional<std::string> outDir;
    unsigned seed = 1;
    bool force = false;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--force") {
            force = true;
        } else if (args[i] == "--seed" && i + 1 < args.size()) {
            auto v = parseIndex(args[++i]);
            if (!v)
                return usageError(c.err, "--seed needs a whole number");
            seed = static_cast<unsigned>(*v);
        } else if (!outDir && args[i].rfind("--", 0) != 0) {
            outDir = args[i];
        } else {
            return usageError(c.err, "unexpected argument: " + args[i]);
        }
    }
    if (!outDir)
        return usageError(c.err, "sample needs OUTDIR");
    if (const std::string found = raceDayIn(*outDir); !found.empty()) {
        if (!force) {
            c.err << "zv-cli: " << *outDir << " already holds a race day (" << found
                  << "); give --force to replace it\n";
            return kExitFailure;
        }
        if (std::string error; !removeStatisticsFiles(*outDir, error)) {
            c.err << "zv-cli: " << error << "\n";
            return kExitFailure;
        }
    }
    std::string error;
    if (!WriteSampleDay(*outDir, seed, error)) {
        c.err << "zv-cli: " << error << "\n";
        return kExitFailure;
    }
    c.out << "wrote a sample race day (seed " << seed << ") to " << *outDir << "\n";
    return kExitOk;
}

int runEvaluate(const Context& c, const std::vector<std::string>& args) {
    std::optional<int> onlyRace;
    bool asJson = false;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--json") {
            asJson = true;
        } else if (args[i] == "--race" && i + 1 < args.size()) {
            onlyRace = parseIndex(args[++i]);
            if (!onlyRace)
                return usageError(c.err, "--race needs a race index (0-based)");
        } else {
            return usageError(c.err, "unexpected argument: " + args[i]);
        }
    }
    auto day = loadDay(c);
    if (!day)
        return kExitFailure;
    if (onlyRace && *onlyRace >= day->raceCount) {
        c.err << "zv-cli: race " << *onlyRace << " does not exist; the day has " << day->raceCount
              << " race(s), 0 to " << day->raceCount - 1 << "\n";
        return kExitFailure;
    }
    // A statistics file serves every race of its course: read once for the run.
    StatisticsFileCache statisticsFiles;
    const RaceViewOptions options{c.home, {}, {}, &statisticsFiles};
    int status = kExitOk;
    std::set<std::string> shownNotices;
    nlohmann::json races = nlohmann::json::array();
    for (int r = 0; r < day->raceCount; ++r) {
        if (onlyRace && r != *onlyRace)
            continue;
        auto view = BuildRaceView(*day, r, options);
        if (!view) {
            c.err << "zv-cli: " << raceName(*day, r)
                  << " cannot be shown: " << printable(view.error().message) << "\n";
            status = kExitRaceSkipped;
            continue;
        }
        printNotices(c, *day, *view, shownNotices);
        if (asJson)
            races.push_back(RaceJson(*day, *view));
        else
            PrintRaceText(c.out, *day, *view);
    }
    if (asJson)
        c.out << nlohmann::json{{"races", races}}.dump(1) << "\n";
    return status;
}

int runPicks(const Context& c, const std::vector<std::string>& args) {
    if (args.size() != 1)
        return usageError(c.err, "picks needs one race index (0-based)");
    auto race = parseIndex(args[0]);
    if (!race)
        return usageError(c.err, "picks needs one race index (0-based)");
    auto day = loadDay(c);
    if (!day)
        return kExitFailure;
    if (*race >= day->raceCount) {
        c.err << "zv-cli: race " << *race << " does not exist; the day has " << day->raceCount
              << " race(s)\n";
        return kExitFailure;
    }
    auto view = BuildRaceView(*day, *race, RaceViewOptions{c.home, {}, {}});
    if (!view) {
        c.err << "zv-cli: " << raceName(*day, *race)
              << " cannot be shown: " << printable(view.error().message) << "\n";
        return kExitRaceSkipped;
    }
    std::set<std::string> shownNotices;
    printNotices(c, *day, *view, shownNotices);
    std::string text;
    for (const std::string& line : view->picksDetail)
        text += line + "\n";
    c.out << fromCp932(text);
    return kExitOk;
}

} // namespace

int RunCli(const std::vector<std::string>& argsIn, std::ostream& out, std::ostream& err) {
    std::vector<std::string> args;
    std::optional<std::string> home;
    // --home may stand before or after the command.
    for (size_t i = 0; i < argsIn.size(); ++i) {
        if (argsIn[i] == "--home") {
            if (i + 1 >= argsIn.size())
                return usageError(err, "--home needs a folder");
            home = argsIn[++i];
            // An empty name is a mistake (an unset shell variable), not a request for the default.
            if (home->empty())
                return usageError(err, "--home needs a folder; an empty name is not one");
        } else if (argsIn[i] == "--help" || argsIn[i] == "-h") {
            out << kUsage;
            return kExitOk;
        } else {
            args.push_back(argsIn[i]);
        }
    }
    if (!args.empty() && args.front().rfind("--", 0) == 0)
        return usageError(err, "unknown option: " + args.front());
    if (args.empty())
        return usageError(err, "no command given");
    const std::string command = args.front();
    args.erase(args.begin());
    const Context c{ResolveProgramFolder(home), out, err};
    if (command == "sample")
        return runSample(c, args);
    if (command == "evaluate")
        return runEvaluate(c, args);
    if (command == "picks")
        return runPicks(c, args);
    if (command == "help") {
        out << kUsage;
        return kExitOk;
    }
    return usageError(err, "unknown command: " + command);
}

} // namespace zv
