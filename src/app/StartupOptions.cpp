#include "app/StartupOptions.h"

#include "dataset/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace zv::app {
namespace {

QString withTrailingSlash(const QString& folder) {
    QString out = QDir::fromNativeSeparators(QDir(folder).absolutePath());
    if (!out.endsWith(QLatin1Char('/')))
        out += QLatin1Char('/');
    return out;
}

} // namespace

StartupOptions parseStartupOptions(const QStringList& arguments, const QString& executablePath,
                                   const QString& environmentHome) {
    StartupOptions options;
    const QFileInfo executable(executablePath);
    std::optional<std::string> home;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == QLatin1String("--home") && i + 1 < arguments.size()) {
            home = QFile::encodeName(arguments[++i]).toStdString();
        } else if (argument == QLatin1String("--settings") && i + 1 < arguments.size()) {
            options.settingsFile = arguments[++i];
        } else {
            options.arguments << argument;
        }
    }
    // Folder names stay in the file system's encoding on their way through the core.
    options.programFolder = withTrailingSlash(QFile::decodeName(
        ChooseProgramFolder(home, QFile::encodeName(environmentHome).toStdString(),
                            QFile::encodeName(executable.absolutePath()).toStdString())
            .c_str()));
    options.optionFile = executable.absolutePath() + QLatin1Char('/') +
                         executable.completeBaseName() + QStringLiteral(".ini");
    return options;
}

} // namespace zv::app
