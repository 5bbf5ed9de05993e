#include "archive/ImportArchive.h"

#include "archive/ArchiveExtraction.h"
#include "archive/LhaArchive.h"
#include "archive/MemberNames.h"
#include "dataset/Cp932.h"
#include "dataset/TextHelpers.h"
#include "export/DayFileNames.h"
#include "export/TextFile.h"

#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace zv {
namespace fs = std::filesystem;
namespace {

constexpr std::array<std::string_view, 4> kDataMemberNames = {"vxd_uma.qz2", "vxd_ods.qz2",
                                                              "vxd_uma.qz3", "vxd_ods.qz3"};

bool isFile(const fs::path& p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

// The file's bytes; nothing when it cannot be read or is larger than any archive we accept.
std::optional<std::string> readBytes(const fs::path& path) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec) || fs::file_size(path, ec) > kMaxArchiveBytes || ec)
        return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

Error ioError(const fs::path& path) {
    return {ErrorCode::IoError,
            ZV_SJ("ファイルを読み書きできません: ") + toCp932(path.filename().string())};
}

bool hasDataMember(const std::vector<ArchiveMember>& members) {
    for (const ArchiveMember& m : members)
        for (std::string_view name : kDataMemberNames)
            if (FoldCase(m.fileName) == name)
                return true;
    return false;
}

std::string errorText(const std::vector<ArchiveError>& errors) {
    std::string text;
    for (const ArchiveError& e : errors)
        text += "\r\n" + std::to_string(e.number) + " : " + e.message;
    return text;
}

Result<bool> removeIfPresent(const fs::path& p) {
    std::error_code ec;
    fs::remove(p, ec);
    if (ec)
        return ioError(p);
    return true;
}

Result<bool> replaceWith(const fs::path& from, const fs::path& to) {
    if (auto r = removeIfPresent(to); !r)
        return r;
    std::error_code ec;
    fs::rename(from, to, ec);
    if (ec)
        return ioError(from);
    return true;
}

// The renames and conversions after extraction, in their fixed order.
Result<bool> normaliseDataSetFiles(const fs::path& dir) {
    for (const char* name : {"vxd_den1.qz3", "vxd_den2.qz3"})
        if (isFile(dir / name))
            if (auto r = ConvertNewLayoutFile((dir / name).string()); !r)
                return r;
    if (isFile(dir / "vxd_uma.qz3"))
        if (auto r = replaceWith(dir / "vxd_uma.qz3", dir / "vxd_uma.qz2"); !r)
            return r;
    if (isFile(dir / "vxd_ods.qz3")) {
        if (auto r = ConvertNewLayoutFile((dir / "vxd_ods.qz3").string()); !r)
            return r;
        if (auto r = removeIfPresent(dir / "vxd_ods2.qz3"); !r)
            return r;
    }
    if (isFile(dir / "vxd_tok1.qz2"))
        if (auto r = replaceWith(dir / "vxd_tok1.qz2", dir / "vxd_den1.qz2"); !r)
            return r;
    if (isFile(dir / "vxd_tok2.qz2"))
        if (auto r = replaceWith(dir / "vxd_tok2.qz2", dir / "vxd_den2.qz2"); !r)
            return r;
    return true;
}

// A file beside `archive` whose name equals `name` case-insensitively, as the platform the
// service's names come from finds it.
std::optional<fs::path> findBeside(const fs::path& archive, const std::string& name) {
    const fs::path dir = archive.has_parent_path() ? archive.parent_path() : fs::path(".");
    if (isFile(dir / name))
        return dir / name;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir, ec))
        if (SameFileName(entry.path().filename().string(), name) && isFile(entry.path()))
            return entry.path();
    return std::nullopt;
}

} // namespace

std::string NoDataMembersMessage() {
    return ZV_SJ("指定した書庫ファイルにデータは含まれておりません。\r\n\r\n正しいVXDデータをご利用"
                 "ください。");
}

std::string ExtractionErrorMessage(const std::string& text) {
    return ZV_SJ("データの展開でエラーが発生しました。\r\n") + text + "\r\n\r\n" +
           ZV_SJ("開発元にお問い合わせください。");
}

std::string NotLoadedMessage() {
    return ZV_SJ(
        "出馬表・競走馬のデータがないため、レースを表示できません。\r\n\r\n「出馬表+競走馬」"
        "(VXD)データを読み込んでください。");
}

std::optional<std::string> CompanionArchive(const std::string& archivePath) {
    const fs::path archive(archivePath);
    const std::string f = archive.filename().string();
    const std::string candidates[] = {"j" + std::string(Field(f, 3, 10)),
                                      "qz3_jb" + std::string(Field(f, 7, 10))};
    for (const std::string& name : candidates) {
        auto found = findBeside(archive, name);
        // An archive is never its own companion.
        std::error_code ec;
        if (found && !fs::equivalent(*found, archive, ec))
            return found->string();
    }
    return std::nullopt;
}

Result<bool> ConvertNewLayoutFile(const std::string& path) {
    const fs::path p(path);
    const std::string name = p.filename().string();
    DataFileKind kind;
    if (name == "vxd_den1.qz3")
        kind = DataFileKind::Header;
    else if (name == "vxd_den2.qz3")
        kind = DataFileKind::Entries;
    else if (name == "vxd_ods.qz3")
        kind = DataFileKind::Odds;
    else
        return Error{ErrorCode::InvalidData, ZV_SJ("変換できないファイルです: ") + toCp932(name)};
    const auto bytes = readBytes(p);
    if (!bytes)
        return ioError(p);
    std::vector<std::string> lines;
    for (const std::string& line : SplitLines(*bytes))
        lines.push_back(ConvertNewLayoutLine(kind, line));
    fs::path target = p;
    target.replace_extension(".qz2");
    if (auto r = WriteLinesFile(target.string(), lines); !r)
        return r;
    return removeIfPresent(p);
}

ImportResult ImportArchive(const std::string& archivePath, const std::string& programFolder,
                           const ImportCallbacks& callbacks) {
    ImportResult result;
    auto show = [&](const std::string& message) {
        if (callbacks.showMessage)
            callbacks.showMessage(message);
    };
    auto gauge = [&](int percent) {
        if (callbacks.progress)
            callbacks.progress(percent);
    };

    // 1. Only an archive holding data members is imported.
    const auto archiveBytes = readBytes(archivePath);
    if (!archiveBytes) {
        result.outcome = ImportOutcome::ExtractionFailed;
        show(ExtractionErrorMessage(errorText(
            {{kArchiveCannotOpen, ZV_SJ("書庫ファイルを開けません: ") +
                                      toCp932(fs::path(archivePath).filename().string())}})));
        return result;
    }
    if (!hasDataMember(ListArchive(*archiveBytes))) {
        result.outcome = ImportOutcome::NoDataMembers;
        show(NoDataMembersMessage());
        return result;
    }

    // 2-4. The archive and its companion, all or nothing.
    result.extractedArchives.push_back(archivePath);
    if (auto companion = CompanionArchive(archivePath))
        result.extractedArchives.push_back(*companion);
    const auto errors = ExtractArchives(result.extractedArchives, programFolder, gauge);
    gauge(0);
    if (!errors.empty()) {
        result.outcome = ImportOutcome::ExtractionFailed;
        show(ExtractionErrorMessage(errorText(errors)));
        return result;
    }

    // 5-6. Newer layouts and alternative files into place, then the load.
    result.outcome = ImportOutcome::NotLoaded;
    if (auto r = normaliseDataSetFiles(programFolder); !r) {
        show(r.error().message);
        return result;
    }
    auto report = LoadDataSet(result.day, programFolder);
    if (!report) {
        show(report.error().message);
        return result;
    }
    result.report = *report;
    // Without the header, entries and horse files (an odds archive imported into an empty
    // folder) there is no race to show; the caller keeps the day it has.
    if (!report->loaded || result.day.raceCount == 0) {
        show(NotLoadedMessage());
        return result;
    }
    if (const std::string notice = DroppedLinesNotice(*report); !notice.empty())
        show(notice);

    // 7. The day's GAP data file, made by the batch run when missing.
    const std::string gapPath = DayGapFilePath(programFolder, result.day);
    if (!isFile(gapPath) && callbacks.runBatch) {
        std::error_code ec;
        fs::create_directories(fs::path(gapPath).parent_path(), ec);
        callbacks.runBatch(result.day, gapPath);
    }
    result.outcome = ImportOutcome::Loaded;
    return result;
}

} // namespace zv
