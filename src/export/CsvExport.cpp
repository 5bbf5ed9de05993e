/*
 * Builds one comma-separated line per race from its header fields and its evaluated entries. Only
 * the horse name goes through csvField. The date fields, race number and odds text are written as
 * they stand.
 */
#include "export/CsvExport.h"

#include "dataset/CodeTables.h"
#include "dataset/Cp932.h"
#include "dataset/Records.h"
#include "dataset/TextHelpers.h"

namespace zv {
namespace {

// A comma or a double quote as a whole character; CP932 trail bytes are never either.
std::string csvField(const std::string& text) {
    // Text with no comma and no double quote is returned unchanged. Otherwise it is wrapped in
    // quotes and each inner quote is doubled, so a"b becomes "a""b".
    if (text.find_first_of(",\"") == std::string::npos)
        return text;
    return '"' + ReplaceAll(text, "\"", "\"\"") + '"';
}

} // namespace

std::string CsvFilter() {
    return ZV_SJ("CSVファイル(*.CSV)|*.CSV");
}

std::string CsvRaceLine(std::string_view headerLine, const RaceEvaluation& evaluation) {
    const int runners = ToIntOrZero(Field(headerLine, HeaderRecord::runnerCount));
    std::string line = std::string(Field(headerLine, HeaderRecord::raceYear)) + "," +
                       std::string(Field(headerLine, HeaderRecord::raceMonth)) + "," +
                       std::string(Field(headerLine, HeaderRecord::raceDay)) + "," +
                       VenueName(Field(headerLine, HeaderRecord::venueCode)) + "," +
                       std::string(Field(headerLine, HeaderRecord::raceNumber)) + "," +
                       std::to_string(runners);
    // The loop is bounded by both the header's runner count and the number of entries. When the
    // header counts more runners than there are entries, the line lists fewer horses than its
    // count field says.
    for (int k = 0; k < runners && k < static_cast<int>(evaluation.entries.size()); ++k) {
        const RunnerEvaluation& e = evaluation.entries[static_cast<size_t>(k)];
        line += "," + csvField(e.horseName) + "," + e.oddsText + "," + FormatTenths(e.rating);
    }
    return line;
}

} // namespace zv
