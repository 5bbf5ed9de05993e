/*
 * Reads each archive whole and decodes it, plans which members become which data set files, then
 * writes them into a staging folder and renames them into the target folder. ExtractArchives runs
 * these steps and stops after any step that reports errors, in this order: read and decode, plan,
 * write. No rename starts once a write has failed. A plan holds pointers into the decoded
 * archives' bytes, so `decoded` must outlive it.
 */
#include "archive/ArchiveExtraction.h"

#include "archive/MemberNames.h"
#include "dataset/Cp932.h"

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace zv {
namespace fs = std::filesystem;
namespace {

// The only names ever written. They are compared with folded member names, so they are spelt as
// FoldCase leaves them.
constexpr std::array<std::string_view, 11> kDataSetFileNames = {
    "vxd_den1.qz2", "vxd_den2.qz2", "vxd_uma.qz2",  "vxd_ods.qz2",  "vxd_den1.qz3", "vxd_den2.qz3",
    "vxd_uma.qz3",  "vxd_ods.qz3",  "vxd_ods2.qz3", "vxd_tok1.qz2", "vxd_tok2.qz2"};

// The file name is converted to CP932, like every message text here.
ArchiveError readError(const fs::path& path) {
    return {kArchiveCannotOpen,
            ZV_SJ("書庫ファイルを開けません: ") + toCp932(path.filename().string())};
}

// The archive's bytes, or an error when it cannot be read or is beyond the size limit.
bool readArchive(const fs::path& path, std::string& bytes, std::vector<ArchiveError>& errors) {
    std::error_code ec;
    // Both the size and the file's type are checked before reading, so a folder, a missing file or
    // an oversized archive is never loaded into memory.
    const auto size = fs::file_size(path, ec);
    if (ec || !fs::is_regular_file(path, ec)) {
        errors.push_back(readError(path));
        return false;
    }
    if (size > kMaxArchiveBytes) {
        errors.push_back({kArchiveTooLarge, ZV_SJ("書庫ファイルが大きすぎます: ") +
                                                toCp932(path.filename().string()) +
                                                ArchiveLimitText()});
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    // A stream that failed without reaching end of file reports the archive as unreadable.
    if (!in && !in.eof()) {
        errors.push_back(readError(path));
        return false;
    }
    bytes = ss.str();
    return true;
}

std::vector<ExistingFile> listFolder(const fs::path& folder) {
    std::vector<ExistingFile> files;
    std::error_code ec;
    // The error code is not looked at, so a folder that cannot be listed yields an empty list.
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        std::error_code sec;
        // symlink_status does not follow links. A link, a folder or a file with any execute bit is
        // therefore not replaceable.
        const auto status = entry.symlink_status(sec);
        const bool plain = fs::is_regular_file(status) &&
                           (status.permissions() & (fs::perms::owner_exec | fs::perms::group_exec |
                                                    fs::perms::others_exec)) == fs::perms::none;
        files.push_back({entry.path().filename().string(), plain});
    }
    return files;
}

// A fresh folder inside `folder` for the files until they are all written.
bool makeStagingFolder(const fs::path& folder, fs::path& staging) {
    // mkdtemp replaces the X's with a unique suffix and creates the folder with mode 0700. Being
    // inside the target folder keeps the later renames within one file system.
    std::string pattern = (folder / ".zv-extract-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        return false;
    staging = pattern;
    return true;
}

// The stream is closed before its state is checked, so a failure while flushing is also reported.
bool writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    return static_cast<bool>(out);
}

ArchiveError writeError(std::string_view name) {
    return {kArchiveCannotWrite, PrintableMemberName(name) + ZV_SJ(": ファイルを書き込めません")};
}

} // namespace

bool IsDataSetFileName(std::string_view foldedName) {
    for (std::string_view n : kDataSetFileNames)
        if (n == foldedName)
            return true;
    return false;
}

ExtractionPlan PlanExtraction(const std::vector<DecodedArchive>& archives,
                              const std::vector<ExistingFile>& existing) {
    ExtractionPlan plan;
    std::map<std::string, size_t> byName; // index into plan.files
    for (const DecodedArchive& archive : archives) {
        for (const ArchiveMember& m : archive.members) {
            // A name SafeMemberFileName refuses becomes an error, and any plan error stops the
            // whole extraction.
            const auto name = SafeMemberFileName(m.directory, m.fileName);
            if (!name) {
                plan.errors.push_back(
                    {kArchiveUnsafeName, PrintableMemberName(m.directory + m.fileName) +
                                             ZV_SJ(": 安全でないファイル名のため展開しません")});
                continue;
            }
            const std::string target = FoldCase(*name);
            if (!IsDataSetFileName(target)) {
                plan.leftOut.push_back(PrintableMemberName(m.directory + m.fileName));
                continue;
            }
            // Existing names are compared as they are, so only an existing file already spelt in
            // the folded form is matched.
            const ExistingFile* same = nullptr;
            for (const ExistingFile& e : existing)
                if (e.name == target)
                    same = &e;
            if (same && !same->replaceable) {
                plan.errors.push_back(
                    {kArchiveCannotWrite,
                     PrintableMemberName(target) + ZV_SJ(": このファイルは上書きできません")});
                continue;
            }
            // A later member of the same name keeps the earlier one's slot but takes its bytes.
            // For example, vxd_uma.qz2 in archives 1 and 2 becomes one planned file with archive
            // 2's content.
            if (auto it = byName.find(target); it != byName.end()) {
                plan.files[it->second] = {target, &m.bytes};
            } else {
                byName.emplace(target, plan.files.size());
                plan.files.push_back({target, &m.bytes});
            }
        }
    }
    return plan;
}

// Each name goes on its own line after the heading, separated by CRLF.
std::string LeftOutMembersNotice(const std::vector<std::string>& leftOut) {
    if (leftOut.empty())
        return {};
    std::string notice = ZV_SJ("次のファイルはVXDデータではないため、展開しませんでした。");
    for (const std::string& name : leftOut)
        notice += "\r\n" + name;
    return notice;
}

ExtractionOutcome ExtractArchives(const std::vector<std::string>& archivePaths,
                                  const std::string& folder,
                                  const std::function<void(int percent)>& progress) {
    ExtractionOutcome out;
    std::vector<ArchiveError>& errors = out.errors;
    std::vector<DecodedArchive> decoded;
    // Every archive is read and decoded even after one fails, so all their errors are reported
    // together.
    for (const std::string& path : archivePaths) {
        std::string bytes;
        if (!readArchive(path, bytes, errors))
            continue;
        decoded.push_back(DecodeArchive(bytes, progress));
        for (ArchiveError& e : decoded.back().errors)
            errors.push_back(std::move(e));
    }
    // Any read or decode error ends the extraction before the target folder is even listed.
    if (!errors.empty())
        return out;

    const fs::path target(folder);
    ExtractionPlan plan = PlanExtraction(decoded, listFolder(target));
    if (!plan.errors.empty()) {
        errors = std::move(plan.errors);
        return out;
    }
    out.leftOut = std::move(plan.leftOut);

    fs::path staging;
    if (!makeStagingFolder(target, staging)) {
        errors.push_back({kArchiveCannotWrite, ZV_SJ("展開用の一時フォルダを作成できません")});
        return out;
    }
    // Staged files are named by their index, so no member name reaches the file system until the
    // rename. The first failed write stops this loop and skips every rename.
    for (size_t i = 0; i < plan.files.size() && errors.empty(); ++i)
        if (!writeFile(staging / std::to_string(i), *plan.files[i].bytes))
            errors.push_back(writeError(plan.files[i].targetName));
    // Renaming replaces a file already there. A failed rename stops the rest, while the files
    // moved before it stay moved.
    for (size_t i = 0; i < plan.files.size() && errors.empty(); ++i) {
        std::error_code ec;
        fs::rename(staging / std::to_string(i), target / plan.files[i].targetName, ec);
        if (ec)
            errors.push_back(writeError(plan.files[i].targetName));
    }
    // Removes the staging folder and anything left in it, whether the renames succeeded or not.
    std::error_code ec;
    fs::remove_all(staging, ec);
    return out;
}

} // namespace zv
