/*
 * Drives RunDownload end to end against the fake service from ServiceFixture. The fixture
 * registers two accounts, three files and two products, and records every callback (confirmations,
 * messages, sleeps, button states, file labels and imports) in vectors. Window signs in and fills
 * rows from the offers minus what the save folder already holds, then checks the named rows. Each
 * test then runs RunDownload and checks the outcome, the saved bytes, the kakin.log lines and the
 * recorded callbacks. The fixed clock keeps log timestamps stable.
 */
#include "download/DownloadRun.h"

#include "ServiceFixture.h"
#include "archive/ImportArchive.h"
#include "dataset/Cp932.h"

#include <filesystem>

namespace zv::test {
namespace {

namespace fs = std::filesystem;

const std::string kTop = "hb061203.lzh";
const std::string kMiddle = "hb061210.lzh";
const std::string kOdds = "oz061210.lzh";

// Real archives: only a whole archive counts as bought.
std::string ArchiveBytes(const std::string& name) {
    return readFileBytes(fs::path(ZV_FIXTURES_DIR) / "archive" / name);
}
// kOddsBytes is served both for kMiddle and for kOdds, so the saved-byte checks tell which file
// was written only by name.
const std::string kDayBytes = ArchiveBytes("hb050709.lzh");
const std::string kOddsBytes = ArchiveBytes("j050709.lzh");

std::tm Fixed() {
    std::tm t{};
    t.tm_year = 2006 - 1900;
    // tm_mon counts from zero, so 4 is May. This yields the "2006/05/21 09:14:03" stamp in the
    // expected log lines.
    t.tm_mon = 4;
    t.tm_mday = 21;
    t.tm_hour = 9;
    t.tm_min = 14;
    t.tm_sec = 3;
    return t;
}

// The whole road headless: sign in, list, check, download, log, hand over the archive.
class DownloadRunTest : public ServiceTest {
protected:
    DownloadRunTest() {
        service->addAccount("BIGLOBE", "u1", "pw", true);
        service->addAccount("@nifty", "n1", "pw", false);
        service->addFile(kTop, kDayBytes);
        service->addFile(kMiddle, kOddsBytes);
        service->addFile(kOdds, kOddsBytes);
        // The expectations below read 420 per race-card archive for the BIGLOBE account and 315
        // for the @nifty one from "300,400". The price that applies therefore depends on the
        // account.
        service->setProducts(
            {{"SYUTSUBA+KYOUSOUBA_ALL", "300,400", {kTop, kMiddle}}, {"OZZ", "100", {kOdds}}});
        callbacks.confirm = [this](const std::string& q) {
            questions.push_back(q);
            // An empty answers list means Yes, and the list is consumed front first, one answer
            // per confirmation.
            const bool yes = answers.empty() || answers.front();
            if (!answers.empty())
                answers.erase(answers.begin());
            return yes;
        };
        callbacks.inform = [this](const std::string& m) { messages.push_back(m); };
        callbacks.sleep = [this](int ms) { sleeps.push_back(ms); };
        // The buttons as a window would enable them: off while the purchase runs.
        callbacks.runningChanged = [this](bool running) { buttons.push_back(!running); };
        callbacks.fileStarted = [this](const std::string&, const std::string& label) {
            labels.push_back(label);
        };
        // Only records the path. One test replaces this with a real ImportArchive call.
        callbacks.importArchive = [this](const std::string& path) { imported.push_back(path); };
        callbacks.now = Fixed;
    }

    // Signs in and fills the list; checks the rows named.
    DownloadSession Window(const std::string& provider, const std::string& user,
                           const std::vector<std::string>& check) {
        const auto login = SignIn(Connection(), provider, user, "pw", signInCallbacks);
        EXPECT_TRUE(login.has_value());
        DownloadSession state;
        state.login = *login;
        state.saveFolder = saveFolder();
        // Rows come out as the window would show them: offers minus files already present in the
        // save folder.
        state.rows = FillList(login->offers, CollectFileNames(state.saveFolder)).rows;
        for (auto& row : state.rows)
            row.checked = std::find(check.begin(), check.end(), row.fileName) != check.end();
        return state;
    }
    // The save folder lives under the temporary home, so every test starts with an empty one.
    std::string saveFolder() const { return DefaultSaveFolder(home.str()); }
    std::string saved(const std::string& name) const {
        return (fs::path(saveFolder()) / name).string();
    }
    std::string log() const { return readFileBytes(home.path() / "kakin.log"); }
    std::vector<std::string> names(const DownloadSession& s) const {
        std::vector<std::string> out;
        for (const auto& r : s.rows)
            out.push_back(r.fileName);
        return out;
    }

    DownloadCallbacks callbacks;
    std::vector<bool> answers; // to the confirmations in turn; Yes when none is left
    std::vector<std::string> questions, messages, labels, imported;
    std::vector<bool> buttons;
};

TEST_F(DownloadRunTest, SignInOffersTwoArchivesPurchaseLogAndImportOfTheTopOne) {
    auto state = Window("BIGLOBE", "u1", {kTop, kMiddle});
    // kOdds is offered but left unchecked, and it must survive the run as the only row.
    ASSERT_EQ(names(state), (std::vector<std::string>{kTop, kMiddle, kOdds}));

    const auto result = RunDownload(state, Connection(), callbacks);
    EXPECT_EQ(result.outcome, DownloadOutcome::Finished);
    // The single confirmation shows 840, which is the two checked archives at 420 each.
    EXPECT_EQ(questions, std::vector<std::string>{toCp932(
                             "チェックされたファイルの合計金額は840円(税込)になります。\r\n\r\n"
                             "ダウンロードしてもよろしいですか？")});
    // Bottom-up: the middle row first, then the top one, which is the archive handed over.
    EXPECT_EQ(labels, (std::vector<std::string>{kMiddle + toCp932("をダウンロード中..."),
                                                kTop + toCp932("をダウンロード中...")}));
    // Only the top row's archive is handed over, even though both were saved.
    EXPECT_EQ(imported, std::vector<std::string>{saved(kTop)});
    // Downloaded rows leave the list, while unchecked rows stay.
    EXPECT_EQ(names(state), std::vector<std::string>{kOdds});
    EXPECT_EQ(readFileBytes(saved(kTop)), kDayBytes);
    EXPECT_EQ(readFileBytes(saved(kMiddle)), kOddsBytes);
    // One line per purchase, in download order: the middle row first.
    EXPECT_EQ(log(), toCp932("2006/05/21 09:14:03    hb061210.lzh    420円    u1@BIGLOBE\r\n"
                             "2006/05/21 09:14:03    hb061203.lzh    420円    u1@BIGLOBE\r\n"));
    // On success only the disabling call is recorded. The failure tests also see the buttons come
    // back.
    EXPECT_EQ(buttons, std::vector<bool>{false});
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(sleeps.empty());

    // The downloaded files are not offered again; closing drops the configuration file.
    const auto again = Window("BIGLOBE", "u1", {});
    // The fresh listing shows that the saved files are no longer offered.
    EXPECT_EQ(names(again), std::vector<std::string>{kOdds});
    EndDownloadSession(home.str());
    EXPECT_FALSE(fs::exists(home.path() / "settei.txt"));
}

TEST_F(DownloadRunTest, TheDownloadedRaceDayIsImportedWithItsOddsCompanion) {
    const fs::path archives = fs::path(ZV_FIXTURES_DIR) / "archive";
    service->addFile("hb050709.lzh", readFileBytes(archives / "hb050709.lzh"));
    service->addFile("j050709.lzh", readFileBytes(archives / "j050709.lzh"));
    service->setProducts({{"SYUTSUBA+KYOUSOUBA_ALL", "300,400", {"hb050709.lzh"}},
                          {"OZZ", "100,200", {"j050709.lzh"}}});
    auto state = Window("@nifty", "n1", {"hb050709.lzh", "j050709.lzh"});
    std::optional<ImportResult> import;
    callbacks.importArchive = [&](const std::string& path) {
        import = ImportArchive(path, home.str(), ImportCallbacks{});
    };

    EXPECT_EQ(RunDownload(state, Connection(), callbacks).outcome, DownloadOutcome::Finished);
    ASSERT_TRUE(import.has_value());
    EXPECT_EQ(import->outcome, ImportOutcome::Loaded);
    // The import reads both archives of the day. The extracted files must equal the samples byte
    // for byte.
    EXPECT_EQ(import->day.raceCount, 24);
    EXPECT_EQ(import->extractedArchives.size(), 2u);
    for (const char* name : {"vxd_den1.qz2", "vxd_den2.qz2", "vxd_uma.qz2", "vxd_ods.qz2"})
        EXPECT_EQ(readFileBytes(home.path() / name), readFileBytes(fs::path(ZV_SAMPLES_DIR) / name))
            << name;
    // The odds row is logged first, because rows are processed from the bottom up.
    EXPECT_EQ(log(), toCp932("2006/05/21 09:14:03    j050709.lzh    105円    n1@nifty\r\n"
                             "2006/05/21 09:14:03    hb050709.lzh    315円    n1@nifty\r\n"));
}

TEST_F(DownloadRunTest, NiftyGuestDownloadsByPostAndLogsItsTag) {
    auto state = Window("@nifty", "n1", {kOdds});
    EXPECT_EQ(RunDownload(state, Connection(), callbacks).outcome, DownloadOutcome::Finished);
    EXPECT_EQ(log(), toCp932("2006/05/21 09:14:03    oz061210.lzh    105円    n1@nifty\r\n"));
    EXPECT_EQ(readFileBytes(saved(kOdds)), kOddsBytes);
    EXPECT_EQ(imported, std::vector<std::string>{saved(kOdds)});
}

TEST_F(DownloadRunTest, NamesWithBlanksAndHashesReachTheirFiles) {
    const std::string odd = "hb 0612#1.lzh";
    service->addFile(odd, kOddsBytes);
    service->setProducts({{"OZZ", "100", {odd}}});
    auto state = Window("BIGLOBE", "u1", {odd});
    EXPECT_EQ(RunDownload(state, Connection(), callbacks).outcome, DownloadOutcome::Finished);
    // The blank and '#' in the name must be escaped in the request, or the server would miss the
    // file.
    EXPECT_EQ(readFileBytes(saved(odd)), kOddsBytes);
}

TEST_F(DownloadRunTest, TwoFailuresAreRetriedOneSecondApart) {
    auto state = Window("BIGLOBE", "u1", {kMiddle});
    service->failNext(kMiddle, 2, fake::Failure::CloseMidTransfer);
    EXPECT_EQ(RunDownload(state, Connection(), callbacks).outcome, DownloadOutcome::Finished);
    // Two failed attempts give two one-second waits before the third attempt succeeds. No retry
    // question is asked, only the total.
    EXPECT_EQ(sleeps, (std::vector<int>{1000, 1000}));
    EXPECT_EQ(questions.size(), 1u);
    EXPECT_EQ(readFileBytes(saved(kMiddle)), kOddsBytes);
}

TEST_F(DownloadRunTest, ThreeFailuresAskAndNoStopsWithTheRowsKept) {
    auto state = Window("BIGLOBE", "u1", {kTop, kMiddle});
    service->failNext(kMiddle, 3, fake::Failure::CloseMidTransfer);
    // The first true answers the total and the false declines the retry after the third failure.
    answers = {true, false};
    const auto result = RunDownload(state, Connection(), callbacks);
    EXPECT_EQ(result.outcome, DownloadOutcome::Stopped);
    ASSERT_EQ(questions.size(), 2u);
    EXPECT_EQ(questions[1],
              toCp932("hb061210.lzhがダウンロードできませんでした。\r\n\r\n"
                      "サーバー(" +
                      service->secureHost() +
                      ")との接続が途中で切れたか、サーバーの応答が正しくありませんでした。\r\n\r\n"
                      "再度ダウンロードを試みますか？"));
    EXPECT_EQ(sleeps, (std::vector<int>{1000, 1000}));
    // The middle row failed first, so the top one was never tried. All rows stay, with their
    // checks, and no partial file or log line is left.
    EXPECT_EQ(names(state), (std::vector<std::string>{kTop, kMiddle, kOdds}));
    EXPECT_TRUE(state.rows[0].checked && state.rows[1].checked);
    EXPECT_FALSE(fs::exists(saved(kMiddle)));
    EXPECT_FALSE(fs::exists(home.path() / "kakin.log"));
    EXPECT_TRUE(imported.empty());
    // The buttons are disabled for the run and enabled again when it stops.
    EXPECT_EQ(buttons, (std::vector<bool>{false, true}));
}

TEST_F(DownloadRunTest, AFourthAttemptOnYesWithoutWaiting) {
    auto state = Window("BIGLOBE", "u1", {kTop, kMiddle});
    service->failNext(kMiddle, 3, fake::Failure::ServerError);
    EXPECT_EQ(RunDownload(state, Connection(), callbacks).outcome, DownloadOutcome::Finished);
    // After three failures the question is answered Yes by default, and the fourth attempt follows
    // with no third wait.
    EXPECT_EQ(sleeps, (std::vector<int>{1000, 1000}));
    EXPECT_EQ(questions.size(), 2u);
    EXPECT_EQ(imported, std::vector<std::string>{saved(kTop)});

    auto more = Window("BIGLOBE", "u1", {kOdds});
    service->failNext(kOdds, 4, fake::Failure::ServerError);
    messages.clear();
    // This time four server errors occur, so the attempt after Yes fails too. The run ends Stopped
    // with the message below instead of another wait.
    EXPECT_EQ(RunDownload(more, Connection(), callbacks).outcome, DownloadOutcome::Stopped);
    EXPECT_EQ(messages, std::vector<std::string>{
                            toCp932("oz061210.lzhがダウンロードできませんでした。\r\n\r\n"
                                    "サーバー(" +
                                    service->secureHost() +
                                    ")がエラーを返しました(HTTP 500)。\r\n\r\n"
                                    "間をあけて再度ダウンロードを試みてください。")});
    EXPECT_FALSE(fs::exists(saved(kOdds)));
}

TEST_F(DownloadRunTest, NoToTheTotalDoesNothing) {
    auto state = Window("BIGLOBE", "u1", {kTop});
    service->clearRequests();
    answers = {false};
    // Declining the total sends no request and keeps every row. The running state is never
    // reported.
    EXPECT_EQ(RunDownload(state, Connection(), callbacks).outcome, DownloadOutcome::Declined);
    EXPECT_TRUE(service->requests().empty());
    EXPECT_EQ(state.rows.size(), 3u);
    EXPECT_TRUE(buttons.empty());
}

TEST_F(DownloadRunTest, MissingCredentialsAreToldAfterTheFolderIsMade) {
    auto state = Window("BIGLOBE", "u1", {kTop});
    state.login.password.clear();
    service->clearRequests();
    // The save folder is made before the credentials are checked, and the missing password stops
    // the run before any request.
    EXPECT_EQ(RunDownload(state, Connection(), callbacks).outcome, DownloadOutcome::NoCredentials);
    EXPECT_EQ(messages, std::vector<std::string>{toCp932(
                            "なんらかの理由でユーザーIDまたはパスワードが取得できませんでした。")});
    EXPECT_TRUE(fs::is_directory(saveFolder()));
    EXPECT_TRUE(service->requests().empty());
}

TEST_F(DownloadRunTest, AFolderThatCannotBeMadeIsAnErrorBeforeAnyRequest) {
    auto state = Window("BIGLOBE", "u1", {kTop});
    // "two" does not exist, so the folder is not made, because its parent is missing.
    state.saveFolder = (home.path() / "two" / "levels").string();
    service->clearRequests();
    const auto result = RunDownload(state, Connection(), callbacks);
    EXPECT_EQ(result.outcome, DownloadOutcome::FolderNotCreated);
    // The error text names the folder that could not be made.
    EXPECT_NE(result.error.find("two/levels"), std::string::npos);
    // A save folder cleared after a row was checked: nothing lands in the working folder.
    state.saveFolder.clear();
    EXPECT_EQ(RunDownload(state, Connection(), callbacks).outcome,
              DownloadOutcome::FolderNotCreated);
    EXPECT_TRUE(service->requests().empty());
    EXPECT_TRUE(buttons.empty());
}

TEST_F(DownloadRunTest, ALocalFileThatCannotBeCreatedStopsWithTheButtonsBack) {
    auto state = Window("BIGLOBE", "u1", {kTop, kMiddle});
    // A non-empty directory at the top file's path makes creating that file fail.
    fs::create_directories(fs::path(saved(kTop)) / "in the way");
    const auto result = RunDownload(state, Connection(), callbacks);
    EXPECT_EQ(result.outcome, DownloadOutcome::LocalFileError);
    EXPECT_NE(result.error.find(kTop), std::string::npos);
    // The middle row was bought and logged first, so it leaves the list while the top row stays.
    EXPECT_EQ(names(state), (std::vector<std::string>{kTop, kOdds}));
    EXPECT_EQ(buttons, (std::vector<bool>{false, true}));
    EXPECT_TRUE(imported.empty());
    EXPECT_EQ(log(), toCp932("2006/05/21 09:14:03    hb061210.lzh    420円    u1@BIGLOBE\r\n"));
}

TEST_F(DownloadRunTest, APurchaseThatTheLogCannotTakeIsToldWithItsLine) {
    // The file is bought either way: it stays, and the user gets the line to keep.
    TempDir outside;
    const fs::path log = home.path() / "kakin.log";
    const fs::path target = outside.path() / "elsewhere.log";
    struct Case {
        const char* name;
        std::function<void()> prepare;
        const char* reason;
    };
    const Case cases[] = {
        {"read-only",
         [&] {
             writeFileBytes(log, "");
             fs::permissions(log, fs::perms::owner_read);
         },
         "kakin.logが読み取り専用です"},
        {"a folder", [&] { fs::create_directory(log); }, "kakin.logがフォルダになっています"},
        {"a link out of the folder",
         [&] {
             writeFileBytes(target, "kept");
             fs::create_symlink(target, log);
         },
         "kakin.logがシンボリックリンクのため書き込みません"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty save folder and no log, so kOdds is offered again.
        fs::remove_all(saveFolder());
        fs::remove_all(log);
        c.prepare();
        auto state = Window("BIGLOBE", "u1", {kOdds});
        messages.clear();
        EXPECT_EQ(RunDownload(state, Connection(), callbacks).outcome, DownloadOutcome::Finished);
        EXPECT_EQ(readFileBytes(saved(kOdds)), kOddsBytes);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(fromCp932(messages[0]),
                  "oz061210.lzhの購入を購入記録(kakin.log)に書き込めませんでした(" +
                      std::string(c.reason) +
                      ")。\r\n\r\n購入の記録として次の行を控えておいてください:\r\n"
                      "2006/05/21 09:14:03    oz061210.lzh    105円    u1@BIGLOBE\r\n");
    }
    // The link's target keeps its content: the log was never written through the link.
    EXPECT_EQ(readFileBytes(target), "kept");
}

TEST_F(DownloadRunTest, ALinkedConfigurationFileIsNotWrittenThrough) {
    TempDir outside;
    const fs::path target = outside.path() / "victim.txt";
    writeFileBytes(target, "kept");
    fs::create_symlink(target, home.path() / "settei.txt");
    // SignIn refuses to write the configuration file through the link. It fails before sending any
    // request and leaves the target untouched.
    const auto login = SignIn(Connection(), "BIGLOBE", "u1", "pw", signInCallbacks);
    ASSERT_FALSE(login.has_value());
    EXPECT_NE(login.error().message.find(toCp932("」を作成できません(")), std::string::npos);
    EXPECT_NE(login.error().message.find(toCp932("シンボリックリンクには書き込みません")),
              std::string::npos);
    EXPECT_EQ(readFileBytes(target), "kept");
    EXPECT_TRUE(service->requests().empty());
}

} // namespace
} // namespace zv::test
