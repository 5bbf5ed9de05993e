/*
 * Derives YYMMDD or YYYYMMDD digits from the date text of the day's first header and builds file
 * names from them. Without headers the digits are empty, so the names shrink to "zv" plus the
 * extension, or "Gap/.gap".
 */
#include "export/DayFileNames.h"

#include "dataset/TextHelpers.h"

#include <filesystem>

namespace zv {
namespace {

// The static empty string keeps the returned reference valid when there are no headers.
const std::string& firstDateText(const RaceDay& day) {
    static const std::string none;
    return day.headers.empty() ? none : day.headers.front().dateText;
}

} // namespace

std::string ShortDayDigits(const RaceDay& day) {
    const std::string& d = firstDateText(day);
    if (d.empty())
        return {};
    return std::string(Field(d, 3, 2)) + std::string(Field(d, 6, 2)) + std::string(Field(d, 9, 2));
}

std::string LongDayDigits(const RaceDay& day) {
    const std::string& d = firstDateText(day);
    if (d.empty())
        return {};
    return std::string(Field(d, 1, 4)) + std::string(Field(d, 6, 2)) + std::string(Field(d, 9, 2));
}

std::string DayGapFilePath(const std::string& programFolder, const RaceDay& day) {
    return (std::filesystem::path(programFolder) / "Gap" / (ShortDayDigits(day) + ".gap")).string();
}

std::string WholeDayFileName(const RaceDay& day, const std::string& extension) {
    return "zv" + ShortDayDigits(day) + extension;
}

// An eight-digit YYYYMMDD keeps its last six digits, YYMMDD. Text of six characters or fewer is
// used whole.
std::string GapTicketFileName(const std::string& yyyymmdd) {
    const std::string digits =
        yyyymmdd.size() > 6 ? yyyymmdd.substr(yyyymmdd.size() - 6) : yyyymmdd;
    return "gap" + digits + ".kmi";
}

} // namespace zv
