#pragma once
// The list of offers to buy: the offers not yet in the save folder, their check marks,
// and the rules that read it (whether anything can be bought, the total to confirm).

#include "download/SignIn.h"

#include <string>
#include <vector>

namespace zv {

struct DownloadRow {
    std::string fileName;  // caption
    std::string kindText;  // sub-item 0
    std::string priceText; // sub-item 1: price + "円"
    std::string baseUrl;   // sub-item 2 (hidden)
    bool checked = false;
    bool operator==(const DownloadRow&) const = default;
};

struct DownloadList {
    std::vector<DownloadRow> rows;
    std::string instruction; // the line above the list that says what to do
};

// Names (without folders) of every file in the folder and, recursively, its subfolders; folder
// names are not listed, hidden files are. A missing or unreadable folder contributes nothing.
std::vector<std::string> CollectFileNames(const std::string& folder);

// A file name the service offers that can be saved as it is, read as CP932 text: not empty, no
// folder part ("/" or "\\" outside a double-byte character), not "." or "..", no control bytes,
// no byte that starts a character left without its second byte. Any other name could write
// outside the save folder.
bool IsPlainFileName(const std::string& fileName);

// The file name as it goes into an address: bytes other than letters, digits and "-._~" become
// %XX, so blanks, "#", "?" and CP932 bytes name the file instead of breaking the address.
std::string EncodeFileNameForUrl(const std::string& fileName);

// Rows for the offers not already saved: a name listed once (the first offer wins), a name found
// in the save folder left out, and an "hb" offer left out when its "hz" namesake is there.
DownloadList FillList(const std::vector<Offer>& offers, const std::vector<std::string>& savedNames);

// The kind text of the forecast odds product ("予想オッズ"); every other kind is race cards.
std::string OddsKindText();

// What `--newest` buys: the race-card and odds archives of the newest race day the service
// offers (the day an offer's name carries, YYMMDD; see ArchiveDayDigits).
struct NewestDay {
    std::string dayDigits;    // empty when no offer's name carries a day
    std::vector<size_t> rows; // indices into the list, top first; empty when nothing is new
};

// The first race-card row and the first odds row of the newest day, each only when no offer of
// that day and kind is in the save folder already (left out of the list): a day's race cards
// are bought once, whichever product sells them.
NewestDay ChooseNewestDay(const std::vector<Offer>& offers, const std::vector<DownloadRow>& rows);

// Whether the checked rows can be bought: a row checked and a save folder given.
bool CanBuy(const std::vector<DownloadRow>& rows, const std::string& saveFolder);

// Sum of the checked rows' prices (the price column read as an integer without its "円").
long long CheckedTotal(const std::vector<DownloadRow>& rows);

// The confirmation asked before downloading, for that total.
std::string TotalQuestion(long long total);

} // namespace zv
