#include "app/StartupOptions.h"

#include <QDir>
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
    QString home = environmentHome;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == QLatin1String("--home") && i + 1 < arguments.size()) {
            home = arguments[++i];
        } else if (argument == QLatin1String("--settings") && i + 1 < arguments.size()) {
            options.settingsFile = arguments[++i];
        } else {
            options.arguments << argument;
        }
    }
    options.programFolder = withTrailingSlash(home.isEmpty() ? executable.absolutePath() : home);
    options.optionFile = executable.absolutePath() + QLatin1Char('/') +
                         executable.completeBaseName() + QStringLiteral(".ini");
    return options;
}

} // namespace zv::app
