#pragma once
// Which of the archives bought in one download to import. Every archive lands in the save folder
// and is logged as bought; only one is imported (its odds companion comes along), and it must be
// the day the user bought, whatever order the service listed the files in.

#include <optional>
#include <string>
#include <vector>

namespace zv {

// An odds archive: "j…" or "qz3_jb…" (the names a companion of a race-card archive takes).
bool IsOddsArchiveName(const std::string& fileName);

// The race day an archive's name stands for: its first run of six digits (YYMMDD), as in
// "hb261214.lzh", "j261214.lzh", "qz3_hb261214.lzh"; empty when the name has none.
std::string ArchiveDayDigits(const std::string& fileName);

struct ArchiveToImport {
    std::string path;
    bool oddsOnly = false; // no race-card archive was downloaded: `path` is an odds archive
    std::string dayDigits; // YYMMDD of `path`, empty when its name has none
};

// The race-card archive downloaded last among `downloadedPaths` (the list is processed bottom-up,
// so that is the one that stood highest); when only odds archives were downloaded, the odds
// archive downloaded last. An odds archive listed above its race cards is never chosen over
// them. Nothing for an empty list.
std::optional<ArchiveToImport>
ChooseArchiveToImport(const std::vector<std::string>& downloadedPaths);

// What the user is told when the odds archive alone was bought for another day than the loaded
// one (`loadedDayDigits` YYMMDD): the archive stays in the save folder, the loaded day is kept.
std::string OddsOfAnotherDayMessage(const ArchiveToImport& odds,
                                    const std::string& loadedDayDigits);

// Whether the downloaded archive chosen for the import may go over the loaded day
// (`loadedDayDigits` YYMMDD, empty when none is loaded): odds bought alone for another day would
// show the loaded race cards with every odds column blank, so they are kept in the save folder
// and not imported. The message to tell the user then; nullopt when the import goes ahead.
std::optional<std::string> RefuseOddsOfAnotherDay(const std::string& archivePath,
                                                  const std::string& loadedDayDigits);

} // namespace zv
