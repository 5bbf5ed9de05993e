/*
 * Buys the checked rows. It confirms the total, makes sure the save folder exists and credentials
 * are present, then downloads each checked row bottom-up into a hidden part file. The part file is
 * renamed into place only once ArchivePorblem finds it whole, then the purchase is logged and the
 * row removed. DownloadCallbacks carry progress and questions to the user, and Hands supplies
 * defaults for the sleep and running callbacks when they are absent. At the end, the archive
 * ChooseArchiveToImport picks is handed to importArchive.
 */
#include "download/DownloadRun.h"

#include "archive/DownloadedArchives.h"
#include "dataset/Cp932.h"
#include "dataset/SystemText.h"
#include "download/ArchiveCheck.h"
#include "download/PurchaseLog.h"

#include <chrono>
#include <filesystem>
#include <thread>

namespace zv {
namespace {

namespace fs = std::filesystem;

struct Hands {
    const DownloadCallbacks& cb;
    // Without a sleep callback the thread itself sleeps.
    void wait(int ms) const {
        if (cb.sleep)
            cb.sleep(ms);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
    void running(bool on) const {
        if (cb.runningChanged)
            cb.runningChanged(on);
    }
};

} // namespace

DownloadResult RunDownload(DownloadSession& state, const ServiceConnection& connection,
                           const DownloadCallbacks& callbacks) {
    const Hands hands{callbacks};
    DownloadResult result;
    // Without a confirm callback the run goes ahead unasked; a refusal returns before anything is
    // created or downloaded.
    if (callbacks.confirm && !callbacks.confirm(TotalQuestion(CheckedTotal(state.rows))))
        return result;

    std::error_code ec;
    if (!fs::is_directory(state.saveFolder, ec)) {
        // create_directory makes only the last folder, so a missing parent, or a file standing at
        // that path, fails here with the system reason.
        if (!fs::create_directory(state.saveFolder, ec) || ec) {
            result.outcome = DownloadOutcome::FolderNotCreated;
            result.error = ZV_SJ("フォルダ「") + toCp932(state.saveFolder) +
                           ZV_SJ("」を作成できません(") + SystemReason(ec) + ZV_SJ(")。");
            return result;
        }
    }
    if (state.login.userId.empty() || state.login.password.empty()) {
        if (callbacks.inform)
            callbacks.inform(
                ZV_SJ("なんらかの理由でユーザーIDまたはパスワードが取得できませんでした。"));
        result.outcome = DownloadOutcome::NoCredentials;
        return result;
    }

    const HttpOptions http = ServiceHttp(connection);
    hands.running(true);
    // Rows are walked from the bottom, so erasing row i leaves the indices of the rows still to
    // visit (all above it) unchanged; rowRemoved gets that same index.
    for (size_t i = state.rows.size(); i-- > 0;) {
        if (!state.rows[i].checked)
            continue;
        // A copy, because this row is erased from state.rows later in the same iteration.
        const DownloadRow row = state.rows[i];
        if (callbacks.fileStarted)
            callbacks.fileStarted(row.fileName, row.fileName + ZV_SJ("をダウンロード中..."));
        const std::string url = row.baseUrl + EncodeFileNameForUrl(row.fileName);
        const std::string localPath = (fs::path(state.saveFolder) / row.fileName).string();
        // The body goes to a hidden name beside it and takes the file's name only once it is a
        // whole archive: a cut or false file is never kept, logged or offered as saved.
        const std::string partPath =
            (fs::path(state.saveFolder) / ("." + row.fileName + ".part")).string();
        TransferReport report;
        auto attempt = [&]() -> Result<bool> {
            // Each attempt starts with an empty report, so a failure reason from the previous try
            // is not carried over.
            report = {};
            std::error_code ec;
            // A refused name, or a folder at the target path, gives an Error rather than false, so
            // it is never retried and ends the run as LocalFileError.
            if (!IsPlainFileName(row.fileName) ||
                fs::is_directory(fs::symlink_status(localPath, ec)))
                return Error{ErrorCode::IoError, ZV_SJ("ファイル「") + toCp932(localPath) +
                                                     ZV_SJ("」を作成できません。")};
            fs::remove(partPath, ec); // a link left there is removed, never followed
            Result<bool> got =
                RequestFile(http, state.login.provider, state.login.userId, state.login.password,
                            url, partPath, callbacks.progress, FileKind::Archive, &report);
            // A transport Error or a false result is passed up unchanged; only true goes on to the
            // archive check.
            if (!got || !*got)
                return got;
            if (const auto problem = ArchiveProblem(partPath)) {
                fs::remove(partPath, ec);
                report.failure = TransferFailure::NotAnArchive;
                report.detail = *problem;
                // This returns false rather than an Error, so a broken archive is retried like a
                // failed transfer.
                return false;
            }
            // rename replaces a file already at localPath; a folder there was refused above.
            fs::rename(partPath, localPath, ec);
            if (ec) {
                const std::string reason = SystemReason(ec);
                fs::remove(partPath, ec);
                return Error{ErrorCode::IoError, ZV_SJ("ファイル「") + toCp932(localPath) +
                                                     ZV_SJ("」を作成できません(") + reason +
                                                     ZV_SJ(")。")};
            }
            return true;
        };
        Result<bool> got = attempt();
        // Up to two automatic retries a second apart, three attempts in all. A cancel or an
        // untrusted host stops at once, since another try would meet the same answer.
        for (int retry = 0; retry < 2 && got && !*got; ++retry) {
            if (report.failure == TransferFailure::Cancelled ||
                report.failure == TransferFailure::UntrustedHost)
                break;
            hands.wait(1000);
            got = attempt();
        }
        auto failed = [&] {
            std::string text =
                row.fileName + ZV_SJ("がダウンロードできませんでした。") + "\r\n\r\n";
            const std::string cause = DescribeTransferFailure(report);
            if (!cause.empty()) {
                text += cause;
                if (report.failure == TransferFailure::NotAnArchive)
                    text += "(" + report.detail + ")" +
                            ZV_SJ("ファイルは削除し、購入記録にも書いていません。");
                text += "\r\n\r\n";
            }
            return text;
        };
        // Once the automatic tries are used up, the user is asked once, and a missing confirm
        // callback counts as no. If that extra attempt also fails, the run stops; rows bought
        // before it are already logged and removed.
        if (got && !*got) {
            if (!callbacks.confirm ||
                !callbacks.confirm(failed() + ZV_SJ("再度ダウンロードを試みますか？"))) {
                hands.running(false);
                result.outcome = DownloadOutcome::Stopped;
                return result;
            }
            got = attempt();
            if (got && !*got) {
                if (callbacks.inform)
                    callbacks.inform(failed() +
                                     ZV_SJ("間をあけて再度ダウンロードを試みてください。"));
                hands.running(false);
                result.outcome = DownloadOutcome::Stopped;
                return result;
            }
        }
        // An Error from the local checks, RequestFile or the rename ends the run without asking
        // the user.
        if (!got) {
            // The purchase is over: the user may retry or end the session.
            hands.running(false);
            result.outcome = DownloadOutcome::LocalFileError;
            result.error = got.error().message;
            return result;
        }
        result.lastDownloadedPath = localPath;
        result.downloadedPaths.push_back(localPath);
        // The log time comes from the now callback when one is given, otherwise from LocalNow.
        const std::tm when = callbacks.now ? callbacks.now() : LocalNow();
        if (const auto problem =
                WritePurchaseLog(connection.programFolder, when, row.fileName, row.priceText,
                                 state.login.memberLabel, state.login.provider)) {
            // The file is bought whether or not the log takes the line: the user keeps it.
            if (callbacks.inform)
                callbacks.inform(row.fileName +
                                 ZV_SJ("の購入を購入記録(kakin.log)に書き込めません"
                                       "でした(") +
                                 *problem + ")" + ZV_SJ("。") + "\r\n\r\n" +
                                 ZV_SJ("購入の記録として次の行を控えておいてください:") + "\r\n" +
                                 PurchaseLogLine(when, row.fileName, row.priceText,
                                                 state.login.memberLabel, state.login.provider));
        }
        // Only a bought row is erased; unchecked rows stay in the list.
        state.rows.erase(state.rows.begin() + static_cast<std::ptrdiff_t>(i));
        if (callbacks.rowRemoved)
            callbacks.rowRemoved(i);
    }
    result.outcome = DownloadOutcome::Finished;
    // The race cards that stood highest, not odds listed above them: an odds archive imported
    // over another day's race cards would show every odds column blank.
    const auto chosen = ChooseArchiveToImport(result.downloadedPaths);
    // The chosen file is imported only while it still exists and an importArchive callback is
    // given; ec here is the one declared before the loop.
    if (chosen && fs::exists(chosen->path, ec) && callbacks.importArchive)
        callbacks.importArchive(chosen->path);
    return result;
}

std::string DefaultSaveFolder(const std::string& programFolder) {
    return (fs::path(programFolder) / "VXD").string();
}

void EndDownloadSession(const std::string& programFolder) {
    std::error_code ec;
    // Removing the service configuration file ends the session; a missing file only sets ec, which
    // is ignored.
    fs::remove(fs::path(programFolder) / kServiceConfigFileName, ec);
}

} // namespace zv
