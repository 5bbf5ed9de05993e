/*
 * The download command: it parses its arguments, works out the option and settings files, the user
 * ID, provider and password, and signs in to the data service. It then either lists the offered
 * files that are not yet in the save folder, or marks the rows to buy and hands them to
 * RunDownload. The callbacks it passes print questions, messages and progress on stderr, and
 * record the archive to import, which is imported only once the run returns. A guard object built
 * right after sign-in ends the download session on every return that follows. The exit codes are
 * the ExitStatus values; 4 and 5 are specific to this command.
 */
#include "cli/DownloadCommand.h"

#include "archive/DownloadedArchives.h"
#include "cli/ArchiveCommands.h"
#include "cli/TerminalText.h"
#include "dataset/Cp932.h"
#include "dataset/ProgramFolder.h"
#include "dataset/RaceDay.h"
#include "dataset/TextHelpers.h"
#include "download/DownloadList.h"
#include "download/DownloadRun.h"
#include "download/OptionFiles.h"
#include "download/SignIn.h"
#include "download/StoredLogin.h"
#include "export/DayFileNames.h"
#include "keyring/SecretFile.h"
#include "keyring/ServicePassword.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace zv {
namespace {

namespace fs = std::filesystem;

// Printed on stdout for --help, and on stderr after a message for argument errors; the exit
// statuses it lists must stay in step with the returns in RunDownloadCommand.
constexpr const char* kDownloadUsage =
    "使い方: zv-cli [--home DIR] download [OPTIONS] (--list [--json] | --newest | FILE...)\n"
    "\n"
    "データサービスにログインし、購入できるファイルを一覧するか、購入して購入記録(kakin.log)に\n"
    "書き、その日のデータを読み込みます。ウィンドウのダウンロードと同じ処理です。\n"
    "\n"
    "  --list            購入できるファイル(保存先にないもの)を一覧する\n"
    "  --json            --list の一覧をJSONで(価格つき)\n"
    "  --newest          最新の開催日の出馬表と予想オッズのうち、保存先にないものを購入する\n"
    "  FILE...           指定したファイルを購入する\n"
    "  --yes             合計金額を確認せずに購入する(端末がなければ必須)\n"
    "  --user ID         このユーザーIDでログインする(既定: ウィンドウのログイン)\n"
    "  --provider NAME   BIGLOBE か @nifty(既定: ウィンドウの設定、なければ BIGLOBE)\n"
    "  --dir FOLDER      保存先フォルダ(既定: ウィンドウの設定、なければプログラムフォルダの\n"
    "                    VXD)\n"
    "  --options FILE    オプションファイル(既定: インストールしたものは\n"
    "                    ~/.config/mrzv/MrZV.ini と /etc/mrzv/MrZV.ini、ビルドしたものは\n"
    "                    zv-cli と同じフォルダの MrZV.ini)\n"
    "  --settings FILE   ウィンドウの設定ファイル(既定: ~/.config/mrzv/zv.ini)\n"
    "\n"
    "パスワード: $ZV_PASSWORD、なければウィンドウが保存したもの(そのユーザーIDの)、なければ\n"
    "端末で入力(表示しません)。\n"
    "終了ステータス: 0 完了、1 失敗(何も購入・記録していない)、2 引数の誤り、\n"
    "4 新しく購入するものがない、5 購入して記録したが、一部または読み込みができなかった。\n";

// Returns kExitUsage, so callers can write `status = usage(...)` and then return nullopt.
int usage(std::ostream& err, const std::string& message) {
    err << "zv-cli: " << message << "\n\n" << kDownloadUsage;
    return kExitUsage;
}

// A message of the core (CP932, CR LF between lines) on stderr.
void say(std::ostream& err, const std::string& cp932) {
    // CR LF pairs become LF before the conversion, so a multi-line message from the core reaches
    // the terminal as plain lines.
    err << "zv-cli: " << TerminalSafe(fromCp932(ReplaceAll(cp932, "\r\n", "\n")), true) << "\n";
}

// Text of the service (file names, kinds) on its way to stdout.
std::string shown(const std::string& cp932) {
    // Unlike say(), no second argument is passed; used for single fields of the list and for saved
    // file names.
    return TerminalSafe(fromCp932(cp932));
}

// A file that cannot be opened reads as empty text, so a missing settings file means there is no
// stored login.
std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// "061210" as "2006/12/10".
std::string dayText(const std::string& digits) {
    // Any other length is returned unchanged, e.g. "0612" stays "0612".
    return digits.size() == 6
               ? "20" + digits.substr(0, 2) + "/" + digits.substr(2, 2) + "/" + digits.substr(4, 2)
               : digits;
}

// Empty strings mean "not given"; RunDownloadCommand falls back to the stored login, the window
// settings or a default.
struct Options {
    std::string userId; // as typed (UTF-8); empty: the stored login's
    std::string provider;
    std::string saveFolder;
    std::string optionFile;
    std::string settingsFile;
    bool list = false;
    bool json = false;
    bool newest = false;
    bool yes = false;
    std::vector<std::string> files;
};

// The progress of the transfers on a terminal: the file's label, then the percentage in steps of
// ten on the same line (stderr shows no carriage return; it would be escaped).
class ProgressLine {
public:
    // The callbacks capture `this`, and callbacks.progress points at the member below, so the
    // object must stay in place and outlive the download run.
    explicit ProgressLine(std::ostream& err) : err_(err) {
        // A new transfer resets the step so its first percentage prints; if no line is open, the
        // last label is written again.
        progress.begin = [this](std::int32_t total) {
            total_ = total;
            step_ = -1;
            if (!open_)
                start(label_);
        };
        progress.work = [this](std::int64_t count) {
            // Example: with step_ -1, 37% gives step 3, so " 30%" is printed; a later 39% is still
            // step 3 and prints nothing. When no percentage comes back, nothing is printed.
            const auto percent = ProgressPercent(count, total_);
            if (percent && *percent / 10 > step_) {
                step_ = *percent / 10;
                err_ << " " << step_ * 10 << "%" << std::flush;
            }
        };
        progress.end = [this] { close(); };
    }
    void start(const std::string& label) {
        // Ends any unfinished line first, so two labels never share a line.
        close();
        label_ = label;
        err_ << TerminalSafe(fromCp932(label)) << std::flush;
        open_ = true;
        step_ = -1;
    }
    // Ends the line, before a message or at the end of a transfer.
    void close() {
        // Closing twice prints one newline, which lets every callback call close() freely.
        if (open_)
            err_ << "\n" << std::flush;
        open_ = false;
    }
    // Public so that callbacks.progress can point at it.
    TransferProgress progress;

private:
    std::ostream& err_;
    std::string label_;
    std::int32_t total_ = 0;
    int step_ = -1;
    bool open_ = false;
};

// A yes or no typed at the terminal after the question.
bool askYesNo(const Terminal& terminal, std::ostream& err, const std::string& question) {
    say(err, question);
    err << "[y/N] " << std::flush;
    // A missing reader is treated as end of input; the newline then ends the prompt line.
    const auto answer = terminal.readLine ? terminal.readLine(true) : std::nullopt;
    if (!answer)
        err << "\n";
    const std::string text = answer ? Trim(*answer) : std::string();
    // Only these exact answers, after trimming, mean yes; an empty answer or end of input is no,
    // matching the [y/N] default.
    return text == "y" || text == "Y" || text == "yes" || text == "YES" || text == "はい";
}

bool canAsk(const Terminal& terminal) {
    // Both are needed: a terminal with no reader cannot be asked.
    return terminal.input && terminal.readLine;
}

// The password for the login (UTF-8), the first found: $ZV_PASSWORD, the password stored with
// the window's login when it is that user's (in the keyring, else enciphered in the settings),
// typed at the terminal without echo. Empty when none.
std::string passwordFor(const std::string& configHost, const std::string& userId,
                        const StoredLogin& stored, const Terminal& terminal, std::ostream& err) {
    // A variable that is set but empty is skipped.
    if (const char* env = std::getenv("ZV_PASSWORD"); env && *env)
        return env;
    // The stored password is used only for the stored user, so --user with another ID goes
    // straight to the prompt.
    if (!stored.userId.empty() && stored.userId == userId) {
        const StoredServicePassword password =
            ReadServicePassword(configHost, fromCp932(stored.userId), stored.enciphered);
        if (!password.password.empty())
            return password.password;
        // A keyring or decipher error is reported, and the lookup falls through to asking at the
        // terminal.
        if (!password.error.empty())
            err << "zv-cli: " << TerminalSafe(password.error) << "\n";
    }
    if (!canAsk(terminal))
        return {};
    err << "パスワード(" << TerminalSafe(fromCp932(userId)) << "): " << std::flush;
    // Read without echo; end of input gives an empty password, which the caller reports.
    const auto typed = terminal.readLine(false);
    return typed ? *typed : std::string();
}

// On failure, returns nullopt with `status` set by usage(); the message and the usage text are
// already on stderr.
std::optional<Options> parse(const std::vector<std::string>& args, std::ostream& err, int& status) {
    Options o;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const auto value = [&](std::string& into) {
            // A missing or empty following argument is an error; any other next argument, even one
            // starting with "-", is taken as the value.
            if (i + 1 >= args.size() || args[i + 1].empty()) {
                status = usage(err, a + " には値が必要です");
                return false;
            }
            into = args[++i];
            return true;
        };
        // The options that take a value share one path through a pointer into Options.
        std::string* const into = a == "--user"       ? &o.userId
                                  : a == "--provider" ? &o.provider
                                  : a == "--dir"      ? &o.saveFolder
                                  : a == "--options"  ? &o.optionFile
                                  : a == "--settings" ? &o.settingsFile
                                                      : nullptr;
        if (into) {
            if (!value(*into))
                return std::nullopt;
        } else if (a == "--list")
            o.list = true;
        else if (a == "--json")
            o.json = true;
        else if (a == "--newest")
            o.newest = true;
        else if (a == "--yes")
            o.yes = true;
        else if (a.rfind("-", 0) == 0) {
            // Any other argument starting with "-" is refused, so file names to buy cannot start
            // with "-".
            status = usage(err, "不明なオプションです: " + a);
            return std::nullopt;
        } else
            o.files.push_back(a);
    }
    // Exactly one mode: e.g. --newest together with a file name gives 2 and is refused.
    const int ways = (o.list ? 1 : 0) + (o.newest ? 1 : 0) + (o.files.empty() ? 0 : 1);
    if (ways != 1) {
        status =
            usage(err, ways == 0 ? "--list、--newest、ファイル名のいずれかを指定してください"
                                 : "--list、--newest、ファイル名は一度にひとつだけ指定できます");
        return std::nullopt;
    }
    if (o.json && !o.list) {
        status = usage(err, "--json は --list と一緒に指定してください");
        return std::nullopt;
    }
    // An empty provider is allowed here and resolved after sign-in settings are read.
    if (!o.provider.empty() && o.provider != kProviderBiglobe && o.provider != kProviderNifty) {
        status = usage(err, "--provider には BIGLOBE か @nifty を指定してください");
        return std::nullopt;
    }
    return o;
}

void printList(const Login& login, const std::vector<DownloadRow>& rows,
               const std::string& saveFolder, bool json, std::ostream& out) {
    // Plain output: name, kind and price text, separated by tabs, one file per line.
    if (!json) {
        for (const DownloadRow& row : rows)
            out << shown(row.fileName) << "\t" << shown(row.kindText) << "\t"
                << shown(row.priceText) << "\n";
        return;
    }
    nlohmann::json files = nlohmann::json::array();
    // Each row is a copy, so setting checked only lets CheckedTotal of that single row give its
    // numeric price, without touching the caller's rows.
    for (DownloadRow row : rows) {
        row.checked = true;
        files.push_back({{"fileName", fromCp932(row.fileName)},
                         {"kind", fromCp932(row.kindText)},
                         {"price", CheckedTotal({row})},
                         {"priceText", fromCp932(row.priceText)},
                         {"day", ArchiveDayDigits(row.fileName)}});
    }
    const nlohmann::json list = {{"member", fromCp932(login.memberLabel)},
                                 {"saveFolder", saveFolder},
                                 {"files", std::move(files)}};
    // Indented by one space; invalid UTF-8 is replaced rather than making dump() throw.
    out << list.dump(1, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
}

// Checks the rows to buy; the exit status when there is nothing to buy or a name is wrong.
std::optional<int> chooseRows(const Options& o, const Login& login, std::vector<DownloadRow>& rows,
                              std::ostream& err) {
    if (o.newest) {
        if (rows.empty()) {
            say(err, ZV_SJ("現在ダウンロードできるファイルはありません"));
            return kExitNothingNew;
        }
        // newest.rows holds indexes into `rows` for the newest day's files that can still be
        // bought.
        const NewestDay newest = ChooseNewestDay(login.offers, rows);
        // No day can be read from the names: this is a failure, not "nothing new", since the user
        // must name the files.
        if (newest.dayDigits.empty()) {
            say(err, ZV_SJ("提供されているファイルの名前から開催日がわかりません。"
                           "購入するファイルの名前を指定してください。"));
            return kExitFailure;
        }
        if (newest.rows.empty()) {
            say(err, ZV_SJ("最新の開催日(") + dayText(newest.dayDigits) +
                         ZV_SJ(")のファイルはすべて保存先フォルダにあります。"));
            return kExitNothingNew;
        }
        for (const size_t i : newest.rows)
            rows[i].checked = true;
        return std::nullopt;
    }
    std::vector<std::string> alreadySaved;
    for (const std::string& typed : o.files) {
        // Typed names are UTF-8; the service's names are CP932, so they are compared after
        // conversion.
        const std::string name = toCp932(typed);
        auto row = std::find_if(rows.begin(), rows.end(),
                                [&](const DownloadRow& r) { return r.fileName == name; });
        if (row != rows.end()) {
            row->checked = true;
            continue;
        }
        // Rows hold only offers missing from the save folder, so a name that is offered but has no
        // row is already saved.
        const bool offered =
            std::any_of(login.offers.begin(), login.offers.end(),
                        [&](const Offer& offer) { return offer.fileName == name; });
        // One unknown name stops the command before anything is bought, even when the other names
        // are valid.
        if (!offered) {
            say(err, name + ZV_SJ("は購入できるファイルの一覧にありません。"
                                  "「zv-cli download --list」で一覧を確かめてください。"));
            return kExitFailure;
        }
        alreadySaved.push_back(name);
    }
    // Already-saved names are reported only once every name has been checked.
    for (const std::string& name : alreadySaved)
        say(err, name + ZV_SJ("はすでに保存先フォルダにあるため、購入しません。"));
    // Every named file was already saved, so there is nothing to buy.
    if (std::none_of(rows.begin(), rows.end(), [](const DownloadRow& r) { return r.checked; }))
        return kExitNothingNew;
    return std::nullopt;
}

// The day in the program folder as YYMMDD, empty when none loads.
std::string loadedDayDigits(const std::string& home) {
    RaceDay day;
    // When the load fails or has no races, the result is empty.
    const auto report = LoadDataSet(day, home, FileAccess::Map);
    return report && report->loaded && day.raceCount > 0 ? ShortDayDigits(day) : std::string();
}

// The import after the download, as the window runs it.
int importBought(const std::string& home, const std::string& archive, std::ostream& out,
                 std::ostream& err) {
    // A refusal is reported, but the exit status stays 0: the file is bought, saved and logged.
    if (const auto refusal = RefuseOddsOfAnotherDay(archive, loadedDayDigits(home))) {
        say(err, *refusal);
        return kExitOk;
    }
    const ImportResult result = ImportIntoProgramFolder(home, archive, out, err);
    if (result.outcome == ImportOutcome::Loaded) {
        out << "読み込みました: " << TerminalSafe(fromCp932(result.day.headers.front().dateText))
            << " " << result.day.raceCount << "レース (" << home << ")\n";
        return kExitOk;
    }
    if (result.outcome == ImportOutcome::NotLoaded && IsOddsArchiveName(archive))
        return kExitOk; // odds put in place for a day still to come; the import said so
    // Any other outcome leaves the bought file in the save folder without it being loaded.
    say(err, ZV_SJ("購入したファイルは保存先フォルダにあり、購入記録にも書きました。"
                   "「zv-cli import ファイル」で読み込み直せます。"));
    return kExitPartlyDone;
}

} // namespace

int RunDownloadCommand(const std::string& home, const std::vector<std::string>& args,
                       std::ostream& out, std::ostream& err, const Terminal& terminal) {
    // --help is looked for before parsing, so it wins over any other error: "--bogus --help"
    // prints usage and returns 0.
    if (std::find(args.begin(), args.end(), "--help") != args.end() ||
        std::find(args.begin(), args.end(), "-h") != args.end()) {
        out << kDownloadUsage;
        return kExitOk;
    }
    int status = kExitOk;
    const auto parsed = parse(args, err, status);
    if (!parsed)
        return status;
    const Options& o = *parsed;
    // Nobody to ask and no --yes: refused before anything is asked of the service.
    if (!o.list && !o.yes && !canAsk(terminal)) {
        say(err, ZV_SJ("端末がないため、合計金額を確認できません。何も購入していません。") +
                     "\r\n" + ZV_SJ("確認せずに購入するには --yes を付けてください。"));
        return kExitFailure;
    }

    const OptionFiles optionFiles = LocateOptionFiles(ExecutableFolder(), o.optionFile);
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    const char* userHome = std::getenv("HOME");
    // With no --settings, the path comes from XDG_CONFIG_HOME and HOME; unset variables are passed
    // as empty strings.
    const std::string settingsFile =
        o.settingsFile.empty() ? DefaultSettingsFile(xdg ? xdg : "", userHome ? userHome : "")
                               : o.settingsFile;
    // An empty path gives empty text, i.e. no stored login.
    StoredLogin stored = ReadStoredLogin(settingsFile.empty() ? "" : readText(settingsFile));
    // The enciphered password only from the user's own file that nobody else may write: the
    // key is in the program, so another user's file would hand over that user's login.
    if (!stored.enciphered.empty()) {
        if (const auto problem = SecretFileProblem(settingsFile)) {
            say(err, *problem);
            stored.enciphered.clear();
        }
    }

    ServiceConnection connection;
    connection.programFolder = home;
    ApplyServiceOptions(OptionValues::Read(optionFiles), connection);
    // A host of only blanks counts as missing; this is checked before any password is asked for.
    if (Trim(connection.configHost).empty()) {
        say(err, ZV_SJ("データサービスのアドレスが設定されていません。") + "\r\n" +
                     ZV_SJ("オプションファイル") + " " + optionFiles.userFile + " " +
                     ZV_SJ("の[Option]セクションにServiceHost=ホスト名:ポートを書くか、"
                           "--options で別のオプションファイルを指定してください。"));
        return kExitFailure;
    }
    // The stored user ID is already CP932 (passwordFor converts it back to compare); a typed
    // --user is UTF-8 and is converted.
    const std::string userId = o.userId.empty() ? stored.userId : toCp932(o.userId);
    if (userId.empty()) {
        say(err, ZV_SJ("ユーザーIDがありません。--user で指定するか、ウィンドウで一度"
                       "ログインしてください。"));
        return kExitFailure;
    }
    // Precedence: --provider, then the window's stored provider, then BIGLOBE.
    const std::string provider = !o.provider.empty()        ? o.provider
                                 : !stored.provider.empty() ? stored.provider
                                                            : std::string(kProviderBiglobe);
    const std::string typedPassword =
        passwordFor(connection.configHost, userId, stored, terminal, err);
    if (typedPassword.empty()) {
        say(err, ZV_SJ("パスワードがありません。環境変数ZV_PASSWORDで渡すか、"
                       "端末から実行して入力してください。"));
        return kExitFailure;
    }
    // Never a different password: a character CP932 cannot hold would be sent as "?".
    if (const auto problem = PasswordProblem(typedPassword)) {
        say(err, *problem);
        return kExitFailure;
    }
    // Converted only after PasswordProblem has accepted the typed text.
    const std::string password = toCp932(typedPassword);
    // The program folder receives settei.txt and kakin.log.
    std::error_code made;
    // The error code stops a failure from throwing; it is not checked here.
    fs::create_directories(home, made);

    if (terminal.progress)
        err << "認証中です。しばらくお待ちください...\n" << std::flush;
    Result<Login> login = SignIn(connection, provider, userId, password, SignInCallbacks{});
    // Whatever follows, settei.txt leaves the program folder as the window's close removes it.
    struct Close {
        const std::string& home;
        // Built before the sign-in result is checked, so the session is ended on the sign-in
        // failure return too. The reference stays valid because `home` outlives this scope.
        ~Close() { EndDownloadSession(home); }
    } close{home};
    if (!login) {
        say(err, login.error().message);
        return kExitFailure;
    }
    for (const std::string& notice : login->notices)
        say(err, notice);
    if (terminal.progress)
        say(err, login->memberLabel);

    // Precedence: --dir, then the window's save folder, then the default under the program folder.
    const std::string saveFolder = !o.saveFolder.empty()        ? o.saveFolder
                                   : !stored.saveFolder.empty() ? stored.saveFolder
                                                                : DefaultSaveFolder(home);
    DownloadSession state;
    state.login = *login;
    state.saveFolder = saveFolder;
    // Rows are the offers not found among the file names in the save folder.
    state.rows = FillList(login->offers, CollectFileNames(saveFolder)).rows;
    if (o.list) {
        printList(*login, state.rows, saveFolder, o.json, out);
        if (state.rows.empty())
            say(err, ZV_SJ("現在ダウンロードできるファイルはありません"));
        // An empty list still prints, as nothing or as JSON with no files, and returns 4.
        return state.rows.empty() ? kExitNothingNew : kExitOk;
    }
    if (const auto nothing = chooseRows(o, *login, state.rows, err))
        return *nothing;

    // Declared before the callbacks, which capture it by reference and use it until RunDownload
    // returns.
    ProgressLine line(err);
    bool totalAsked = false;
    std::string toImport;
    DownloadCallbacks callbacks;
    // The first confirmation is the total price: --yes accepts it silently; otherwise the checked
    // rows are listed and the user is asked.
    callbacks.confirm = [&](const std::string& question) {
        line.close();
        if (!totalAsked) {
            totalAsked = true;
            if (o.yes)
                return true;
            for (const DownloadRow& row : state.rows)
                if (row.checked)
                    err << "  " << shown(row.fileName) << "  " << shown(row.kindText) << "  "
                        << shown(row.priceText) << "\n";
            return askYesNo(terminal, err, question);
        }
        // A file failed three times: at a terminal the user decides on a fourth attempt.
        if (canAsk(terminal))
            return askYesNo(terminal, err, question);
        // With no terminal, the trailing "try again?" question and any trailing CR LF pairs are
        // cut off, the rest is shown, and the retry is declined. E.g.
        // "…失敗しました。\r\n再度ダウンロードを試みますか？" leaves "…失敗しました。".
        const std::string tryAgain = ZV_SJ("再度ダウンロードを試みますか？");
        std::string told = question;
        if (told.size() >= tryAgain.size() &&
            told.compare(told.size() - tryAgain.size(), tryAgain.size(), tryAgain) == 0)
            told.resize(told.size() - tryAgain.size());
        while (told.size() >= 2 && told.compare(told.size() - 2, 2, "\r\n") == 0)
            told.resize(told.size() - 2);
        say(err, told);
        return false;
    };
    callbacks.inform = [&](const std::string& message) {
        line.close();
        say(err, message);
    };
    if (terminal.progress) {
        // Progress is hooked up only when stderr is a terminal; the first argument is not used.
        callbacks.fileStarted = [&](const std::string&, const std::string& label) {
            line.start(label);
        };
        callbacks.progress = &line.progress;
    }
    // Only the path is kept; the import runs after RunDownload returns and the progress line is
    // closed.
    callbacks.importArchive = [&](const std::string& path) { toImport = path; };

    const DownloadResult result = RunDownload(state, connection, callbacks);
    // Closes a line left open if a transfer ended without its end callback.
    line.close();
    // The folder is the user's (file-system bytes, UTF-8); the file's name is the service's, in
    // CP932: read as such, a byte such as 0x9B cannot start a terminal's control sequence.
    for (const std::string& path : result.downloadedPaths) {
        const fs::path saved(path);
        // Appending "" to the parent path keeps its trailing separator; the folder is escaped as
        // it stands, while the file name is converted from CP932 first.
        out << "保存しました: " << TerminalSafe((saved.parent_path() / "").string())
            << shown(saved.filename().string()) << "\n";
    }
    switch (result.outcome) {
    case DownloadOutcome::Declined:
        say(err, ZV_SJ("購入を取りやめました。何も購入していません。"));
        return kExitFailure;
    case DownloadOutcome::NoCredentials:
        return kExitFailure;
    case DownloadOutcome::FolderNotCreated:
        say(err, result.error);
        return kExitFailure;
    case DownloadOutcome::LocalFileError:
    case DownloadOutcome::Stopped:
        // A local file error and a stop share the rest: partly done when any file was saved,
        // failure when none was.
        if (result.outcome == DownloadOutcome::LocalFileError)
            say(err, result.error);
        if (result.downloadedPaths.empty()) {
            say(err, ZV_SJ("何も購入していません。"));
            return kExitFailure;
        }
        say(err,
            ZV_SJ("保存したファイルは購入記録に書きました。残りのファイルは購入していません。"));
        return kExitPartlyDone;
    case DownloadOutcome::Finished:
        break;
    }
    // Finished, but no archive was handed over for import.
    if (toImport.empty())
        return kExitOk;
    return importBought(home, toImport, out, err);
}

} // namespace zv
