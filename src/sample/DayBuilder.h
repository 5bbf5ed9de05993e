#pragma once
// The generator's model of a race day, shared by the one-day sample and the season built from
// several days. Internal to the sample library.

#include "sample/SampleDay.h"

#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace zv::sampling {

// Days since 1970-01-01 of a civil date.
int DaysFromCivil(int y, int m, int d);

// Writes generated files below outDir (created when missing), each through a temporary file.
bool WriteSampleFiles(const std::string& outDir, const std::vector<SampleFile>& files,
                      std::string& error);

// Uniform draws built only on the engine's raw output: the std distributions are free to differ
// between standard libraries, which would make a seed mean different days on different systems.
class Random {
public:
    explicit Random(unsigned seed) : engine_(seed) {}

    // Uniform in [0, n) for n > 0.
    unsigned below(size_t n) {
        const auto raw = static_cast<std::uint64_t>(engine_()) & 0xFFFFFFFFu;
        return static_cast<unsigned>((raw * static_cast<std::uint64_t>(n)) >> 32);
    }
    int between(int lo, int hi) {
        return lo + static_cast<int>(below(static_cast<size_t>(hi - lo + 1)));
    }
    bool chance(unsigned percent) { return below(100) < percent; }
    template <typename T> const T& pick(const std::vector<T>& items) {
        return items[below(items.size())];
    }
    template <typename T> void shuffle(std::vector<T>& items) {
        for (size_t i = items.size(); i > 1; --i)
            std::swap(items[i - 1], items[below(i)]);
    }

private:
    std::mt19937 engine_;
};

struct Person {
    const char* name;
    const char* mark; // apprentice allowance mark shown before the name, or ""
};

struct Trainer {
    const char* name;
    const char* centre; // "50" 栗東, "51" 美浦南, "52" 美浦北
};

enum class ClassLevel { Newcomer, Maiden, C500, C1000, C1600, Open };

struct Run {
    bool exists = false;
    std::string venueCode;
    int meetingNumber = 1;
    int meetingDay = 1;
    int raceNumber = 1;
    int date = 0;
    bool jump = false;
    std::string shortName; // CP932
    char grade = ' ';
    std::string weightRule = "03";
    ClassLevel level = ClassLevel::Maiden;
    bool local = false;
    char surface = '1';
    char direction = '0';
    char course = ' ';
    char courseLetter = ' ';
    int distance = 1600;
    int runners = 16;
    int pace = 1;
    int going = 0;
    int horseNumber = 1;
    int weightTenths = 560;
    int bodyWeight = 480;
    std::string jockey; // CP932
    int popularity = 1;
    int finish = 1;
    int timeTenths = 960; // 0: no time
    int margin = 0;       // -1 blank, 998 marker
    int earlyTenths = 0;  // 0: blank
    int lateTenths = 0;
    std::string corners[4];
    int straight = 1; // -1 blank
    std::string otherHorse;
};

struct Horse {
    std::string code;
    std::string name; // CP932
    int ability = 500;
    int style = 1; // preferred band: 0 front, 1 forward, 2 middle, 3 rear
    char sex = '0';
    int age = 3;
    int weightTenths = 560;
    Person jockey{"", ""};
    int rating = 550;
    int bracket = 1;
    Trainer trainer{"", ""};
    std::string sire, dam, damSire, damDam, owner, breeder; // CP932
    std::string coat, region, entryMark;
    std::vector<Run> runs; // most recent first
    std::string oddsText;  // the 5-byte odds field
};

struct Race {
    int venue = 0; // index into Venues()
    int meetingNumber = 1;
    int meetingDay = 1;
    int raceNumber = 1;
    int date = 0;
    bool jump = false;
    char surface = '1';
    char direction = '0';
    char course = ' ';
    char courseLetter = ' ';
    int distance = 1600;
    std::string name; // CP932
    int edition = 0;
    char grade = ' ';
    std::string weightRule = "03";
    std::string condition = "  ";
    std::string designation = "  ";
    char ageClass = '3';
    ClassLevel level = ClassLevel::C500;
    bool noPrediction = false;
    bool jpn = false;
    bool oddsKeyMismatch = false;
    int startMinutes = 600;
    std::vector<Horse> horses;
};

class DayBuilder {
public:
    explicit DayBuilder(unsigned seed) : random_(seed) {}
    std::vector<SampleFile> Build(bool nextDay = false);

    // A day of a season: the card of `day` (days since 1970-01-01), races of `minimumRunners`
    // or more, and no two runners of a race with the same rating.
    void PlanSeasonDay(int day, int minimumRunners);
    std::vector<Race>& races() { return races_; }
    // The data set files and course statistics files of the races planned.
    std::vector<SampleFile> DayFiles();
    // The past-run record of runner `number` (0-based) of `race`, finishing `finish` (0: drawn).
    Run RunOf(const Race& race, size_t number, int finish);
    Random& random() { return random_; }

private:
    void PlanCard();
    void PlanRace(Race& race, int venueOrder, int raceCount, int number);
    void ChooseCourse(Race& race, bool jump, char surface);
    void FillHorses(Race& race);
    std::string NewHorseName(bool unique);
    std::string NewHorseCode();
    void MakeRuns(const Race& race, Horse& horse, int count);
    void MakeOutcome(const Horse& horse, Run& run, int forcedFinish);
    void CornerCodes(const Horse& horse, Run& run, int finishPosition);
    void EnsureVariety();
    void SetOdds(Race& race, int raceIndex);
    void ShareHorses(const std::vector<Race>& previousDay);

    std::string HeaderLine(const Race& race) const;
    std::string RaceKey(const Race& race, int date) const;
    std::string EntryLine(const Race& race, const Horse& horse, int number) const;
    std::string HorseLine(Horse& horse);
    std::string RunBlock(const Run& run) const;
    std::string OddsLine(const Race& race) const;
    std::string CourseStatisticsFile();

    Random random_;
    int fixedDay_ = 0; // when set, the card is for this day instead of a drawn one
    int minimumRunners_ = 0;
    bool distinctRatings_ = false;
    int day_ = 0;
    int month_ = 1;
    std::vector<Race> races_;
    std::set<std::string> usedNames_;
    std::set<std::string> usedCodes_;
};

} // namespace zv::sampling
