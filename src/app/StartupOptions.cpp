/*
 * Turns the command line, the executable's path and the environment into a StartupOptions, and
 * turns that back into the option file layers the core reads. parseStartupOptions first takes the
 * named options out of the arguments. It then asks the program-folder helpers for the program
 * folder, the sample folder, the manual and the option files. optionFilesOf reverses the last
 * step, with the machine's file first.
 */
#include "app/StartupOptions.h"

#include "dataset/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace zv::app {
namespace {

// Absolute, with '/' separators and one trailing '/': a relative "data" run from /opt/zv gives
// "/opt/zv/data/". The root "/" already ends in one and gets none added.
QString withTrailingSlash(const QString& folder) {
    QString out = QDir::fromNativeSeparators(QDir(folder).absolutePath());
    if (!out.endsWith(QLatin1Char('/')))
        out += QLatin1Char('/');
    return out;
}

} // namespace

OptionFiles optionFilesOf(const StartupOptions& options) {
    OptionFiles files;
    // The machine file comes first, so the user's file is read after it. Empty names are skipped,
    // so a copy without a machine file has one layer.
    for (const QString& file : {options.machineOptionFile, options.optionFile})
        if (!file.isEmpty())
            files.layers.push_back(QFile::encodeName(file).toStdString());
    // Set even when empty, so "no user file" passes on as an empty name.
    files.userFile = QFile::encodeName(options.optionFile).toStdString();
    return files;
}

QString findManual(const QString& executableFolder) {
    const std::string folder = QFile::encodeName(executableFolder).toStdString();
    const QString beside = executableFolder + QStringLiteral("/manual/index.html");
    const QString bundled =
        QFile::decodeName(BundledDataFolder(folder).c_str()) + QStringLiteral("/manual/index.html");
    if (QFileInfo::exists(beside))
        return beside;
    // The bundled place is chosen when the manual is there, or for an installed copy even when it
    // is missing. Otherwise the place beside the executable is named.
    if (QFileInfo::exists(bundled) || IsInstalledCopy(folder))
        return bundled;
    return beside;
}

StartupOptions parseStartupOptions(const QStringList& arguments, const QString& executablePath,
                                   const QString& environmentHome) {
    StartupOptions options;
    const QFileInfo executable(executablePath);
    std::optional<std::string> home;
    std::string explicitOptions;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        // Each option takes the next argument as its value. When the option is the last argument,
        // it falls through as positional: {"--home"} alone ends up in options.arguments.
        if (argument == QLatin1String("--home") && i + 1 < arguments.size()) {
            home = QFile::encodeName(arguments[++i]).toStdString();
        } else if (argument == QLatin1String("--options") && i + 1 < arguments.size()) {
            explicitOptions = QFile::encodeName(arguments[++i]).toStdString();
        } else if (argument == QLatin1String("--settings") && i + 1 < arguments.size()) {
            options.settingsFile = arguments[++i];
        } else if (argument == QLatin1String("--screenshot") && i + 1 < arguments.size()) {
            options.screenshotFile = arguments[++i];
        } else {
            options.arguments << argument;
        }
    }
    // Folder names stay in the file system's encoding on their way through the core.
    const std::string executableFolder = QFile::encodeName(executable.absolutePath()).toStdString();
    const std::string installed = InstalledProgramFolder(executableFolder);
    const std::string chosen = ChooseProgramFolder(
        home, QFile::encodeName(environmentHome).toStdString(), executableFolder, installed);
    options.programFolder = withTrailingSlash(QFile::decodeName(chosen.c_str()));
    // The sample folder is set only when the chosen program folder is the installed copy's own.
    if (!installed.empty() && chosen == installed)
        options.sampleFolder =
            QFile::decodeName((BundledDataFolder(executableFolder) + "/sample").c_str());
    options.manualFile = findManual(executable.absolutePath());
    // --settings wins. Otherwise the file comes from XDG_CONFIG_HOME and HOME, either of which
    // passes as an empty string when unset.
    if (options.settingsFile.isEmpty()) {
        const QByteArray xdg = qgetenv("XDG_CONFIG_HOME");
        const QByteArray userHome = qgetenv("HOME");
        options.settingsFile =
            QFile::decodeName(UserSettingsFile(xdg.toStdString(), userHome.toStdString()).c_str());
    }
    const OptionFiles files = LocateOptionFiles(executableFolder, explicitOptions);
    options.optionFile = QFile::decodeName(files.userFile.c_str());
    // A single layer is the user's own file, so a machine file is named only when there are at
    // least two layers, and it is the first.
    if (files.layers.size() > 1)
        options.machineOptionFile = QFile::decodeName(files.layers.front().c_str());
    return options;
}

} // namespace zv::app
