#include "cli/CliCommands.h"

#include "cli/RaceJson.h"
#include "cli/RaceText.h"
#include "dataset/Cp932.h"
#include "dataset/ProgramFolder.h"
#include "dataset/RaceDay.h"
#include "dataset/TextHelpers.h"
#include "eval/RaceView.h"
#include "export/Newsletter.h"
#include "sample/SampleDay.h"

#include <filesystem>
#include <fstream>
#include <optional>

namespace zv {
namespace {

constexpr const char* kUsage =
    "usage: zv-cli [--home DIR] COMMAND [ARGS]\n"
    "\n"
    "commands:\n"
    "  sample OUTDIR [--seed N]       write a synthetic race day (all four files, course "
    "statistics)\n"
    "  evaluate [--race N] [--json]   evaluate every race (or race N, 0-based) and print it\n"
    "  picks N                        print the picks detail text of race N (0-based)\n"
    "  newsletter OUTDIR              write the newsletter pages (a1.html …) of the day's first "
    "date\n"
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

// Loads the day in the program folder, reporting what the user must know on stderr.
std::optional<RaceDay> loadDay(const Context& c) {
    RaceDay day;
    auto report = LoadDataSet(day, c.home);
    if (!report) {
        c.err << "zv-cli: " << fromCp932(report.error().message) << "\n";
        return std::nullopt;
    }
    if (!report->loaded) {
        c.err << "zv-cli: no race day in " << c.home << " (" << kHeaderFileName << ", "
              << kEntryFileName << " and " << kHorseFileName << " are needed)\n";
        return std::nullopt;
    }
    if (report->droppedLines() > 0)
        c.err << "zv-cli: warning: " << report->droppedLines()
              << " line(s) beyond the capacities (39 races, 1000 entries, 1000 horses, 39 odds "
                 "lines) were not loaded\n";
    return day;
}

std::string raceName(const RaceDay& day, int race) {
    return "race " + std::to_string(race) + " (" +
           fromCp932(day.headers[static_cast<size_t>(race)].venueName +
                     day.headers[static_cast<size_t>(race)].raceNumberText) +
           "R)";
}

int runSample(const Context& c, const std::vector<std::string>& args) {
    std::optional<std::string> outDir;
    unsigned seed = 1;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--seed" && i + 1 < args.size()) {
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
    const RaceViewOptions options{c.home, {}, {}};
    int status = kExitOk;
    nlohmann::json races = nlohmann::json::array();
    for (int r = 0; r < day->raceCount; ++r) {
        if (onlyRace && r != *onlyRace)
            continue;
        auto view = BuildRaceView(*day, r, options);
        if (!view) {
            c.err << "zv-cli: " << raceName(*day, r)
                  << " cannot be shown: " << fromCp932(view.error().message) << "\n";
            status = kExitRaceSkipped;
            continue;
        }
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
              << " cannot be shown: " << fromCp932(view.error().message) << "\n";
        return kExitRaceSkipped;
    }
    std::string text;
    for (const std::string& line : view->picksDetail)
        text += line + "\n";
    c.out << fromCp932(text);
    return kExitOk;
}

int runNewsletter(const Context& c, const std::vector<std::string>& args) {
    if (args.size() != 1)
        return usageError(c.err, "newsletter needs OUTDIR");
    auto day = loadDay(c);
    if (!day)
        return kExitFailure;
    const auto files = BuildNewsletterFiles(*day, RaceViewOptions{c.home, {}, {}});
    if (!files) {
        c.err << "zv-cli: " << fromCp932(files.error().message) << "\n";
        return kExitRaceSkipped;
    }
    std::error_code ec;
    std::filesystem::create_directories(args[0], ec);
    for (const NewsletterFile& file : *files) {
        const std::filesystem::path path = std::filesystem::path(args[0]) / file.fileName;
        std::ofstream stream(path, std::ios::binary);
        stream.write(file.bytes.data(), static_cast<std::streamsize>(file.bytes.size()));
        if (!stream.flush()) {
            c.err << "zv-cli: cannot write " << path.string() << "\n";
            return kExitFailure;
        }
        c.out << path.string() << "\n";
    }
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
    if (command == "newsletter")
        return runNewsletter(c, args);
    if (command == "help") {
        out << kUsage;
        return kExitOk;
    }
    return usageError(err, "unknown command: " + command);
}

} // namespace zv
