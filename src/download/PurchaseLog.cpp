/*
 * Builds and appends one line per purchase to kakin.log in the program folder. PurchaseLogLine
 * formats the time, file name, price text, the user ID cut from the login label and a provider
 * tag. WritePurchaseLog opens the log for appending and refuses links, anything but a regular
 * file, and a file without the owner's write bit. It then writes the line in a loop and returns a
 * CP932 reason on failure, or nullopt once the whole line and the close succeed. LocalNow supplies
 * the time the caller passes in.
 */
#include "download/PurchaseLog.h"

#include "dataset/Cp932.h"
#include "dataset/SystemText.h"
#include "download/RequestSettings.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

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
        // Stepping two bytes past a lead byte keeps each comparison on a character boundary, so a
        // two-byte character whose trail byte matches the first byte of "は" is never taken for it.
        i += isLeadByte(static_cast<unsigned char>(label[i])) ? 2 : 1;
    }
    // A label without "は" is used whole as the user ID.
    return label;
}

} // namespace

std::string PurchaseLogLine(const std::tm& t, const std::string& fileName,
                            const std::string& priceText, const std::string& memberLabel,
                            const std::string& provider) {
    char stamp[80];
    // tm_year counts from 1900 and tm_mon from 0, so tm_mon 0 prints as "01".
    std::snprintf(stamp, sizeof stamp, "%04d/%02d/%02d %02d:%02d:%02d", t.tm_year + 1900,
                  t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
    const std::string blanks = "    ";
    // Any provider text other than kProviderBiglobe is tagged "@nifty".
    return stamp + blanks + fileName + blanks + priceText + blanks + UserIdOfLabel(memberLabel) +
           (provider == kProviderBiglobe ? "@BIGLOBE" : "@nifty") + "\r\n";
}

std::optional<std::string> WritePurchaseLog(const std::string& programFolder,
                                            const std::tm& localTime, const std::string& fileName,
                                            const std::string& priceText,
                                            const std::string& memberLabel,
                                            const std::string& provider) {
    const std::string path = (std::filesystem::path(programFolder) / kPurchaseLogFileName).string();
    // O_NOFOLLOW: a link named kakin.log is refused, not followed out of the folder.
    const int fd =
        ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        const int err = errno;
        // O_NOFOLLOW makes opening a symbolic link fail with ELOOP.
        if (err == ELOOP)
            return ZV_SJ("kakin.logがシンボリックリンクのため書き込みません");
        if (err == EISDIR)
            return ZV_SJ("kakin.logがフォルダになっています");
        if (err == EACCES || err == EPERM || err == EROFS)
            return ZV_SJ("kakin.logが読み取り専用です");
        return ZV_SJ("kakin.logを開けません: ") + SystemReason(err);
    }
    struct stat st {};
    // A FIFO or device can pass open, so the type is checked on the opened descriptor itself.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return ZV_SJ("kakin.logが通常のファイルではありません");
    }
    // The read-only mark holds even where the permission check would let the owner (root) write.
    if ((st.st_mode & S_IWUSR) == 0) {
        ::close(fd);
        return ZV_SJ("kakin.logが読み取り専用です");
    }
    const std::string line = PurchaseLogLine(localTime, fileName, priceText, memberLabel, provider);
    size_t written = 0;
    // write may take only part of the line, so the loop continues from the offset already written;
    // a return of 0 is treated as failure so the loop cannot spin.
    while (written < line.size()) {
        const ssize_t n = ::write(fd, line.data() + written, line.size() - written);
        if (n <= 0) {
            const int err = errno;
            ::close(fd);
            return ZV_SJ("kakin.logに書き込めません: ") + SystemReason(err);
        }
        written += static_cast<size_t>(n);
    }
    // A write error can first appear at close, so that result is reported as well.
    if (::close(fd) != 0)
        return ZV_SJ("kakin.logに書き込めません: ") + SystemReason(errno);
    return std::nullopt;
}

std::tm LocalNow() {
    const std::time_t now = std::time(nullptr);
    std::tm t{};
    // localtime_r fills the caller's struct instead of shared static storage.
    localtime_r(&now, &t);
    return t;
}

} // namespace zv
