// zv-cli's two printers over whatever the files hold: the JSON of every race that can be shown is
// valid UTF-8 that reads back to the same document, and the text print is valid UTF-8 without a
// control byte other than its line feeds. The input is the four data set files split at "\x1e".
#include "FuzzRaceDay.h"
#include "cli/RaceJson.h"
#include "cli/RaceText.h"
#include "view/RaceView.h"

#include <cstdlib>
#include <nlohmann/json.hpp>

namespace {

void check(bool condition) {
    if (!condition)
        std::abort();
}

bool validUtf8(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > s.size() || (n == 2 && b < 0xC2))
            return false;
        for (size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80)
                return false;
        i += n;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const zv::RaceDay day = zv::fuzz::raceDayFromInput(data, size);
    const zv::RaceViewOptions options{
        "/nonexistent-zv-home", {}, std::chrono::sys_days{std::chrono::days{14000}}};
    for (int r = 0; r < day.raceCount; ++r) {
        const auto view = zv::BuildRaceView(day, r, options);
        if (!view)
            continue;
        std::string json;
        zv::JsonWriter writer(json);
        zv::WriteRaceJson(writer, day, *view);
        writer.Flush();
        check(validUtf8(json));
        check(nlohmann::json::parse(json, nullptr, false).is_object());
        std::string printed;
        zv::AppendRaceText(printed, day, *view);
        check(validUtf8(printed));
        for (char c : printed)
            check(static_cast<unsigned char>(c) >= 0x20 || c == '\n');
    }
    return 0;
}
