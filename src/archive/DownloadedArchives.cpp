/*
 * Sorts downloaded archive names into odds and race-card archives, reads each one's day digits,
 * picks the single archive to import, and words the refusal for odds of another day.
 * RefuseOddsOfAnotherDay combines these steps: it classifies the path, takes its day through
 * ChooseArchiveToImport and compares that day with the loaded one.
 */
#include "archive/DownloadedArchives.h"

#include "dataset/Cp932.h"

#include <filesystem>

namespace zv {
namespace {

std::string fileNameOf(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// "261214" as "2026/12/14": the form the race card prints a date in.
std::string dayText(const std::string& digits) {
    if (digits.size() != 6)
        return digits;
    return "20" + digits.substr(0, 2) + "/" + digits.substr(2, 2) + "/" + digits.substr(4, 2);
}

} // namespace

// Any name starting with j or J counts; the qz3_jb prefix matches only in all-lower or all-upper
// case.
bool IsOddsArchiveName(const std::string& fileName) {
    const std::string name = fileNameOf(fileName);
    return (!name.empty() && (name[0] == 'j' || name[0] == 'J')) ||
           (name.size() >= 6 &&
            (name.compare(0, 6, "qz3_jb") == 0 || name.compare(0, 6, "QZ3_JB") == 0));
}

std::string ArchiveDayDigits(const std::string& fileName) {
    const std::string name = fileNameOf(fileName);
    for (size_t i = 0; i + 6 <= name.size(); ++i) {
        size_t n = 0;
        while (i + n < name.size() && isDigit(name[i + n]))
            ++n;
        if (n >= 6)
            return name.substr(i, 6);
        // Jumps past a run that is too short so the scan never restarts inside it: "hb2612.lzh"
        // skips the four digits and yields empty.
        i += n;
    }
    return {};
}

std::optional<ArchiveToImport>
ChooseArchiveToImport(const std::vector<std::string>& downloadedPaths) {
    std::optional<ArchiveToImport> raceCard, odds;
    for (const std::string& path : downloadedPaths) {
        const bool isOdds = IsOddsArchiveName(path);
        // A later path replaces the earlier one of its kind, so the last of each kind in the list
        // survives.
        std::optional<ArchiveToImport>& best = isOdds ? odds : raceCard;
        best = ArchiveToImport{path, isOdds, ArchiveDayDigits(path)};
    }
    // A race-card archive wins over any odds archive, whatever the order.
    return raceCard ? raceCard : odds;
}

std::string OddsOfAnotherDayMessage(const ArchiveToImport& odds,
                                    const std::string& loadedDayDigits) {
    return ZV_SJ("ダウンロードした予想オッズ(") + fileNameOf(odds.path) + ZV_SJ(")は") +
           dayText(odds.dayDigits) + ZV_SJ("のもので、表示中の出馬表(") + dayText(loadedDayDigits) +
           ZV_SJ(
               ")と一致しません。\r\n\r\n予想オッズは読み込まず、表示中のデータをそのまま使います。"
               "\r\nその日の出馬表データもダウンロードしてください。") +
           ZV_SJ("(予想オッズは保存先フォルダに残っています)");
}

std::optional<std::string> RefuseOddsOfAnotherDay(const std::string& archivePath,
                                                  const std::string& loadedDayDigits) {
    if (!IsOddsArchiveName(archivePath) || loadedDayDigits.empty())
        return std::nullopt;
    const auto odds = ChooseArchiveToImport({archivePath});
    // Odds whose name holds no day are let through, as are odds for the loaded day.
    if (!odds || odds->dayDigits.empty() || odds->dayDigits == loadedDayDigits)
        return std::nullopt;
    return OddsOfAnotherDayMessage(*odds, loadedDayDigits);
}

} // namespace zv
