#include "download/DownloadRun.h"

#include "archive/DownloadedArchives.h"
#include "dataset/Cp932.h"
#include "download/PurchaseLog.h"

#include <chrono>
#include <filesystem>
#include <thread>

namespace zv {
namespace {

namespace fs = std::filesystem;

struct Hands {
    const DownloadCallbacks& cb;
    void pump() const {
        if (cb.pumpMessages)
            cb.pumpMessages();
    }
    void wait(int ms) const {
        if (cb.sleep)
            cb.sleep(ms);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
    void buttons(bool enabled) const {
        if (cb.setButtonsEnabled)
            cb.setButtonsEnabled(enabled);
    }
};

} // namespace

DownloadResult RunDownload(DownloadWindowState& state, const ServiceConnection& connection,
                           const DownloadCallbacks& callbacks) {
    const Hands hands{callbacks};
    DownloadResult result;
    if (callbacks.confirm && !callbacks.confirm(TotalQuestion(CheckedTotal(state.rows))))
        return result;

    std::error_code ec;
    if (!fs::is_directory(state.saveFolder, ec)) {
        if (!fs::create_directory(state.saveFolder, ec) || ec) {
            result.outcome = DownloadOutcome::FolderNotCreated;
            result.error = "Cannot create directory \"" + state.saveFolder + "\". " + ec.message();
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

    hands.buttons(false);
    for (size_t i = state.rows.size(); i-- > 0;) {
        hands.pump();
        if (!state.rows[i].checked)
            continue;
        const DownloadRow row = state.rows[i];
        if (callbacks.fileStarted)
            callbacks.fileStarted(row.fileName, row.fileName + ZV_SJ("をダウンロード中..."));
        hands.pump();
        const std::string url = row.baseUrl + EncodeFileNameForUrl(row.fileName);
        const std::string localPath = (fs::path(state.saveFolder) / row.fileName).string();
        auto attempt = [&]() -> Result<bool> {
            if (!IsPlainFileName(row.fileName))
                return Error{ErrorCode::IoError, "Cannot create file \"" + localPath + "\"."};
            return RequestFile(connection.http, state.login.provider, state.login.userId,
                               state.login.password, url, localPath, callbacks.progress);
        };
        Result<bool> got = attempt();
        for (int retry = 0; retry < 2 && got && !*got; ++retry) {
            hands.pump();
            hands.wait(1000);
            got = attempt();
        }
        if (got && !*got) {
            const std::string failed =
                row.fileName + ZV_SJ("がダウンロードできませんでした。") + "\r\n\r\n";
            if (!callbacks.confirm ||
                !callbacks.confirm(failed + ZV_SJ("再度ダウンロードを試みますか？"))) {
                hands.buttons(true);
                result.outcome = DownloadOutcome::Stopped;
                return result;
            }
            hands.pump();
            got = attempt();
            if (got && !*got) {
                if (callbacks.inform)
                    callbacks.inform(failed +
                                     ZV_SJ("間をあけて再度ダウンロードを試みてください。"));
                hands.buttons(true);
                result.outcome = DownloadOutcome::Stopped;
                return result;
            }
        }
        if (!got) {
            // The user needs the buttons back to retry or to close the window.
            hands.buttons(true);
            result.outcome = DownloadOutcome::LocalFileError;
            result.error = got.error().message;
            return result;
        }
        result.lastDownloadedPath = localPath;
        result.downloadedPaths.push_back(localPath);
        WritePurchaseLog(connection.programFolder, callbacks.now ? callbacks.now() : LocalNow(),
                         row.fileName, row.priceText, state.login.memberLabel,
                         state.login.provider);
        state.rows.erase(state.rows.begin() + static_cast<std::ptrdiff_t>(i));
        if (callbacks.rowRemoved)
            callbacks.rowRemoved(i);
    }
    result.outcome = DownloadOutcome::Finished;
    // The race cards of the newest day bought, not whichever file the service listed first: an
    // odds archive imported over another day's race cards would show every odds column blank.
    const auto chosen = ChooseArchiveToImport(result.downloadedPaths);
    if (chosen && fs::exists(chosen->path, ec) && callbacks.importArchive)
        callbacks.importArchive(chosen->path);
    return result;
}

std::string DefaultSaveFolder(const std::string& programFolder) {
    return (fs::path(programFolder) / "VXD").string();
}

void CloseDownloadWindow(const std::string& programFolder) {
    std::error_code ec;
    fs::remove(fs::path(programFolder) / kServiceConfigFileName, ec);
}

} // namespace zv
