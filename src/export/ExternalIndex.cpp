/*
 * Writes one .idx line per evaluated entry, each prefixed by the venue code, race date and race
 * number separated by commas.
 */
#include "export/ExternalIndex.h"

#include "dataset/Cp932.h"
#include "dataset/Records.h"

namespace zv {

std::string ExternalIndexFilter() {
    return ZV_SJ("外部指数ファイル(*.idx)|*.idx");
}

void AppendExternalIndexLines(std::vector<std::string>& lines, std::string_view headerLine,
                              const RaceEvaluation& evaluation) {
    const std::string prefix = std::string(Field(headerLine, HeaderRecord::venueCode)) + "," +
                               std::string(Field(headerLine, HeaderRecord::raceDate)) + "," +
                               std::string(Field(headerLine, HeaderRecord::raceNumber)) + ",";
    for (size_t k = 0; k < evaluation.entries.size(); ++k) {
        const RunnerEvaluation& e = evaluation.entries[k];
        // The horse number is the entry's position plus one, which relies on entries standing in
        // horse-number order. A zero index leaves the last field empty, as in "…,3,name,".
        lines.push_back(prefix + std::to_string(k + 1) + "," + e.horseName + "," +
                        (e.zvIndex != 0 ? std::to_string(e.zvIndex) : std::string()));
    }
}

} // namespace zv
