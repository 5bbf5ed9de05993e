#pragma once
// Every setting that survives between runs: one enumerator each, one table of where it lives.
// On Windows the store is the registry key HKCU\Software\zv; elsewhere an ini file with the
// same groups ("frmMain", "frmKaime", "Data" …). Callers never spell a key.

#include "download/OptionFiles.h"

#include <QString>
#include <QVariant>
#include <memory>

class QSettings;

namespace zv::app {

enum class Setting {
    MainHeight,
    MainHeight2,
    MainWidth,
    MainTop,
    MainLeft,
    Show3Sou,
    AutoResize,
    UserOddsMode,
    DetailLeft,
    DetailTop,
    KaimeLeft,
    KaimeTop,
    DataDir,
    LoginProvider,
    LoginUserId,
    LoginPassword, // enciphered; only where no keyring runs (keyring/ServicePassword.h)
    GraphTop,
    GraphLeft,
    GraphShowPattern,
    GapTop,
    GapLeft,
    HitRateFolder,
    HitRateFrom, // YYYYMMDD, 0: open
    HitRateTo,
    HitRateTop,
    HitRateLeft,
    SampleDayDeclined, // the first start's offer of the sample day was answered no
    Count
};

struct SettingKey {
    const char* group;
    const char* name;
};
SettingKey keyOf(Setting setting);

class SettingsStore {
public:
    // `iniFile` empty: the user's store of the platform (registry on Windows, ini file elsewhere).
    explicit SettingsStore(const QString& iniFile = {});
    ~SettingsStore();

    bool contains(Setting setting) const;
    int readInt(Setting setting, int fallback) const;
    bool readBool(Setting setting, bool fallback) const;
    QString readText(Setting setting, const QString& fallback = {}) const;

    void writeInt(Setting setting, int value);
    // Booleans are stored as 1 and 0, as the registry ini class writes them.
    void writeBool(Setting setting, bool value);
    void writeText(Setting setting, const QString& value);
    void remove(Setting setting);
    void sync();

    QString location() const;

private:
    std::unique_ptr<QSettings> settings_;
    QVariant value(Setting setting) const;
};

// "DeveloperMode" of section "Option" in the option files (false when absent).
bool readDeveloperMode(const OptionFiles& optionFiles);
// A text of section "Option" in the option files (empty when absent), trimmed:
// "ServiceHost", the host of the service's configuration file, "ServiceConfigHttps" ("0": that
// file over plain HTTP), "TrustedHosts", hosts trusted with the credentials besides the
// configuration host's domain, and "CaFile", certificate authorities to trust besides the
// system's, for a test service or a company network.
QString readOptionText(const OptionFiles& optionFiles, const char* name);

} // namespace zv::app
