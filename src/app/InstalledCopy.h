#pragma once
// What an installed copy does at start beyond what a build folder does: its program folder in the
// user's data folder is made, and while it holds no file the bundled sample day is offered. And the
// main window drawn into a file, to check an installed copy where there is no display.

#include "app/StartupOptions.h"

#include <QString>
#include <functional>

namespace zv::app {

class MainWindow;

enum class FirstStart {
    NotInstalled,   // a build folder, or a folder named by ZV_HOME or --home: nothing to do
    FolderInUse,    // the folder already holds a file
    SampleDeclined, // asked, or answered no at an earlier start; the folder is left empty
    ArchiveGiven,   // started with an archive to import: the user wants that day, not the sample
    SampleCopied,   // the sample day and its course statistics are in the folder
    Failed,         // the folder could not be made or the sample not copied (`error` says why)
};

// The question asked before the sample day is copied.
QString sampleDayQuestion(const QString& programFolder);

// Makes the program folder of an installed copy; when it holds no file (empty folders such as
// Gap/ do not count) asks `askOpenSample` and on yes copies the bundled sample day into it. A no
// is kept in the settings (options.settingsFile) and never asked again; nothing is asked when the
// program was started with an archive (a double-clicked .lzh), which is imported instead.
FirstStart prepareInstalledProgramFolder(const StartupOptions& options,
                                         const std::function<bool(const QString&)>& askOpenSample,
                                         QString* error);

// The same with the question in a message box, failures shown in another.
void offerSampleDayAtFirstStart(const StartupOptions& options);

// Draws `window` as it is on screen into the PNG file `file`: 0, or 1 with the reason on stderr
// (also when it shows no race: a picture of an empty window must not pass for one of a race).
int saveWindowPicture(MainWindow& window, const QString& file);
// The same once the window's long run (an archive named on the command line) has ended; `done`
// is given the result.
void saveWindowPictureWhenReady(MainWindow& window, const QString& file,
                                std::function<void(int)> done);

} // namespace zv::app
