/*
 * Checks how the program folder is chosen and how an installed copy is recognised.
 * ChooseProgramFolder is tested as a pure function of its four inputs, and UserProgramFolder as a
 * function of the XDG and home values. IsInstalledCopy is checked against real folders that
 * InstalledCopyTest creates, with chosen permissions, under a fresh temporary root and removes
 * afterwards. Because root passes every permission check, asOrdinaryUser runs those checks in a
 * child process that has given up root. The last test reads and restores ZV_HOME around
 * ResolveProgramFolder.
 */
#include "dataset/ProgramFolder.h"

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zv {
namespace {

namespace fs = std::filesystem;

// The order is: a non-empty option, then a non-empty environment value, then a non-empty installed
// folder, and only then the executable folder.
TEST(ProgramFolder, OptionThenEnvironmentThenExecutableFolder) {
    struct Case {
        const char* name;
        std::optional<std::string> option;
        std::string environment;
        std::string installed;
        std::string expected;
    } cases[] = {
        {"nothing given: the executable's folder", std::nullopt, "", "", "/opt/zv"},
        {"environment", std::nullopt, "/srv/zv", "", "/srv/zv"},
        {"option wins over the environment", std::string("/h"), "/srv/zv", "", "/h"},
        {"an empty option counts as none", std::string(""), "/srv/zv", "", "/srv/zv"},
        {"installed: the user's folder", std::nullopt, "", "/home/u/.local/share/mrzv",
         "/home/u/.local/share/mrzv"},
        {"installed: the environment still wins", std::nullopt, "/srv/zv",
         "/home/u/.local/share/mrzv", "/srv/zv"},
        {"installed: the option still wins", std::string("/h"), "/srv/zv",
         "/home/u/.local/share/mrzv", "/h"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // "/opt/zv" stands for the executable's folder, so it is the expected result whenever the
        // other three inputs are empty.
        EXPECT_EQ(ChooseProgramFolder(c.option, c.environment, "/opt/zv", c.installed), c.expected);
    }
}

// With XDG and home both empty there is nothing to build on, and the result is empty, not a
// relative path.
TEST(ProgramFolder, UserFolderFollowsXdgDataHome) {
    struct Case {
        const char* xdg;
        const char* home;
        const char* expected;
    } cases[] = {
        {"/x/data", "/home/u", "/x/data/mrzv"},
        {"", "/home/u", "/home/u/.local/share/mrzv"},
        {"relative/data", "/home/u", "/home/u/.local/share/mrzv"}, // not absolute: ignored
        {"", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.xdg) + " | " + c.home);
        EXPECT_EQ(UserProgramFolder(c.xdg, c.home), c.expected);
    }
}

// Every test gets its own mkdtemp root, so folders with odd permissions never leak between tests.
class InstalledCopyTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp rewrites the XXXXXX in place, so the pattern must be a writable array, not a
        // string literal.
        char pattern[] = "/tmp/zv-program-folder-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root_ = pattern;
        // Reachable by the unprivileged user the checks below may run as.
        fs::permissions(root_, fs::perms::all);
    }
    // Every entry gets owner rights back before remove_all, so a folder left without them cannot
    // stop the cleanup. The error_code overloads keep TearDown from throwing.
    void TearDown() override {
        std::error_code ec;
        for (const auto& entry : fs::recursive_directory_iterator(root_, ec))
            fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(root_, ec);
    }
    // Only the last folder of `name` gets `perms`; any parents are created with default
    // permissions.
    std::string folder(const std::string& name, fs::perms perms) {
        const fs::path path = root_ / name;
        fs::create_directories(path);
        fs::permissions(path, perms);
        return path.string();
    }
    fs::path root_;
};

// Run `check` as a user that cannot write everywhere: root passes every permission check, so
// as root it runs in a child that has dropped to nobody.
bool asOrdinaryUser(const std::function<bool()>& check) {
    if (::geteuid() != 0)
        return check();
    const pid_t child = ::fork();
    if (child == 0) {
        // The group is set before the user, because once the user id is dropped the process may no
        // longer change its group. Exit code 2 marks a failed drop, and the parent counts it as a
        // failed check.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(2);
        ::_exit(check() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child that crashes or does not exit normally counts as false, just like a check that
    // returns false.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// "usr/bin" gives others read and execute but no write, so for an ordinary user it is read-only
// and counts as installed. A writable folder or a missing one does not.
TEST_F(InstalledCopyTest, ReadOnlyExecutableFolderIsAnInstalledCopy) {
    const std::string system =
        folder("usr/bin", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
    const std::string build = folder("build/bin", fs::perms::all);
    const std::string missing = (root_ / "gone/bin").string();
    EXPECT_TRUE(asOrdinaryUser([&] { return IsInstalledCopy(system); }));
    EXPECT_TRUE(asOrdinaryUser([&] { return !IsInstalledCopy(build); }));
    EXPECT_TRUE(asOrdinaryUser([&] { return !IsInstalledCopy(missing); }));
    // The same check for this user: a writable build folder stays the program folder.
    EXPECT_FALSE(IsInstalledCopy(build));
}

// A writable bin folder alone is not an installed copy. Creating the sample folder under
// ../share/mrzv, the folder BundledDataFolder names, turns it into one.
TEST_F(InstalledCopyTest, BundledFilesBesideTheExecutableMakeAnInstalledCopy) {
    // Root can write into /usr/bin; the sample day in ../share/mrzv still tells it is installed.
    const std::string bin = folder("prefix/bin", fs::perms::all);
    EXPECT_FALSE(IsInstalledCopy(bin));
    EXPECT_EQ(BundledDataFolder(bin), (root_ / "prefix/share/mrzv").string());
    folder("prefix/share/mrzv/sample", fs::perms::all);
    EXPECT_TRUE(IsInstalledCopy(bin));
}

// ZV_HOME is restored at the end. The checks use EXPECT, not ASSERT, so a failure does not skip
// the restore and affect later tests.
TEST(ProgramFolder, ThisProcessRunsFromItsBuildFolder) {
    // The test binary lies in the build folder: nothing changes there.
    const char* saved = std::getenv("ZV_HOME");
    const std::string savedHome = saved ? saved : "";
    ::unsetenv("ZV_HOME");
    EXPECT_FALSE(IsInstalledCopy(ExecutableFolder()));
    // For a copy that is not installed, InstalledProgramFolder gives an empty string, and
    // ResolveProgramFolder falls back to the executable folder.
    EXPECT_EQ(InstalledProgramFolder(ExecutableFolder()), "");
    EXPECT_EQ(ResolveProgramFolder(std::nullopt), ExecutableFolder());
    ::setenv("ZV_HOME", "/srv/zv", 1);
    EXPECT_EQ(ResolveProgramFolder(std::nullopt), "/srv/zv");
    EXPECT_EQ(ResolveProgramFolder(std::string("/h")), "/h");
    if (saved)
        ::setenv("ZV_HOME", savedHome.c_str(), 1);
    else
        ::unsetenv("ZV_HOME");
}

} // namespace
} // namespace zv
