/*
 * Locates, reads and writes the per-day popularity file under the program folder. LoadUserOdds
 * reads the whole file as bytes through readIfThere, treats a missing or empty file as no ranks,
 * and passes the content to ReadUserOddsSection. StoreUserOdds makes the folder, reads the current
 * content, and writes back the result of WriteUserOddsSection, so other races' sections survive.
 * Each I/O error carries the path in CP932 and a system reason.
 */
#include "view/UserOddsFile.h"

#include "dataset/Cp932.h"
#include "dataset/SystemText.h"
#include "export/TextFile.h"
#include "view/UserOdds.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace zv {
namespace {

namespace fs = std::filesystem;

// The system's words come in the locale's encoding.
std::string systemReason(const std::error_code& ec) {
    // An empty error_code means the failure came from a stream, so errno supplies the reason
    // instead.
    return ec ? SystemReason(ec) : SystemReason(errno);
}

// `what` in CP932, as ZV_SJ gives it.
Error cannot(const std::string& what, const std::string& path, const std::string& reason) {
    return Error{ErrorCode::IoError, toCp932(path) + ": " + what + " (" + reason + ")"};
}

// The file's bytes; empty when there is no file.
Result<std::string> readIfThere(const std::string& path) {
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    // Checked before ec, so a missing file is empty content rather than an error.
    if (status.type() == fs::file_type::not_found)
        return std::string();
    // Directories and other non-regular files are refused.
    if (ec || status.type() != fs::file_type::regular)
        return cannot(ZV_SJ("を読み込めません"), path,
                      ec ? systemReason(ec) : ZV_SJ("ファイルではありません"));
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open())
        return cannot(ZV_SJ("を読み込めません"), path, systemReason({}));
    // Binary mode keeps the CRLF line ends intact for the section parser.
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return cannot(ZV_SJ("を読み込めません"), path, systemReason({}));
    return bytes;
}

} // namespace

std::string UserOddsFilePath(const std::string& programFolder, const RaceHeader& header) {
    return (fs::path(programFolder) / "UserOdds" / UserOddsFileName(header.dateText)).string();
}

Result<std::vector<int>> LoadUserOdds(const std::string& programFolder, const RaceHeader& header,
                                      int runnerCount) {
    const std::string path = UserOddsFilePath(programFolder, header);
    auto bytes = readIfThere(path);
    if (!bytes)
        return bytes.error();
    // An empty file counts as no stored ranks, the same as no file.
    if (bytes->empty())
        return std::vector<int>();
    // The label uses a backslash because it appears in the user's message, whatever separator
    // fs::path uses.
    const std::string label = "UserOdds\\" + UserOddsFileName(header.dateText);
    auto stored = ReadUserOddsSection(*bytes, UserOddsSectionName(header), runnerCount, label);
    if (!stored)
        return stored.error();
    if (!*stored)
        return std::vector<int>();
    return std::move(**stored);
}

Result<bool> StoreUserOdds(const std::string& programFolder, const RaceHeader& header,
                           const std::vector<int>& ranks) {
    const std::string path = UserOddsFilePath(programFolder, header);
    std::error_code ec;
    // An existing folder is not an error for create_directories.
    fs::create_directories(fs::path(path).parent_path(), ec);
    if (ec)
        return cannot(ZV_SJ("のフォルダを作成できません"), path, systemReason(ec));
    // Reading first keeps the other races' sections; a read failure returns before anything is
    // written.
    auto existing = readIfThere(path);
    if (!existing)
        return existing.error();
    return WriteFileBytes(path,
                          WriteUserOddsSection(*existing, UserOddsSectionName(header), ranks));
}

} // namespace zv
