// GAP data files and popularity files lie in the program folder, where anything can change
// them: whatever their bytes, the GAP map gets one row per line (filled only from four fields,
// every link target readable) and the popularity reader gives ranks within the race or an
// error with its message; writing the ranks back and reading them again gives the same ranks.

#include "dataset/Cp932.h"
#include "eval/GapMap.h"
#include "eval/UserOdds.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void check(bool condition) {
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    const zv::GapMap map = zv::BuildGapMap(bytes, "2026/12/06");
    check(map.windowHeight == static_cast<int>(map.rows.size()) * 18 + 115);
    for (const zv::GapMapRow& row : map.rows) {
        if (!row.filled) {
            for (const std::string& cell : row.cells)
                check(cell.empty());
            continue;
        }
        for (int column : {1, 2}) {
            const std::string& cell = row.cells[static_cast<size_t>(column)];
            const size_t open = cell.find("<A HREF=\"");
            if (open == std::string::npos)
                continue;
            const size_t start = open + 9;
            const size_t end = cell.find('"', start);
            check(end != std::string::npos);
            (void)zv::GapLinkTarget(column, std::string_view(cell).substr(start, end - start));
        }
    }

    const std::string section = "X01R";
    for (int runners : {0, 3, 18}) {
        const auto ranks = zv::ReadUserOddsSection(bytes, section, runners, "f.ods");
        if (!ranks) {
            check(!ranks.error().message.empty());
            continue;
        }
        if (!ranks.value())
            continue;
        check(static_cast<int>(ranks.value()->size()) == runners);
        for (int rank : *ranks.value())
            check(rank >= 0 && rank <= runners);
        const std::string rewritten = zv::WriteUserOddsSection(bytes, section, *ranks.value());
        const auto again = zv::ReadUserOddsSection(rewritten, section, runners, "f.ods");
        check(again.has_value() && again.value() && *again.value() == *ranks.value());
    }
    return 0;
}
