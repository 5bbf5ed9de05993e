/*
 * Maps each Setting enumerator to a group and name through one table indexed by the enumerator,
 * and reads and writes values through a single QSettings whose backend the constructor picks.
 * Reads are lenient: numbers are parsed from trimmed text with a fallback, and booleans accept
 * true or false in any case, or any integer. Writes store booleans as 1 and 0. Two helpers read
 * values of the option files through OptionValues.
 */
#include "app/Settings.h"

#include <QFile>
#include <QSettings>
#include <array>

namespace zv::app {
namespace {

// Row i is the key of enumerator i, because keyOf indexes the table by the enumerator's value. A
// new setting needs its row at the same position as its enumerator.
constexpr std::array<SettingKey, static_cast<size_t>(Setting::Count)> kKeys{{
    {"frmMain", "Height"},
    {"frmMain", "Height2"},
    {"frmMain", "Width"},
    {"frmMain", "Top"},
    {"frmMain", "Left"},
    {"frmMain", "Show3Sou"},
    {"frmMain", "AutoResize"},
    {"frmMain", "UserOddsMode"},
    {"frmDetail", "Left"},
    {"frmDetail", "Top"},
    {"frmKaime", "Left"},
    {"frmKaime", "Top"},
    {"Data", "Dir"},
    {"Data", "Provider"},
    {"Data", "UserID"},
    {"Data", "Password"},
    {"frmGraph", "Top"},
    {"frmGraph", "Left"},
    {"frmGraph", "ShowPattern"},
    {"frmGap", "Top"},
    {"frmGap", "Left"},
    {"frmHitRate", "Folder"},
    {"frmHitRate", "From"},
    {"frmHitRate", "To"},
    {"frmHitRate", "Top"},
    {"frmHitRate", "Left"},
    {"Data", "SampleDeclined"},
}};

// For example, MainHeight gives "frmMain/Height"; QSettings treats the slash as the group
// separator.
QString path(Setting setting) {
    const SettingKey key = keyOf(setting);
    return QString::fromLatin1(key.group) + QLatin1Char('/') + QString::fromLatin1(key.name);
}

// An absent value gives the fallback. " True" gives true, "0" gives false, "2" gives true, and
// "yes" falls back.
bool toBool(const QVariant& value, bool fallback) {
    if (!value.isValid())
        return fallback;
    const QString text = value.toString().trimmed().toLower();
    if (text == QLatin1String("true"))
        return true;
    if (text == QLatin1String("false"))
        return false;
    bool ok = false;
    const int number = text.toInt(&ok);
    return ok ? number != 0 : fallback;
}

} // namespace

// The argument must be a real setting, below Count, since the index is not checked.
SettingKey keyOf(Setting setting) {
    return kKeys[static_cast<size_t>(setting)];
}

// An ini path is used when one is given; otherwise each platform uses its per-user store.
SettingsStore::SettingsStore(const QString& iniFile) {
    if (!iniFile.isEmpty()) {
        settings_ = std::make_unique<QSettings>(iniFile, QSettings::IniFormat);
    } else {
#ifdef Q_OS_WIN
        settings_ = std::make_unique<QSettings>(QStringLiteral("HKEY_CURRENT_USER\\Software\\zv"),
                                                QSettings::NativeFormat);
#else
        settings_ = std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                                QStringLiteral("zv"));
#endif
    }
}

SettingsStore::~SettingsStore() = default;

QVariant SettingsStore::value(Setting setting) const {
    return settings_->value(path(setting));
}

bool SettingsStore::contains(Setting setting) const {
    return settings_->contains(path(setting));
}

int SettingsStore::readInt(Setting setting, int fallback) const {
    bool ok = false;
    // Going through text accepts " 12 " as 12; a value that does not parse gives the fallback.
    const int number = value(setting).toString().trimmed().toInt(&ok);
    return ok ? number : fallback;
}

bool SettingsStore::readBool(Setting setting, bool fallback) const {
    return toBool(value(setting), fallback);
}

QString SettingsStore::readText(Setting setting, const QString& fallback) const {
    const QVariant stored = value(setting);
    // A stored empty string is returned as it is; only an absent value gives the fallback.
    return stored.isValid() ? stored.toString() : fallback;
}

void SettingsStore::writeInt(Setting setting, int value) {
    settings_->setValue(path(setting), value);
}

void SettingsStore::writeBool(Setting setting, bool value) {
    settings_->setValue(path(setting), value ? 1 : 0);
}

void SettingsStore::writeText(Setting setting, const QString& value) {
    settings_->setValue(path(setting), value);
}

void SettingsStore::remove(Setting setting) {
    settings_->remove(path(setting));
}

void SettingsStore::sync() {
    settings_->sync();
}

QString SettingsStore::location() const {
    return settings_->fileName();
}

bool readDeveloperMode(const OptionFiles& optionFiles) {
    // An absent option arrives as empty text, which parses as no number, so developer mode stays
    // off; "1" or "true" turns it on.
    return toBool(QString::fromStdString(OptionValues::Read(optionFiles).Value("DeveloperMode")),
                  false);
}

} // namespace zv::app

namespace zv::app {

QString readOptionText(const OptionFiles& optionFiles, const char* name) {
    // The option text is decoded as UTF-8.
    return QString::fromUtf8(OptionValues::Read(optionFiles).Value(name));
}

} // namespace zv::app
