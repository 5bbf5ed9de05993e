#pragma once
// The purchase log "kakin.log" in the program folder: one CP932 line per downloaded file.

#include <ctime>
#include <optional>
#include <string>

namespace zv {

inline constexpr const char* kPurchaseLogFileName = "kakin.log";

// "yyyy/mm/dd hh:nn:ss", four blanks, file name, four blanks, price text (with "円"), four
// blanks, the user ID (the login label up to its first "は"), "@BIGLOBE" or "@nifty", CR LF.
std::string PurchaseLogLine(const std::tm& localTime, const std::string& fileName,
                            const std::string& priceText, const std::string& memberLabel,
                            const std::string& provider);

// Appends the line to "kakin.log", creating the file when missing. A log that is read-only, not a
// plain file (a folder, a symbolic link: the line would land outside the program folder) or
// cannot be written is left as it is, and the reason is returned (CP932): the purchase itself has
// happened, so the caller must tell the user. nullopt when the line was written.
std::optional<std::string> WritePurchaseLog(const std::string& programFolder,
                                            const std::tm& localTime, const std::string& fileName,
                                            const std::string& priceText,
                                            const std::string& memberLabel,
                                            const std::string& provider);

// The current local date and time.
std::tm LocalNow();

} // namespace zv
