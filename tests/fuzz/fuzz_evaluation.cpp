// Evaluating the races of any day, however damaged, must never crash or read out of bounds: every
// race gives a complete race view or an Error with a message. The input is the four data set
// files split at "\x1e" record separators.
#include "FuzzRaceDay.h"
#include "dataset/RaceDay.h"
#include "view/RaceView.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zv::RaceDay day = zv::fuzz::raceDayFromInput(data, size);
    // No statistics files: the folder does not exist. A fixed date keeps runs repeatable.
    const zv::RaceViewOptions options{
        "/nonexistent-zv-home", {}, std::chrono::sys_days{std::chrono::days{14000}}};
    for (int r = 0; r < day.raceCount; ++r) {
        auto view = zv::BuildRaceView(day, r, options);
        if (!view) {
            if (view.error().message.empty())
                std::abort();
            continue;
        }
        const auto& ev = view->evaluation;
        if (view->rows.size() != ev.entries.size() || ev.entries.size() > 18 || ev.pattern < 0 ||
            ev.pattern > 4)
            std::abort();
        for (int h : ev.markedHorses)
            if (h < 0 || h > static_cast<int>(ev.entries.size()))
                std::abort();
        std::vector<int> order;
        for (const auto& row : view->rows)
            order.push_back(row.horseNumber);
        for (auto mode : {zv::SortMode::ZvIndex, zv::SortMode::Mark, zv::SortMode::Weight})
            if (zv::ApplySortMode(view->rows, order, mode, zv::SortDirection::Descending).size() !=
                order.size())
                std::abort();
    }
    return 0;
}
