/*
 * Reads the file without following a final link and refuses it past kMaxArchiveBytes. Otherwise it
 * returns DecodeArchive's first error, or a complaint when the archive has no members, as CP932
 * text.
 */
#include "download/ArchiveCheck.h"

#include "archive/LhaArchive.h"
#include "dataset/Cp932.h"

#include <fcntl.h>
#include <unistd.h>

namespace zv {

std::optional<std::string> ArchiveProblem(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return ZV_SJ("ファイルを読めません");
    std::string bytes;
    char buffer[65536];
    bool tooLarge = false;
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        bytes.append(buffer, static_cast<size_t>(n));
        // The size is checked after each append, so reading stops at the first chunk that passes
        // the limit.
        if (bytes.size() > kMaxArchiveBytes) {
            tooLarge = true;
            break;
        }
    }
    ::close(fd);
    if (tooLarge)
        return ZV_SJ("書庫ファイルが大きすぎます");
    const DecodedArchive decoded = DecodeArchive(bytes);
    if (!decoded.errors.empty())
        return decoded.errors.front().message;
    if (decoded.members.empty())
        return ZV_SJ("書庫にファイルがありません");
    return std::nullopt;
}

} // namespace zv
