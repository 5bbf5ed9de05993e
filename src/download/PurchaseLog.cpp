#include "download/PurchaseLog.h"

#include "dataset/Cp932.h"
#include "download/RequestSettings.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace zv {
namespace {

// The label's user ID: everything before the first "は", read character by character so that a
// trail byte never starts a match.
std::string UserIdOfLabel(const std::string& label) {
    const std::string& ha = ZV_SJ("は");
    size_t i = 0;
    while (i < label.size()) {
        if (label.compare(i, ha.size(), ha) == 0)
            return label.substr(0, i);
        i += isLeadByte(static_cast<unsigned char>(label[i])) ? 2 : 1;
    }
    return label;
}

} // namespace

std::string PurchaseLogLine(const std::tm& t, const std::string& fileName,
                            const std::string& priceText, const std::string& memberLabel,
                            const std::string& provider) {
    char stamp[80];
    std::snprintf(stamp, sizeof stamp, "%04d/%02d/%02d %02d:%02d:%02d", t.tm_year + 1900,
                  t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
    const std::string blanks = "    ";
    return stamp + blanks + fileName + blanks + priceText + blanks + UserIdOfLabel(memberLabel) +
           (provider == kProviderBiglobe ? "@BIGLOBE" : "@nifty") + "\r\n";
}

void WritePurchaseLog(const std::string& programFolder, const std::tm& localTime,
                      const std::string& fileName, const std::string& priceText,
                      const std::string& memberLabel, const std::string& provider) {
    namespace fs = std::filesystem;
    const fs::path path = fs::path(programFolder) / kPurchaseLogFileName;
    std::error_code ec;
    if (!fs::exists(path, ec) && !ec)
        std::ofstream(path, std::ios::binary);
    const fs::file_status status = fs::status(path, ec);
    if (ec || !fs::is_regular_file(status) ||
        (status.permissions() & fs::perms::owner_write) == fs::perms::none)
        return;
    std::ofstream out(path, std::ios::binary | std::ios::app);
    out << PurchaseLogLine(localTime, fileName, priceText, memberLabel, provider);
    out.flush();
}

std::tm LocalNow() {
    const std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    return t;
}

} // namespace zv
