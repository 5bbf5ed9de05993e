#pragma once
// A 36-race day of 18 runners each, built from the generated sample horses, so that every race
// has a full field: the day the benchmarks measure.

#include "dataset/RaceDay.h"
#include "dataset/Records.h"
#include "sample/SampleDay.h"

#include <map>
#include <string>

namespace zv::bench {

inline RaceDay FullDay(unsigned seed = 7) {
    std::map<std::string, std::string> files;
    for (auto& f : BuildSampleDay({seed}))
        files[f.path] = f.bytes;
    RaceDay sample;
    FillRaceDay(sample, files["vxd_den1.qz2"], files["vxd_den2.qz2"], files["vxd_uma.qz2"]);
    FillOddsLines(sample, files["vxd_ods.qz2"]);

    // The first race with predictions and its own odds, so that the batch writes its rows.
    size_t chosen = 0;
    for (size_t i = 0; i < sample.headers.size(); ++i) {
        if (sample.headers[i].noPredictionFlag != "1" && OddsFor(sample, static_cast<int>(i)) &&
            sample.headers[i].classText.size() > 0 && sample.headers[i].classText[0] >= '0' &&
            sample.headers[i].classText[0] <= '9') {
            chosen = i;
            break;
        }
    }
    std::string header(sample.headerLines.at(chosen));
    header.replace(HeaderRecord::runnerCount.pos - 1, 2, "18");
    // Odds for all 18 runners (the chosen race may have fewer).
    std::string oddsLine = RaceKey(header) + std::string(sample.oddsLines.at(chosen).substr(22));
    for (int k = 0; k < 18; ++k) {
        const FieldPos f = OddsRecord::winOdds(k);
        std::string value = std::to_string(1000 + (k * 37) % 900 + k);
        value = std::string(f.len > value.size() ? f.len - value.size() : 0, '0') + value;
        if (oddsLine.size() < f.pos - 1 + f.len)
            oddsLine.resize(f.pos - 1 + f.len, ' ');
        oddsLine.replace(f.pos - 1, f.len, value);
    }
    std::string headers, entries, horses, odds;
    for (int r = 0; r < 36; ++r) {
        headers += header + "\r\n";
        odds += oddsLine + "\r\n";
        for (int k = 0; k < 18; ++k) {
            // Each runner its own horse, so that every lookup is a different horse.
            const size_t i = static_cast<size_t>(r * 18 + k) % sample.entryLines.size();
            std::string entry(sample.entryLines[i]);
            entry.replace(EntryRecord::bracketNumber.pos - 1, 1, std::to_string(k / 2 % 8 + 1));
            entries += entry + "\r\n";
            horses += std::string(sample.horseLines[i]) + "\r\n";
        }
    }
    RaceDay day;
    FillRaceDay(day, headers, entries, horses);
    FillOddsLines(day, odds);
    return day;
}

} // namespace zv::bench
