/*
 * Writes the program's text files. JoinLines turns lines into the file's bytes, and WriteFileBytes
 * writes them to a ".part" file beside the target and renames it over the target. ConfirmOverwrite
 * asks before an existing file is replaced.
 */
#include "export/TextFile.h"

#include "dataset/Cp932.h"
#include "dataset/SystemText.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>

namespace zv {
namespace fs = std::filesystem;

std::string JoinLines(const std::vector<std::string>& lines) {
    std::string bytes;
    size_t size = 0;
    // The exact size is reserved first: the lines "ab" and "c" need 4 + 3 = 7 bytes.
    for (const std::string& line : lines)
        size += line.size() + 2;
    bytes.reserve(size);
    for (const std::string& line : lines) {
        bytes += line;
        bytes += "\r\n";
    }
    return bytes;
}

Result<bool> WriteFileBytes(const std::string& path, std::string_view bytes) {
    const fs::path target(path);
    const fs::path partial = target.string() + ".part";
    // The system's reason goes with the message: a folder without write permission and a full
    // disk ask different things of the user.
    auto failed = [&](const std::string& reason) {
        std::error_code ignored;
        // Removes the partial file and ignores any failure to do so, so the first reason is the
        // one that reaches the user.
        fs::remove(partial, ignored);
        return Error{ErrorCode::IoError, ZV_SJ("ファイルを作成できません: ") + toCp932(path) +
                                             ZV_SJ("(") + reason + ZV_SJ(")")};
    };
    std::FILE* out = std::fopen(partial.c_str(), "wb");
    if (!out)
        return failed(SystemReason(errno));
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    // errno is kept before fclose can change it, so a failed write reports its own reason; when
    // only fclose fails, the errno from fclose is used.
    const int writeError = errno;
    if (std::fclose(out) != 0 || !written)
        return failed(SystemReason(written ? errno : writeError));
    std::error_code ec;
    fs::rename(partial, target, ec);
    if (ec)
        return failed(SystemReason(ec));
    return true;
}

Result<bool> WriteLinesFile(const std::string& path, const std::vector<std::string>& lines) {
    return WriteFileBytes(path, JoinLines(lines));
}

std::string OverwriteQuestion() {
    return ZV_SJ("同名のファイルが存在します。上書きしてもよろしいですか？");
}

bool ConfirmOverwrite(const std::string& path,
                      const std::function<bool(const std::string& question)>& ask) {
    std::error_code ec;
    // A path whose existence cannot be checked counts as absent, and an empty `ask` refuses.
    if (!fs::exists(fs::path(path), ec))
        return true;
    return ask && ask(OverwriteQuestion());
}

} // namespace zv
