// The data service's offer list at the size a hostile or broken service may send: a settei.txt
// of about 4 MB (the most the program reads) holding 150,000 file names of one day in one
// section, or 230,000 sections of one line. Parsing, the offers, the list and the choice of the
// newest day must stay linear: each case well under a second.
#include "download/DownloadList.h"
#include "download/ServiceConfig.h"
#include "download/SignIn.h"

#include <benchmark/benchmark.h>
#include <string>

namespace {

std::string sameDayNames(int names) {
    std::string text = "[SITE_DATA_MEMBER]\r\nURLB=data.example.jp\r\n[HB]\r\nPATHB=/d/,/d/\r\n"
                       "PRICE=100,100\r\n";
    for (int i = 0; i < names; ++i)
        text += "FILE=hb991231" + std::to_string(i) + ".lzh\r\n";
    return text;
}

std::string oneLineSections(int sections) {
    std::string text;
    for (int i = 0; i < sections; ++i)
        text += "[S" + std::to_string(i) + "]\r\nx=1\r\n";
    return text;
}

void ParseSameDayNames(benchmark::State& state) {
    const std::string text = sameDayNames(150000);
    for (auto _ : state) {
        const zv::ServiceConfig config = zv::ServiceConfig::Parse(text);
        benchmark::DoNotOptimize(config.Lines("HB").size());
    }
    state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(ParseSameDayNames)->Unit(benchmark::kMillisecond);

void ParseOneLineSections(benchmark::State& state) {
    const std::string text = oneLineSections(230000);
    for (auto _ : state) {
        const zv::ServiceConfig config = zv::ServiceConfig::Parse(text);
        benchmark::DoNotOptimize(config.HasSection("S229999"));
    }
    state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(ParseOneLineSections)->Unit(benchmark::kMillisecond);

// The list and the newest day's choice over 150,000 offers of the same day.
void NewestOfSameDayNames(benchmark::State& state) {
    std::vector<zv::Offer> offers;
    for (int i = 0; i < 150000; ++i)
        offers.push_back(
            {"hb991231" + std::to_string(i) + ".lzh", "kind", "105", "https://data.example.jp/d/"});
    for (auto _ : state) {
        const zv::DownloadList list = zv::FillList(offers, {});
        const zv::NewestDay newest = zv::ChooseNewestDay(offers, list.rows);
        benchmark::DoNotOptimize(newest.rows.size());
    }
}
BENCHMARK(NewestOfSameDayNames)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
