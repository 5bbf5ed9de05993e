#pragma once
// Where the program keeps its things, decided once at start from the executable's place, the
// environment (ZV_HOME) and the command line (--home DIR, --settings FILE, the archive argument).

#include <QString>
#include <QStringList>

namespace zv::app {

struct StartupOptions {
    QString programFolder; // with a trailing '/'
    QString optionFile;    // the executable's path with the extension ".ini"
    QString settingsFile;  // empty: the platform's user store
    QStringList arguments; // positional arguments; the first is an archive to import at start
};

// Reads `arguments` (argv without the program name) for an executable at `executablePath`.
// --home DIR wins over the environment variable ZV_HOME, which wins over the executable's folder.
StartupOptions parseStartupOptions(const QStringList& arguments, const QString& executablePath,
                                   const QString& environmentHome);

} // namespace zv::app
