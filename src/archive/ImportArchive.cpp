#include "archive/ImportArchive.h"

#include "archive/ArchiveExtraction.h"
#include "archive/LhaArchive.h"
#include "archive/MemberNames.h"
#include "dataset/Cp932.h"
#include "dataset/SystemText.h"
#include "dataset/TextHelpers.h"
#include "export/DayFileNames.h"
#include "export/TextFile.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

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

constexpr char kStagingPrefix[] = ".zv-import-";

// The staging folder of one import, inside the program folder so that every move into place is
// a rename on the same file system. Removed with whatever it still holds when the import ends.
// It is locked while the import runs (flock on the folder): a folder nobody holds was left by an
// import that never ended, and the next start removes it.
class StagingFolder {
public:
    explicit StagingFolder(const fs::path& folder) {
        std::string pattern = (folder / (std::string(kStagingPrefix) + "XXXXXX")).string();
        if (mkdtemp(pattern.data()) == nullptr)
            return;
        path_ = pattern;
        lock_ = ::open(pattern.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (lock_ >= 0)
            ::flock(lock_, LOCK_EX);
    }
    ~StagingFolder() {
        std::error_code ec;
        if (!path_.empty())
            fs::remove_all(path_, ec);
        if (lock_ >= 0)
            ::close(lock_);
    }
    StagingFolder(const StagingFolder&) = delete;
    StagingFolder& operator=(const StagingFolder&) = delete;
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
    int lock_ = -1;
};

constexpr std::array<const char*, 4> kDayFileNames = {kHeaderFileName, kEntryFileName,
                                                      kHorseFileName, kOddsFileName};

// The plain files directly in `dir`, by name.
std::vector<std::string> filesIn(const fs::path& dir) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir, ec))
        if (entry.is_regular_file(ec))
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

bool holds(const std::vector<std::string>& names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// The program folder's data set files that the archive does not bring, beside the staged ones,
// so that the day is loaded whole in the staging folder (an odds archive joins the day there).
Result<bool> borrowDayFiles(const fs::path& folder, const fs::path& staging,
                            const std::vector<std::string>& staged) {
    for (const char* name : kDayFileNames) {
        if (holds(staged, name) || !isFile(folder / name))
            continue;
        std::error_code ec;
        fs::create_hard_link(folder / name, staging / name, ec);
        if (ec)
            fs::copy_file(folder / name, staging / name, ec);
        if (ec)
            return ioError(folder / name);
    }
    return true;
}

// Why the day loaded in the staging folder must not replace the one in the program folder;
// empty when it may. A day that loads shows every race, and every horse has its data.
std::string dayFault(const RaceDay& day, const LoadReport& report) {
    if (day.raceCount == 0)
        return std::string(kHeaderFileName) + ZV_SJ(" にレースがありません。");
    for (int race = 0; race < day.raceCount; ++race)
        if (auto runners = RunnerLines(day, race); !runners)
            return runners.error().message;
    return HorseFileNotice(report);
}

} // namespace

Result<bool> MoveStagedFiles(const std::string& staging, const std::vector<std::string>& names,
                             const std::vector<std::string>& removed, const std::string& folder,
                             const MoveFile& move) {
    const fs::path from(staging), to(folder), aside = from / ".aside";
    auto moveFile = [&](const fs::path& a, const fs::path& b) {
        if (move)
            return move(a.string(), b.string());
        std::error_code ec;
        fs::rename(a, b, ec);
        return ec;
    };
    auto failure = [](const std::string& name, const std::error_code& ec) {
        return Error{ErrorCode::IoError, ZV_SJ("ファイルを置き換えられません: ") + toCp932(name) +
                                             " (" + SystemReason(ec) + ")"};
    };
    std::vector<std::string> touched = names;
    touched.insert(touched.end(), removed.begin(), removed.end());
    for (const std::string& name : touched) {
        std::error_code ec;
        const fs::file_status status = fs::symlink_status(to / name, ec);
        const bool program =
            (status.permissions() & (fs::perms::owner_exec | fs::perms::group_exec |
                                     fs::perms::others_exec)) != fs::perms::none;
        if (status.type() == fs::file_type::not_found || status.type() == fs::file_type::symlink ||
            (status.type() == fs::file_type::regular && !program))
            continue;
        return Error{ErrorCode::IoError, toCp932(name) + ZV_SJ(": このファイルは上書きできません")};
    }
    std::error_code ec;
    fs::create_directory(aside, ec);
    if (ec)
        return failure(aside.filename().string(), ec);

    std::vector<std::string> setAside, movedIn;
    // Back to the state before: the new files out, the old ones back under their names.
    auto undo = [&] {
        std::error_code ignored;
        for (const std::string& name : movedIn)
            fs::remove(to / name, ignored);
        for (const std::string& name : setAside)
            fs::rename(aside / name, to / name, ignored);
    };
    for (const std::string& name : touched) {
        std::error_code exists;
        if (fs::symlink_status(to / name, exists).type() == fs::file_type::not_found)
            continue;
        if (const std::error_code moved = moveFile(to / name, aside / name)) {
            undo();
            return failure(name, moved);
        }
        setAside.push_back(name);
    }
    for (const std::string& name : names) {
        if (const std::error_code moved = moveFile(from / name, to / name)) {
            undo();
            return failure(name, moved);
        }
        movedIn.push_back(name);
    }
    return true;
}

std::string NoDataMembersMessage() {
    return ZV_SJ("指定した書庫ファイルにデータは含まれておりません。\r\n\r\n正しいVXDデータをご利用"
                 "ください。");
}

std::string ExtractionErrorMessage(const std::vector<ArchiveError>& errors) {
    // What the user can do about each kind of fault. The error numbers are the program's own
    // business; asking the developer mends none of these.
    auto remedyOf = [](int number) -> const std::string& {
        switch (number) {
        case kArchiveCannotOpen:
            return ZV_SJ("書庫ファイルを読み取れません。ファイルの場所と読み取りの権限を確かめて、"
                         "開き直してください。");
        case kArchiveDamaged:
        case kArchiveCrcError:
        case kArchiveTruncated:
            return ZV_SJ("書庫ファイルが壊れているか途中で切れています。もう一度ダウンロードして"
                         "ください。");
        case kArchiveCannotWrite:
            return ZV_SJ("プログラムフォルダに書き込めません。フォルダへの書き込みの権限と、"
                         "ディスクの空き容量をお確かめください。");
        default: // an unsafe name, an unsupported member, beyond the size limits
            return ZV_SJ("VXDデータの書庫ではないか、壊れています。正しい書庫ファイルを開き直すか、"
                         "もう一度ダウンロードしてください。");
        }
    };
    std::string faults, remedies;
    std::vector<const std::string*> said;
    for (const ArchiveError& e : errors) {
        faults += ZV_SJ("・") + e.message + "\r\n";
        const std::string& remedy = remedyOf(e.number);
        if (std::find(said.begin(), said.end(), &remedy) == said.end()) {
            said.push_back(&remedy);
            remedies += remedy + "\r\n";
        }
    }
    return ZV_SJ("データの展開でエラーが発生しました。") + "\r\n\r\n" + faults + "\r\n" + remedies +
           ZV_SJ("読み込み済みのデータはそのまま残っています。");
}

std::string NotLoadedMessage() {
    return ZV_SJ(
        "出馬表・競走馬のデータがないため、レースを表示できません。\r\n\r\n「出馬表+競走馬」"
        "(VXD)データを読み込んでください。");
}

std::string RefusedDayMessage(const std::string& reason) {
    return ZV_SJ("書庫ファイルのデータに誤りがあるため、読み込みを中止しました。\r\n") + reason +
           "\r\n\r\n" +
           ZV_SJ("今までのデータはそのまま残っています。正しいVXDデータをご利用ください。");
}

std::string FileAccessFailedMessage(const std::string& reason) {
    return ZV_SJ("データのファイルを読み書きできなかったため、読み込みを中止しました。\r\n") +
           reason + "\r\n\r\n" +
           ZV_SJ(
               "今までのデータはそのまま残っています。フォルダへの書き込みの権限と、ディスクの空き"
               "容量をお確かめください。");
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

    auto failExtraction = [&](const std::vector<ArchiveError>& errors) {
        result.outcome = ImportOutcome::ExtractionFailed;
        show(ExtractionErrorMessage(errors));
        return result;
    };
    auto refuseDay = [&](const std::string& reason) {
        result.outcome = ImportOutcome::NotLoaded;
        show(RefusedDayMessage(reason));
        return result;
    };
    // A file that cannot be written or read is no fault of the data: say which and why.
    auto refuse = [&](const Error& error) {
        if (error.code != ErrorCode::IoError)
            return refuseDay(error.message);
        result.outcome = ImportOutcome::ExtractionFailed;
        show(FileAccessFailedMessage(error.message));
        return result;
    };

    // 1. Only an archive holding data members is imported.
    const std::string archiveName = toCp932(fs::path(archivePath).filename().string());
    std::error_code sizeError;
    if (isFile(archivePath) && fs::file_size(archivePath, sizeError) > kMaxArchiveBytes &&
        !sizeError)
        return failExtraction({{kArchiveTooLarge, ZV_SJ("書庫ファイルが大きすぎます: ") +
                                                      archiveName + ArchiveLimitText()}});
    const auto archiveBytes = readBytes(archivePath);
    if (!archiveBytes)
        return failExtraction(
            {{kArchiveCannotOpen, ZV_SJ("書庫ファイルを開けません: ") + archiveName}});
    if (!hasDataMember(ListArchive(*archiveBytes))) {
        // An archive whose listing stops at damage may hold the data members further on: say
        // that it is damaged, not that it holds no data.
        if (LooksLikeLhaArchive(*archiveBytes))
            if (DecodedArchive decoded = DecodeArchive(*archiveBytes); !decoded.errors.empty())
                return failExtraction(decoded.errors);
        result.outcome = ImportOutcome::NoDataMembers;
        show(NoDataMembersMessage());
        return result;
    }

    // 2-4. The archive and its companion, all or nothing, into the staging folder.
    const fs::path folder(programFolder);
    RemoveStaleStagingFolders(programFolder);
    StagingFolder staging(folder);
    if (staging.path().empty())
        return failExtraction(
            {{kArchiveCannotWrite, ZV_SJ("展開用の一時フォルダを作成できません")}});
    result.extractedArchives.push_back(archivePath);
    if (auto companion = CompanionArchive(archivePath))
        result.extractedArchives.push_back(*companion);
    ExtractionOutcome extracted =
        ExtractArchives(result.extractedArchives, staging.path().string(), gauge);
    gauge(0);
    if (!extracted.errors.empty())
        return failExtraction(extracted.errors);
    result.leftOutMembers = std::move(extracted.leftOut);

    // 5. Newer layouts and alternative files into place, still in the staging folder.
    const bool oddsConverted = isFile(staging.path() / "vxd_ods.qz3");
    if (auto r = normaliseDataSetFiles(staging.path()); !r)
        return refuse(r.error());
    const std::vector<std::string> staged = filesIn(staging.path());

    // 6. The load, of the new files with those of the day already there.
    if (auto r = borrowDayFiles(folder, staging.path(), staged); !r)
        return refuse(r.error());
    auto report = LoadDataSet(result.day, staging.path().string());
    if (!report)
        return refuse(report.error());
    result.report = *report;
    const bool bringsDay = holds(staged, kHeaderFileName) || holds(staged, kEntryFileName) ||
                           holds(staged, kHorseFileName);
    if (report->loaded && bringsDay)
        if (const std::string fault = dayFault(result.day, *report); !fault.empty())
            return refuseDay(fault);

    // Into the program folder. A day that does not load replaces none: without the header,
    // entries and horse files (an odds archive imported into an empty folder) the files wait
    // there for their day.
    std::vector<std::string> removed;
    if (oddsConverted)
        removed.push_back("vxd_ods2.qz3");
    if (auto r = MoveStagedFiles(staging.path().string(), staged, removed, programFolder); !r)
        return refuse(r.error());
    if (const std::string notice = LeftOutMembersNotice(result.leftOutMembers); !notice.empty())
        show(notice);
    result.outcome = ImportOutcome::NotLoaded;
    // The caller keeps the day it has.
    if (!report->loaded || result.day.raceCount == 0) {
        show(NotLoadedMessage());
        return result;
    }
    if (const std::string notice = LoadNotice(*report); !notice.empty())
        show(notice);
    if (const std::string notice = OddsMismatchNotice(result.day); !notice.empty())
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

std::vector<std::string> RemoveStaleStagingFolders(const std::string& programFolder) {
    std::vector<std::string> removed;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(programFolder, ec)) {
        const std::string name = entry.path().filename().string();
        std::error_code typeError;
        if (name.rfind(kStagingPrefix, 0) != 0 || !entry.is_directory(typeError) ||
            entry.is_symlink(typeError))
            continue;
        const int fd =
            ::open(entry.path().c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        // Held: an import runs in it (this program, another copy or zv-cli). Changed within the
        // last minute: an import may have made it and not yet taken its lock.
        struct stat st {};
        const bool recent = ::fstat(fd, &st) != 0 || std::time(nullptr) - st.st_mtime < 60;
        if (!recent && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            // Files moved aside are the day that was in place when the program stopped
            // mid-move: the user's, kept.
            std::error_code asideError;
            const fs::path aside = entry.path() / ".aside";
            const bool keep =
                fs::is_directory(aside, asideError) && !fs::is_empty(aside, asideError);
            std::error_code removeError;
            if (!keep) {
                fs::remove_all(entry.path(), removeError);
                if (!removeError)
                    removed.push_back(name);
            }
        }
        ::close(fd);
    }
    return removed;
}

} // namespace zv
