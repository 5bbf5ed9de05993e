// The settings file (--settings FILE, or ~/.config/zv.ini) as the user or another program left
// it: every setting reads as its value or its fallback, and a value written then reads back the
// same after the store is opened again, whatever else the file holds.
#include "app/Settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cstdlib>
#include <unistd.h>

namespace {

void check(bool condition) {
    if (!condition)
        std::abort();
}

const QString& file() {
    static const QString path =
        QDir::temp().filePath(QStringLiteral("zv-fuzz-settings-%1.ini").arg(getpid()));
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    {
        QFile out(file());
        check(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    using zv::app::Setting;
    {
        zv::app::SettingsStore store(file());
        for (int s = 0; s < static_cast<int>(Setting::Count); ++s) {
            const auto setting = static_cast<Setting>(s);
            store.readInt(setting, -7);
            store.readBool(setting, true);
            store.readText(setting, QStringLiteral("x"));
        }
        const std::string path = QFile::encodeName(file()).toStdString();
        zv::app::readDeveloperMode(zv::OptionFiles{{path}, path});
        store.writeInt(Setting::MainHeight, 613);
        store.writeBool(Setting::Show3Sou, true);
        store.writeText(Setting::DataDir, QStringLiteral("C:\\データ\\"));
        store.sync();
    }
    zv::app::SettingsStore reopened(file());
    check(reopened.readInt(Setting::MainHeight, -1) == 613);
    check(reopened.readBool(Setting::Show3Sou, false));
    check(reopened.readText(Setting::DataDir) == QStringLiteral("C:\\データ\\"));
    return 0;
}
