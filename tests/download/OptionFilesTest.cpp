// Where the option file is looked for, how its layers combine, and how a value is written back.
#include "download/OptionFiles.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace zv {
namespace {

// The layers are listed from lowest to highest. A build uses only the file beside the executable.
// An installed program reads /etc first and then the user's file, with a relative XDG_CONFIG_HOME
// falling back to ~/.config. Without a home there is no user file, and an explicit file replaces
// all the others.
TEST(OptionFiles, WhereTheyAreLookedFor) {
    struct Case {
        const char* name;
        bool installed;
        std::string explicitFile, xdg, home;
        std::vector<std::string> layers;
        std::string userFile;
    } cases[] = {
        {"a build keeps the file beside its executable", false, "", "/x", "/home/u",
         {"/opt/zv/MrZV.ini"}, "/opt/zv/MrZV.ini"},
        {"installed: the machine's defaults, then the user's own", true, "", "/cfg", "/home/u",
         {"/etc/mrzv/MrZV.ini", "/cfg/mrzv/MrZV.ini"}, "/cfg/mrzv/MrZV.ini"},
        {"a relative XDG_CONFIG_HOME is ignored", true, "", "cfg", "/home/u",
         {"/etc/mrzv/MrZV.ini", "/home/u/.config/mrzv/MrZV.ini"},
         "/home/u/.config/mrzv/MrZV.ini"},
        {"without a home only the machine's", true, "", "", "", {"/etc/mrzv/MrZV.ini"}, ""},
        {"--options names the only one", true, "/srv/team.ini", "/cfg", "/home/u",
         {"/srv/team.ini"}, "/srv/team.ini"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first argument is the executable's directory, which only the build case uses.
        const OptionFiles files = LocateOptionFiles("/opt/zv", c.installed, c.explicitFile, c.xdg,
                                                    c.home);
        EXPECT_EQ(files.layers, c.layers);
        EXPECT_EQ(files.userFile, c.userFile);
    }
}

// Section and key names match regardless of case, and quotes around a value are dropped.
TEST(OptionFiles, TheUsersValuesOverTheMachinesDefaults) {
    test::TempDir dir;
    const std::string machine = (dir.path() / "machine.ini").string();
    const std::string user = (dir.path() / "user.ini").string();
    test::writeFileBytes(machine, "; for every user of this machine\r\n"
                                  "[Option]\r\n"
                                  "ServiceHost=vxd.example:443\r\n"
                                  "TrustedHosts = a.example, b.example \r\n"
                                  "CaFile=/etc/ssl/team.pem\r\n"
                                  "[Other]\r\nDeveloperMode=1\r\n");
    // The user file uses bare LF while the machine file uses CRLF, and both must be read.
    test::writeFileBytes(user, "[option]\nservicehost = \"test.example:8443\"\n"
                               "HistoryPassword= two blanks \n");
    const OptionValues values =
        OptionValues::Read({{machine, user, (dir.path() / "missing.ini").string()}, user});
    EXPECT_EQ(values.Value("ServiceHost"), "test.example:8443");
    // Value trims the blanks around the whole value but keeps the ones inside it.
    EXPECT_EQ(values.Value("TrustedHosts"), "a.example, b.example");
    EXPECT_EQ(values.Value("CaFile"), "/etc/ssl/team.pem");
    // Only keys in [Option] count, so the one in [Other] is not seen.
    EXPECT_FALSE(values.Has("DeveloperMode")); // another section's
    EXPECT_EQ(values.RawValue("HistoryPassword"), " two blanks ");
    EXPECT_EQ(values.Value("HistoryPassword"), "two blanks");
    EXPECT_EQ(values.Value("Missing"), "");
}

TEST(OptionFiles, SetOptionValueKeepsTheRestOfTheFile) {
    // ServiceHost also appears in [Other], and that line must stay untouched in every case.
    const std::string file = "; kept\n[Other]\nServiceHost=other\n[Option]\nCaFile=/a.pem\n"
                             "ServiceHost=old:1\n\n[Last]\nx=1\n";
    struct Case {
        const char* name;
        std::string before, key, value, after;
    } cases[] = {
        {"replaced where it stands", file, "servicehost", "new:2",
         "; kept\n[Other]\nServiceHost=other\n[Option]\nCaFile=/a.pem\nservicehost=new:2\n\n"
         "[Last]\nx=1\n"},
        {"added after the section's last line", file, "TrustedHosts", "t.example",
         "; kept\n[Other]\nServiceHost=other\n[Option]\nCaFile=/a.pem\nServiceHost=old:1\n"
         "TrustedHosts=t.example\n\n[Last]\nx=1\n"},
        {"an empty value removes the line", file, "CaFile", "",
         "; kept\n[Other]\nServiceHost=other\n[Option]\nServiceHost=old:1\n\n[Last]\nx=1\n"},
        {"a file without the section gets it", "[Other]\nx=1", "ServiceHost", "h:1",
         "[Other]\nx=1\n[Option]\nServiceHost=h:1\n"},
        {"an empty file", "", "ServiceHost", "h:1", "[Option]\nServiceHost=h:1\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A replaced line takes the caller's spelling of the key. An added key goes after the
        // section's last line but before the blank line, and an input without a final newline gets
        // one before the new section.
        const std::string after = SetOptionValue(c.before, c.key, c.value);
        EXPECT_EQ(after, c.after);
        // Reading the result back must give the value, including "" for a removed line.
        EXPECT_EQ(OptionValues::Parse(after).Value(c.key), c.value);
    }
}

// The settings an earlier version kept in ~/.config/zv.ini move once into the program's folder.
TEST(OptionFiles, OldSettingsFileMovesOnce) {
    test::TempDir config;
    test::writeFileBytes(config.path() / "zv.ini", "[frmMain]\nTop=10\n");
    // The old file is moved into mrzv/zv.ini under the given folder.
    const std::string file = UserSettingsFile(config.str(), "/nonexistent");
    EXPECT_EQ(file, (config.path() / "mrzv/zv.ini").string());
    EXPECT_EQ(test::readFileBytes(file), "[frmMain]\nTop=10\n");
    EXPECT_FALSE(std::filesystem::exists(config.path() / "zv.ini"));
    // A newer file is never replaced by an old one found later.
    test::writeFileBytes(config.path() / "zv.ini", "[frmMain]\nTop=99\n");
    // A second call, with an old zv.ini present again, returns the same path and leaves the moved
    // file's contents as they were.
    EXPECT_EQ(UserSettingsFile(config.str(), ""), file);
    EXPECT_EQ(test::readFileBytes(file), "[frmMain]\nTop=10\n");
}

} // namespace
} // namespace zv
