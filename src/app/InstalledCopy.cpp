/*
 * Prepares an installed copy's program folder at start, and draws the main window into a PNG so it
 * can be checked without a display. prepareInstalledProgramFolder runs its checks in a fixed order
 * and asks its question through a callback, which offerSampleDayAtFirstStart fills with a message
 * box; only a no is stored. saveWindowPictureWhenReady defers saveWindowPicture until the window's
 * long run has finished.
 */
#include "app/InstalledCopy.h"

#include "app/MainWindow.h"
#include "app/Settings.h"
#include "dataset/SystemText.h"
#include "ui/QtText.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPixmap>
#include <QTextStream>
#include <QWidget>
#include <filesystem>

namespace zv::app {

namespace fs = std::filesystem;

namespace {

// The window makes empty folders (Gap/) in any program folder it opens; only files mean the
// folder is in use.
bool holdsAFile(const fs::path& folder) {
    std::error_code ec;
    // increment(ec) keeps errors from throwing. A read error ends the loop and returns true, so an
    // unreadable folder counts as in use and gets no sample. An empty tree returns false.
    for (auto it = fs::recursive_directory_iterator(folder, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_directory(ec))
            return true;
    }
    return bool(ec);
}

} // namespace

QString sampleDayQuestion(const QString& programFolder) {
    return QStringLiteral(
               "Mr.ZV へようこそ。\nサンプルの開催日（レースデータとコース別成績）を開きますか？\n"
               "プログラムフォルダ %1 にコピーして表示します。")
        .arg(QDir::toNativeSeparators(programFolder));
}

FirstStart prepareInstalledProgramFolder(const StartupOptions& options,
                                         const std::function<bool(const QString&)>& askOpenSample,
                                         QString* error) {
    if (options.sampleFolder.isEmpty())
        return FirstStart::NotInstalled;
    const fs::path folder(QFile::encodeName(options.programFolder).toStdString());
    std::error_code ec;
    fs::create_directories(folder, ec);
    // The is_directory check also fails a path that exists but is not a folder.
    if (ec || !fs::is_directory(folder)) {
        if (error)
            *error = QStringLiteral("プログラムフォルダ %1 を作成できませんでした: %2")
                         .arg(options.programFolder, ui::fromCp932(SystemReason(ec)));
        return FirstStart::Failed;
    }
    // This is checked before the archive argument, so a folder in use reports FolderInUse even
    // when an archive was given.
    if (holdsAFile(folder))
        return FirstStart::FolderInUse;
    if (!options.arguments.isEmpty())
        return FirstStart::ArchiveGiven;
    SettingsStore settings(options.settingsFile);
    if (settings.readBool(Setting::SampleDayDeclined, false))
        return FirstStart::SampleDeclined;
    const fs::path sample(QFile::encodeName(options.sampleFolder).toStdString());
    // A missing bundle counts as declined but writes no setting, so the question can still come at
    // a later start.
    if (!fs::is_directory(sample, ec))
        return FirstStart::SampleDeclined;
    if (!askOpenSample(sampleDayQuestion(options.programFolder))) {
        settings.writeBool(Setting::SampleDayDeclined, true);
        settings.sync();
        return FirstStart::SampleDeclined;
    }
    // skip_existing keeps anything already present. At this point the folder holds only empty
    // folders, and these merge with the sample's.
    fs::copy(sample, folder, fs::copy_options::recursive | fs::copy_options::skip_existing, ec);
    if (ec) {
        if (error)
            *error = QStringLiteral("サンプルの開催日をコピーできませんでした: %1")
                         .arg(ui::fromCp932(SystemReason(ec)));
        return FirstStart::Failed;
    }
    // The bundled files are read-only; the copies are the user's own.
    for (const auto& entry : fs::recursive_directory_iterator(folder, ec))
        fs::permissions(entry.path(), fs::perms::owner_write, fs::perm_options::add, ec);
    // Failures while adding owner write permission are ignored, and the result stays SampleCopied.
    return FirstStart::SampleCopied;
}

void offerSampleDayAtFirstStart(const StartupOptions& options) {
    // A run that draws the window for a check has no one to answer.
    if (!options.screenshotFile.isEmpty())
        return;
    QString error;
    const FirstStart result = prepareInstalledProgramFolder(
        options,
        [](const QString& question) {
            return QMessageBox::question(nullptr, QStringLiteral("Mr.ZV"), question,
                                         QMessageBox::Yes | QMessageBox::No,
                                         QMessageBox::Yes) == QMessageBox::Yes;
        },
        &error);
    // Only Failed is shown; every other outcome passes silently.
    if (result == FirstStart::Failed)
        QMessageBox::warning(nullptr, QStringLiteral("Mr.ZV"), error);
}

int saveWindowPicture(MainWindow& window, const QString& file) {
    // The layouts the last changes asked for are made before the window is drawn.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // A negative currentRace() means no race is shown, and then no file is written.
    if (window.currentRace() < 0) {
        QTextStream(stderr) << "no race is shown (no race day in " << window.programFolder()
                            << ")\n";
        return 1;
    }
    if (!window.grab().save(file, "PNG")) {
        QTextStream(stderr) << "cannot write " << file << '\n';
        return 1;
    }
    return 0;
}

void saveWindowPictureWhenReady(MainWindow& window, const QString& file,
                                std::function<void(int)> done) {
    LongRunController* runs = window.longRuns();
    // When the controller is idle, `done` runs at once within this call. Otherwise the one-shot
    // connection runs it at the next finished, which is emitted before any queued import starts.
    // The window is the connection's context, so the connection is dropped if the window goes
    // first.
    if (!runs->busy()) {
        done(saveWindowPicture(window, file));
        return;
    }
    QObject::connect(
        runs, &LongRunController::finished, &window,
        [&window, file, done = std::move(done)] { done(saveWindowPicture(window, file)); },
        Qt::SingleShotConnection);
}

} // namespace zv::app
