#pragma once
// Where the program keeps its things, decided once at start from the executable's place, the
// environment (ZV_HOME, XDG_DATA_HOME, XDG_CONFIG_HOME) and the command line (--home DIR,
// --options FILE, --settings FILE, --screenshot FILE, the archive argument).

#include "download/OptionFiles.h"

#include <QString>
#include <QStringList>

namespace zv::app {

struct StartupOptions {
    QString programFolder; // with a trailing '/'
    // The option file the user's values are read from last and written to: MrZV.ini beside the
    // executable of a build, ~/.config/mrzv/MrZV.ini installed, or --options FILE. Empty: none.
    QString optionFile;
    // The machine's defaults read before it (/etc/mrzv/MrZV.ini) for an installed copy; empty
    // otherwise.
    QString machineOptionFile;
    // --settings FILE, else mrzv/zv.ini in the user's configuration folder (UserSettingsFile);
    // empty without a home: the platform's user store.
    QString settingsFile;
    QStringList arguments; // positional arguments; the first is an archive to import at start
    // An installed copy on its own folder in the user's data folder: the bundled sample day it
    // may offer at first start. Empty for a build folder or a folder named by ZV_HOME or --home.
    QString sampleFolder;
    QString screenshotFile; // draw the window into this PNG file once shown, then quit
    // The user manual's first page (manual/index.html): beside the executable in a build folder,
    // in the bundled data folder (share/mrzv/manual) of an installed copy; the place where it
    // belongs when it is in neither, so that a message can name it.
    QString manualFile;
};

// The option files to read, machine's first (see OptionFiles.h).
OptionFiles optionFilesOf(const StartupOptions& options);

// Where the manual of an executable in `executableFolder` is, as in StartupOptions::manualFile.
QString findManual(const QString& executableFolder);

// Reads `arguments` (argv without the program name) for an executable at `executablePath`.
// --home DIR wins over the environment variable ZV_HOME, which wins over the executable's folder
// or, for an installed copy, $XDG_DATA_HOME/mrzv.
StartupOptions parseStartupOptions(const QStringList& arguments, const QString& executablePath,
                                   const QString& environmentHome);

} // namespace zv::app
