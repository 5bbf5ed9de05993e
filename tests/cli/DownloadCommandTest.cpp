// zv-cli download against the fake data service over HTTPS (its CA made at test time): the
// window's stored login and option file, the list, purchases with their kakin.log lines and the
// import, and every way that buys nothing.

#include "cli/DownloadCommand.h"

#include "cli/CliCommands.h"
#include "dataset/Cp932.h"
#include "download/PasswordCipher.h"
#include "download/ServiceFixture.h"

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <nlohmann/json.hpp>
#include <pwd.h>
#include <regex>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zv::test {
namespace {

namespace fs = std::filesystem;

// Reads a fixture archive by name from the fixtures' archive folder. The same bytes are what the
// fake service serves and what a saved file must equal.
std::string Archive(const std::string& name) {
    return readFileBytes(fs::path(ZV_FIXTURES_DIR) / "archive" / name);
}

const std::string kOlder = "hb050702.lzh";
const std::string kCards = "hb050709.lzh";
const std::string kOdds = "j050709.lzh";

// Holds the exit status, plus what the command wrote to stdout and stderr, captured from string
// streams.
struct CliOutcome {
    int status;
    std::string out, err;
};

class DownloadCommandTest : public ServiceTest {
protected:
    DownloadCommandTest() {
        // u1 at BIGLOBE is the login stored in zv.ini. n1 at @nifty is set up with false, and the
        // list test shows n1 signed in as a guest.
        service->addAccount("BIGLOBE", "u1", "pw", true);
        service->addAccount("@nifty", "n1", "npw", false);
        // The older day's name serves the race-card bytes of kCards. So buying kOlder is checked
        // against Archive(kCards) and imports the same sample day.
        service->addFile(kOlder, Archive(kCards));
        service->addFile(kCards, Archive(kCards));
        service->addFile(kOdds, Archive(kOdds));
        // The expected listings tie prices to these strings: member u1 sees 420円 and 210円, guest
        // n1 sees 315円 and 105円. Each is 1.05 times the second or the first figure.
        service->setProducts(
            {{"SYUTSUBA+KYOUSOUBA_ALL", "300,400", {kOlder, kCards}}, {"OZZ", "100,200", {kOdds}}});
        // The option file and the window's settings file, as the window leaves them
        // (QSettings quotes a value holding "=").
        writeFileBytes(optionFile(), "[Option]\r\nServiceHost=" + service->secureHost() +
                                         "\r\nCaFile=" + SharedCertificates().caFile + "\r\n");
        // Provider=0 with UserID=u1 is the login that later shows in kakin.log as u1@BIGLOBE. The
        // password is stored enciphered and quoted, as the window writes it.
        writeFileBytes(settingsFile(), "[Data]\nDir=" + saveFolder().string() + "\nPassword=\"" +
                                           EncipherPassword("pw") + "\"\nProvider=0\nUserID=u1\n");
        // Cleared so that the stored enciphered password signs in, unless a test sets the variable
        // itself.
        unsetenv("ZV_PASSWORD");
    }
    fs::path optionFile() const { return home.path() / "MrZV.ini"; }
    fs::path settingsFile() const { return home.path() / "zv.ini"; }
    fs::path saveFolder() const { return home.path() / "saved"; }
    // Returns raw bytes; the tests convert them from CP932 before matching text.
    std::string log() const { return readFileBytes(home.path() / "kakin.log"); }

    // Puts the test's option and settings files on the download command line, then the case's
    // arguments. It runs the CLI in-process with the given terminal (none by default) and
    // RunDownloadCommand as the download entry.
    CliOutcome download(std::vector<std::string> args, const Terminal& terminal = {}) {
        std::vector<std::string> line = {"--home",
                                         home.str(),
                                         "download",
                                         "--options",
                                         optionFile().string(),
                                         "--settings",
                                         settingsFile().string()};
        line.insert(line.end(), args.begin(), args.end());
        std::ostringstream out, err;
        const int status = RunCli(line, out, err, CliEnvironment{terminal, RunDownloadCommand});
        return {status, out.str(), err.str()};
    }
    // Keeps only requests whose target begins with "/data/" (rfind at 0 is a prefix test). The
    // tests treat these as file downloads, so listing and signing in don't count.
    std::vector<std::string> dataRequests() const {
        std::vector<std::string> out;
        for (const auto& r : service->requests())
            if (r.target.rfind("/data/", 0) == 0)
                out.push_back(r.target);
        return out;
    }
};

TEST_F(DownloadCommandTest, ListsTheOffersNotSavedAsTextAndJson) {
    fs::create_directories(saveFolder());
    // Puts kOlder in the save folder first, so the listing leaves it out and shows only the two
    // newest-day files at member prices.
    writeFileBytes(saveFolder() / kOlder, Archive(kCards));
    const CliOutcome text = download({"--list"});
    EXPECT_EQ(text.status, kExitOk) << text.err;
    EXPECT_EQ(text.out, "hb050709.lzh\t出馬表+競走馬\t420円\nj050709.lzh\t予想オッズ\t210円\n");
    EXPECT_EQ(text.err, "");

    // Another user by --user: the stored password is u1's, so ZV_PASSWORD gives n1's; a guest
    // of @nifty pays the guest prices.
    setenv("ZV_PASSWORD", "npw", 1);
    // The JSON form adds the sign-in message, the save folder, and per file a numeric price, its
    // text and the day taken from the name.
    const CliOutcome json = download({"--list", "--json", "--user", "n1", "--provider", "@nifty"});
    EXPECT_EQ(json.status, kExitOk) << json.err;
    const auto list = nlohmann::json::parse(json.out);
    EXPECT_EQ(list["member"], "n1は@niftyゲストとして認証されています");
    EXPECT_EQ(list["saveFolder"], saveFolder().string());
    EXPECT_EQ(list["files"], nlohmann::json::parse(R"([
        {"fileName": "hb050709.lzh", "kind": "出馬表+競走馬", "price": 315, "priceText": "315円",
         "day": "050709"},
        {"fileName": "j050709.lzh", "kind": "予想オッズ", "price": 105, "priceText": "105円",
         "day": "050709"}])"));
    EXPECT_TRUE(dataRequests().empty()); // listing buys nothing
    // Listing writes neither the purchase log nor settei.txt.
    EXPECT_FALSE(fs::exists(home.path() / "kakin.log"));
    EXPECT_FALSE(fs::exists(home.path() / "settei.txt"));
}

TEST_F(DownloadCommandTest, BuysLogsAndImportsThenTheNewestDayIsNothingNew) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::vector<std::string> bought; // in the order they are bought (bottom-up)
        std::vector<std::string> prices;
    };
    // --newest buys both files of day 050709, odds first. Naming a file buys that one only, even
    // an older day's.
    const Case cases[] = {
        {"the newest day's race cards and odds",
         {"--newest", "--yes"},
         {kOdds, kCards},
         {"210円", "420円"}},
        {"a named file", {kOlder, "--yes"}, {kOlder}, {"420円"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removed before each case, so the log holds only this run's lines.
        fs::remove(home.path() / "kakin.log");
        const CliOutcome run = download(c.args);
        EXPECT_EQ(run.status, kExitOk) << run.err;
        std::string expectedOut, expectedLog;
        // Each bought file gives one "保存しました" line, and one log line of four-space fields, price
        // and user@provider ending in CR LF. Its saved bytes must equal the served archive.
        for (size_t i = 0; i < c.bought.size(); ++i) {
            expectedOut += "保存しました: " + (saveFolder() / c.bought[i]).string() + "\n";
            expectedLog += "    " + c.bought[i] + "    " + c.prices[i] + "    u1@BIGLOBE\r\n";
            EXPECT_EQ(readFileBytes(saveFolder() / c.bought[i]),
                      Archive(c.bought[i] == kOdds ? kOdds : kCards));
        }
        // Only the start of stdout is pinned; the import's report follows, and the test only
        // checks that it is there.
        EXPECT_EQ(run.out.substr(0, expectedOut.size()), expectedOut);
        EXPECT_NE(run.out.find("読み込みました: "), std::string::npos) << run.out;
        // Each line begins with the time of its purchase: "yyyy/mm/dd hh:nn:ss".
        const std::string logged = fromCp932(log());
        // Timestamps are stripped by the regex, so the rest of each line can be compared exactly.
        EXPECT_EQ(std::regex_replace(logged, std::regex(R"(\d{4}/\d\d/\d\d \d\d:\d\d:\d\d)"), ""),
                  expectedLog);
        // Both purchases import the sample day, so the program folder's data files equal the
        // bundled samples.
        for (const char* name : {"vxd_den1.qz2", "vxd_den2.qz2", "vxd_uma.qz2"})
            EXPECT_EQ(readFileBytes(home.path() / name),
                      readFileBytes(fs::path(ZV_SAMPLES_DIR) / name))
                << name;
        EXPECT_FALSE(fs::exists(home.path() / "settei.txt"));
        // The repeat runs only in the --newest case. The second case then still finds kOlder
        // unsaved, because it was never bought here.
        if (c.args.front() == "--newest") {
            // The older day is still offered; the newest is not bought twice.
            service->clearRequests();
            const CliOutcome again = download({"--newest", "--yes"});
            // kExitNothingNew is an exit status distinct from failure, and the run makes no data
            // request.
            EXPECT_EQ(again.status, kExitNothingNew);
            EXPECT_EQ(again.err, "zv-cli: 最新の開催日(2005/07/09)のファイルはすべて保存先"
                                 "フォルダにあります。\n");
            EXPECT_TRUE(dataRequests().empty());
        }
    }

    // Everything bought: nothing left to list.
    const CliOutcome list = download({"--list"});
    // After both cases all three offered files are in the save folder, so even the list ends with
    // kExitNothingNew.
    EXPECT_EQ(list.status, kExitNothingNew);
    EXPECT_EQ(list.err, "zv-cli: 現在ダウンロードできるファイルはありません\n");
}

TEST_F(DownloadCommandTest, NothingIsBoughtOrLoggedWhenItIsNotWholeOrNotConfirmed) {
    // A terminal with input whose answer is "n". It also checks that the answer is read with echo
    // on.
    Terminal answersNo;
    answersNo.input = true;
    answersNo.readLine = [](bool echo) -> std::optional<std::string> {
        EXPECT_TRUE(echo);
        return "n";
    };
    struct Case {
        const char* name;
        std::vector<std::string> args;
        Terminal terminal;
        std::function<void()> before;
        std::string says;
        bool anyRequest;
    };
    // "says" is a substring expected on stderr, and "anyRequest" says whether the service is
    // reached at all. With no terminal and no --yes, or no ServiceHost, the run fails before any
    // request. The No answer, broken transfers and an unknown name fail after contact.
    const Case cases[] = {
        {"no terminal and no --yes",
         {kCards},
         {},
         [] {},
         "zv-cli: 端末がないため、合計金額を確認できません。何も購入していません。\n"
         "確認せずに購入するには --yes を付けてください。\n",
         false},
        {"No at the terminal",
         {kCards},
         answersNo,
         [] {},
         "チェックされたファイルの合計金額は420円(税込)になります。\n\n"
         "ダウンロードしてもよろしいですか？\n[y/N] zv-cli: 購入を取りやめました。",
         true},
        {"a connection dropped mid-download, three times",
         {kCards, "--yes"},
         {},
         [this] { service->failNext(kCards, 3, fake::Failure::CloseMidTransfer); },
         "hb050709.lzhがダウンロードできませんでした。\n\nサーバー(" + service->secureHost() +
             ")との接続が途中で切れたか、サーバーの応答が正しくありませんでした。\n"
             "zv-cli: 何も購入していません。\n",
         true},
        {"a name the service does not offer",
         {"hb990101.lzh", "--yes"},
         {},
         [] {},
         "zv-cli: hb990101.lzhは購入できるファイルの一覧にありません。",
         true},
        {"an option file without the service's address",
         {"--newest", "--yes"},
         {},
         [this] { writeFileBytes(optionFile(), "[Option]\r\n"); },
         "zv-cli: データサービスのアドレスが設定されていません。\nオプションファイル " +
             optionFile().string() + " の[Option]セクションにServiceHost=",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared first, so anyRequest judges only this run. "before" then changes the service or
        // option file for the case.
        service->clearRequests();
        c.before();
        const CliOutcome run = download(c.args, c.terminal);
        // Every case fails the same way and leaves no trace: no stdout, no log, no saved file, no
        // imported data and no settei.txt.
        EXPECT_EQ(run.status, kExitFailure);
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(service->requests().empty(), !c.anyRequest);
        EXPECT_FALSE(fs::exists(home.path() / "kakin.log"));
        // The save folder may be absent or empty. Even the case that breaks mid-download leaves no
        // partial file there.
        EXPECT_TRUE(!fs::exists(saveFolder()) || fs::is_empty(saveFolder()));
        EXPECT_FALSE(fs::exists(home.path() / "vxd_den1.qz2"));
        EXPECT_FALSE(fs::exists(home.path() / "settei.txt"));
    }
}

// A file name is the service's, in CP932: 0x9B before "[31m" is a character there, and read as
// raw bytes it would start a terminal's control sequence. The saved path is shown as text.
TEST_F(DownloadCommandTest, TheSavedFileIsShownWithoutTheTerminalsControls) {
    const std::string name = "hb050710\x9B[31m.lzh";
    service->addFile(name, Archive(kCards));
    service->setProducts({{"SYUTSUBA+KYOUSOUBA_ALL", "300,400", {name}}});
    const CliOutcome run = download({"--newest", "--yes"});
    EXPECT_TRUE(fs::exists(saveFolder() / name)) << run.err;
    // rfind at 0 checks that stdout starts with the save line. The name in it is the CP932 name
    // converted to text.
    EXPECT_EQ(
        run.out.rfind("保存しました: " + (saveFolder() / "").string() + fromCp932(name) + "\n", 0),
        0u)
        << run.out;
    // The raw byte sequence never reaches stdout.
    EXPECT_EQ(run.out.find("\x9B[31m"), std::string::npos);
}

// A password goes to the service in CP932: one with a character CP932 cannot hold would go as
// "?", a different password. It is refused before anything is sent.
TEST_F(DownloadCommandTest, APasswordCp932CannotHoldIsNeverSent) {
    setenv("ZV_PASSWORD", "pw\xF0\x9F\x98\x80", 1);
    const CliOutcome r = download({"--list"});
    // Unset at once, so the odd password does not reach any later run.
    unsetenv("ZV_PASSWORD");
    EXPECT_EQ(r.status, kExitFailure);
    EXPECT_EQ(r.err,
              "zv-cli: パスワードにShift_JIS(CP932)で表せない文字が含まれています。そのまま"
              "では別のパスワードが送られるため、認証していません。\nパスワードを入力し直して"
              "ください。\n");
    // Not even the list or sign-in request goes out.
    EXPECT_TRUE(service->requests().empty());
}

// Another user's settings file (as `--settings` can name one) or one others may write never
// gives its enciphered password: the key is in the program, so it would sign in as its owner.
TEST_F(DownloadCommandTest, AStoredPasswordIsTakenOnlyFromTheUsersOwnFile) {
    // May be null where the system has no such user; that case is then skipped.
    const passwd* nobody = ::getpwnam("nobody");
    struct Case {
        const char* name;
        mode_t mode;
        bool otherOwner;
        std::string told;
    };
    const Case cases[] = {
        {"writable by others", 0666, false,
         "」はほかのユーザーも書き込めるため、保存されたパスワードを読みません。\n"
         "chmod 600 で本人だけが読み書きできるようにしてください。"},
        {"another user's, readable by all", 0644, true,
         "」は別のユーザーのファイルです。保存されたパスワードは読み書きしません。"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // Giving the file to another owner needs root. Without root or the user nobody, the case
        // is skipped with a note on stdout.
        if (row.otherOwner && (::geteuid() != 0 || !nobody)) {
            std::cout << "skipped: " << row.name << " needs root and the user nobody\n";
            continue;
        }
        ASSERT_EQ(::chmod(settingsFile().c_str(), row.mode), 0);
        if (row.otherOwner) {
            ASSERT_EQ(::chown(settingsFile().c_str(), nobody->pw_uid, nobody->pw_gid), 0);
        }
        const CliOutcome r = download({"--list"});
        EXPECT_EQ(r.status, kExitFailure);
        EXPECT_NE(r.err.find("zv-cli: 設定ファイル「" + settingsFile().string() + row.told),
                  std::string::npos)
            << r.err;
        // With the stored password refused, and no ZV_PASSWORD or terminal, the run ends with no
        // password.
        EXPECT_NE(r.err.find("パスワードがありません。"), std::string::npos) << r.err;
        EXPECT_TRUE(Seen("/auth/biglobe").empty()); // nothing was sent for that login
        // Ownership goes back to the test's own user before the next case. As that user, this
        // chown also succeeds without root.
        ASSERT_EQ(::chown(settingsFile().c_str(), ::geteuid(), ::getegid()), 0);
    }
}

// zv-cli starts zv-cli-download for the command, with the program folder it decided.
TEST_F(DownloadCommandTest, TheRealProgramListsAndRefusesToBuyWithoutATerminal) {
    // Runs the built zv-cli binary through the shell. stdin comes from /dev/null, so there is no
    // terminal, and both streams go into out.txt.
    const std::string command = std::string(ZV_CLI_PATH) + " --home " + home.str() +
                                " download --options " + optionFile().string() + " --settings " +
                                settingsFile().string();
    const std::string output = (home.path() / "out.txt").string();
    auto status = [&](const std::string& args) {
        const int rc =
            std::system((command + " " + args + " </dev/null >" + output + " 2>&1").c_str());
        // system() returns a wait status. WEXITSTATUS gives the exit code, and -1 stands for a run
        // that did not exit normally.
        return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    };
    EXPECT_EQ(status("--list"), kExitOk);
    // Nothing is saved in this test, so all three offers are listed, the older day first.
    EXPECT_EQ(readFileBytes(output), "hb050702.lzh\t出馬表+競走馬\t420円\n"
                                     "hb050709.lzh\t出馬表+競走馬\t420円\n"
                                     "j050709.lzh\t予想オッズ\t210円\n");
    // Without a terminal and without --yes the purchase is refused before any file is fetched.
    EXPECT_EQ(status("--newest"), kExitFailure);
    EXPECT_NE(readFileBytes(output).find("--yes を付けてください"), std::string::npos);
    EXPECT_TRUE(dataRequests().empty());
    // --newest and --list together are a usage error.
    EXPECT_EQ(status("--newest --list"), kExitUsage);
}

} // namespace
} // namespace zv::test
