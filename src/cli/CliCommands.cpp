/*
 * Parses the zv-cli command line and runs its commands. RunCli wraps err in a TerminalSafeBuffer.
 * runCommand then takes out --home, --database, --version and --help wherever they stand, resolves
 * the program folder into a Context and dispatches on the first remaining word. Most commands load
 * the day through loadDay, build race views and print them. Commands that use the history database
 * open it through openHistory and close it through closeHistory, which reports a failed close.
 * Exit statuses tell usage errors, failures and skipped races apart.
 */
#include "cli/CliCommands.h"

#include "cli/ArchiveCommands.h"
#include "cli/RaceJson.h"
#include "cli/RaceText.h"
#include "cli/ReportCommand.h"
#include "cli/TerminalText.h"
#include "dataset/Cp932.h"
#include "dataset/ProgramFolder.h"
#include "dataset/ProgramVersion.h"
#include "dataset/RaceDay.h"
#include "dataset/SystemText.h"
#include "dataset/TextHelpers.h"
#include "export/Newsletter.h"
#include "history/GapFile.h"
#include "history/HistoryLocation.h"
#include "history/HistoryStore.h"
#include "history/RaceDayBatch.h"
#include "sample/SampleDay.h"
#include "sample/SampleSeason.h"
#include "view/RaceView.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <set>

namespace zv {
namespace {

// Printed by help, by --help or -h, and after every usage error.
constexpr const char* kUsage =
    "使い方: zv-cli [--home DIR] COMMAND [ARGS]\n"
    "\n"
    "コマンド:\n"
    "  sample OUTDIR [--seed N] [--next-day] [--force]\n"
    "                                 合成したレースデータ(4つのファイルとコース別成績)を書く。\n"
    "                                 --next-day: シードの日の翌日(馬の半数が共通)、\n"
    "                                 --force: OUTDIRにあるレースデータを置き換える\n"
    "  sample-season OUTDIR [--seed N] [--days N]\n"
    "                                 合成したシーズン(day01 …、同じ馬が再び走る)を書く\n"
    "  evaluate [--race N] [--json]   全レース(またはレースN、0から)を予想して表示する\n"
    "  picks N                        レースN(0から)の買い目の詳細を表示する\n"
    "  batch                          読み込んだ日の履歴と Gap/YYMMDD.gap を書く\n"
    "  init-history [--upgrade]       DATA/ZV.FDB をテーブルとキーつきで作る。--upgrade:\n"
    "                                 既存のデータベースに重複行を除いてキーを加える\n"
    "  export KIND OUTFILE [RACE]     出力ファイルを書く。KIND: kmi (RACEが必要)、kmi-all、\n"
    "                                 idx、csv、gap-kmi\n"
    "  import ARCHIVE.lzh             データサービスの書庫(と予想オッズの書庫)を読み込む\n"
    "  report [--from YYYYMMDD] [--to YYYYMMDD] [--json] [FOLDER]\n"
    "                                 順位・印・GAP馬の的中率: 履歴データベース(とFOLDERの\n"
    "                                 レースデータ)の予想を、後の日の過去走の結果と照らす\n"
    "  newsletter OUTDIR              その日の最初の日付のメルマガ用ページ(a1.html …)を書く\n"
    "  download [--user ID] [--provider BIGLOBE|@nifty] (--list [--json] | --newest | FILE…)\n"
    "           [--yes] [--dir FOLDER] [--options FILE] [--settings FILE]\n"
    "                                 データサービスから購入する: 購入できるファイルの一覧、\n"
    "                                 最新の開催日の出馬表と予想オッズまたは指定したファイルを\n"
    "                                 購入し、kakin.logに記録して読み込む。\n"
    "                                 詳しくは `zv-cli download --help`\n"
    "  help                           この説明を表示する\n"
    "\n"
    "プログラムフォルダは DIR、なければ $ZV_HOME、なければ zv-cli のあるフォルダ(書き込めない\n"
    "フォルダにインストールしたときは $XDG_DATA_HOME/mrzv、既定では ~/.local/share/mrzv)。\n"
    "--database NAME で別の履歴データベースを使う(サーバーなら host:/path/ZV.FDB。\n"
    "ユーザー名とパスワードは ISC_USER と ISC_PASSWORD で指定する)。\n"
    "--version でバージョンを表示する。\n";

// Shown after a refused server login, both when the database is opened and when it is created.
constexpr const char* kServerLoginHint =
    "zv-cli: サーバーのユーザー名とパスワードは環境変数 ISC_USER と ISC_PASSWORD で指定します\n";

// Printed by batch when no history store was opened.
constexpr const char* kNoHistoryDatabase = "履歴データベースがないため、履歴は書き込みません\n";

// Passed to every command. home is already resolved. out and err are references to the streams
// given to RunCli, where err is the terminal-safe wrapper, so a Context lives only for one
// command.
struct Context {
    std::string home;
    std::ostream& out;
    std::ostream& err;
    std::string database; // --database; empty: DATA/ZV.FDB of the program folder
};

int usageError(std::ostream& err, const std::string& message) {
    err << "zv-cli: " << message << "\n\n" << kUsage;
    return kExitUsage;
}

// Only a non-negative integer written in digits alone is taken. "-1" and "3x" give nothing.
std::optional<int> parseIndex(const std::string& text) {
    int v = 0;
    if (!TryToInt(text, v) || v < 0 || text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    return v;
}

// A core message (CP932) as the terminal may show it.
std::string printable(const std::string& cp932) {
    // Converted from CP932 first, then made terminal-safe.
    return TerminalSafe(fromCp932(cp932));
}

// Loads the day in the program folder, reporting what the user must know on stderr.
std::optional<RaceDay> loadDay(const Context& c) {
    // Unlike the export command's loader, this one does not refuse a set that loads with zero
    // races. A set that does not load is told with its reason and the files it needs.
    RaceDay day;
    // A command ends in moments: the files are viewed where they are mapped, not copied.
    auto report = LoadDataSet(day, c.home, FileAccess::Map);
    if (!report) {
        c.err << "zv-cli: " << printable(report.error().message) << "\n";
        return std::nullopt;
    }
    if (!report->loaded) {
        c.err << "zv-cli: " << c.home << " にレースデータがありません: " << report->notLoadedReason
              << " (" << kHeaderFileName << "、" << kEntryFileName << "、" << kHorseFileName
              << " が必要です)\n";
        return std::nullopt;
    }
    PrintNotice(c.err, LoadNotice(*report));
    PrintNotice(c.err, OddsMismatchNotice(day));
    return day;
}

// The race index counts from 0, while the R number comes from the header. For example, index 3
// with venue "中山" and race number text "4" gives "レース 3 (中山4R)". race must be a valid index.
std::string raceName(const RaceDay& day, int race) {
    return "レース " + std::to_string(race) + " (" +
           printable(day.headers[static_cast<size_t>(race)].venueName +
                     day.headers[static_cast<size_t>(race)].raceNumberText) +
           "R)";
}

// How a failure to use the history database is told: the program's message, the database and
// the engine's reason, and for a server that refused the login where the credentials come from.
void printHistoryError(const Context& c, const std::string& name, const HistoryError& error) {
    c.err << "zv-cli: " << fromCp932(error.message) << " (" << name << ": " << error.detail
          << ")\n";
    if (error.loginRefused)
        c.err << kServerLoginHint;
}

// The history store as the program opens it at start. Without --database, a program folder
// without DATA/ZV.FDB simply has no history (quietly); any other failure is reported and the
// command goes on without history, as the program does.
std::unique_ptr<HistoryStore> openHistory(const Context& c) {
    // Combines the program folder with --database.
    const std::string name = HistoryDatabaseName(c.home, c.database);
    std::error_code ec;
    // Only without --database is a missing file quiet. exists reports false when the check itself
    // fails, so that also counts as missing. With --database, the open is always tried and any
    // failure is told.
    if (c.database.empty() && !std::filesystem::exists(name, ec))
        return nullptr;
    auto store = std::make_unique<HistoryStore>(name);
    if (auto error = store->OpenHistory()) {
        printHistoryError(c, name, *error);
        return nullptr;
    }
    return store;
}

// The store is reset even when closing failed, so a second call does nothing.
void closeHistory(const Context& c, std::unique_ptr<HistoryStore>& store) {
    if (!store)
        return;
    if (auto error = store->CloseHistory())
        c.err << "zv-cli: " << fromCp932(error->message) << " (" << store->databaseName() << ": "
              << error->detail << ")\n";
    store.reset();
}

int runUpgradeHistory(const Context& c) {
    const std::string name = HistoryDatabaseName(c.home, c.database);
    std::error_code ec;
    // The same existence test as in openHistory, but here a missing database is an error.
    if (c.database.empty() && !std::filesystem::exists(name, ec)) {
        c.err << "zv-cli: 履歴データベース " << name
              << " がありません。`zv-cli init-history` で作成できます\n";
        return kExitFailure;
    }
    const auto upgraded = UpgradeHistoryDatabase(name);
    // The result holds either an error or the upgrade's counts.
    if (const auto* error = std::get_if<HistoryError>(&upgraded)) {
        printHistoryError(c, name, *error);
        return kExitFailure;
    }
    const HistoryUpgrade& done = std::get<HistoryUpgrade>(upgraded);
    // A database that already has the key is left alone, with no rows removed.
    if (done.hadKey)
        c.out << "履歴データベース " << name
              << " には (UMACODE, YMD) のキーがすでにあります。削除した行はありません\n";
    else
        c.out << "履歴データベース " << name << " を更新しました: 重複行 " << done.removedRows
              << " 行を削除し、(UMACODE, YMD) のキーを追加しました\n";
    return kExitOk;
}

int runInitHistory(const Context& c, const std::vector<std::string>& args) {
    // --upgrade counts only as the sole argument. "--upgrade x" is refused with "--upgrade" as the
    // extra argument.
    if (args.size() == 1 && args[0] == "--upgrade")
        return runUpgradeHistory(c);
    if (!args.empty())
        return usageError(c.err, "余分な引数です: " + args[0]);
    namespace fs = std::filesystem;
    // A --database name is used as given, and no folder is made for it.
    std::string path = c.database;
    if (path.empty()) {
        std::error_code ec;
        const fs::path folder = ChildPathIgnoringCase(c.home, kHistoryFolderName);
        // The folder is made before the database path inside it is used.
        fs::create_directories(folder, ec);
        if (ec) {
            c.err << "zv-cli: フォルダ " << folder.string()
                  << " を作成できません: " << LocaleTextToUtf8(ec.message()) << "\n";
            return kExitFailure;
        }
        path = EmbeddedHistoryPath(c.home);
    }
    if (auto error = CreateHistoryDatabase(path)) {
        c.err << "zv-cli: 履歴データベース " << path << " を作成できません: " << error->detail
              << "\n";
        if (error->loginRefused)
            c.err << kServerLoginHint;
        return kExitFailure;
    }
    c.out << "履歴データベース " << path << " を作成しました\n";
    return kExitOk;
}

int runBatch(const Context& c, const std::vector<std::string>& args) {
    if (!args.empty())
        return usageError(c.err, "余分な引数です: " + args[0]);
    auto day = loadDay(c);
    if (!day)
        return kExitFailure;
    // Without the same day's odds the batch writes nothing at all.
    if (!FirstRaceOddsMatch(*day)) {
        c.err << "zv-cli: "
              << fromCp932(
                     ZV_SJ("同日のオッズデータがありません。オッズデータを読み込んでから実行し"
                           "てください。"))
              << "\n";
        return kExitFailure;
    }
    // A database that is there but cannot take the day's rows stops the batch before it starts:
    // the GAP data file marks the day's batch as done, and the history would never be written.
    const std::string name = HistoryDatabaseName(c.home, c.database);
    std::error_code ec;
    std::unique_ptr<HistoryStore> history;
    // The same rule as openHistory uses, but here any failure stops the command.
    if (!c.database.empty() || std::filesystem::exists(name, ec)) {
        history = std::make_unique<HistoryStore>(name);
        auto error = history->OpenHistory();
        if (!error)
            error = history->CheckWritable();
        if (error) {
            printHistoryError(c, name, *error);
            c.err
                << "zv-cli: バッチ処理は行いませんでした。GAPデータファイルは書き込んでいません\n";
            return kExitFailure;
        }
    }
    const std::string gapPath = GapFilePath(c.home, day->headers.front());
    std::filesystem::create_directories(std::filesystem::path(gapPath).parent_path(), ec);
    BatchOptions options{c.home, {}};
    // The batch stops at the first race whose history rows are refused and reports that race in
    // historyStoppedAt.
    options.stopOnRefusedRows = true;
    // A null history pointer runs the batch without writing history.
    const BatchResult result = RunBatch(*day, gapPath, history.get(), options);
    // Kept because closeHistory resets the pointer before the summary is printed.
    const bool hadHistory = history != nullptr;
    int status = kExitOk;
    // A skipped race marks the exit status but does not stop the batch.
    for (const auto& [race, error] : result.skippedRaces) {
        c.err << "zv-cli: " << raceName(*day, race)
              << " は表示できません: " << fromCp932(error.message) << "\n";
        status = kExitRaceSkipped;
    }
    if (result.historyStoppedAt) {
        c.err << "zv-cli: " << raceName(*day, *result.historyStoppedAt) << ": 履歴 "
              << result.history.refused << " 行を " << name
              << " に書き込めませんでした: " << result.history.firstRefusal << "\n";
        c.err << "zv-cli: バッチ処理はここで止まりました。それより前のレースはそれぞれ全行が"
                 "データベースにあります ("
              << result.history.written << " 行書き込み";
        if (result.history.duplicates > 0)
            c.err << "、" << result.history.duplicates << " 行は既存";
        c.err << ")。GAPデータファイルは書き込んでいないので、もう一度実行できます\n";
        closeHistory(c, history); // after the cause: a lost connection fails to close as well
        return kExitFailure;
    }
    closeHistory(c, history);
    // The file error is told only after the history has been closed.
    if (result.fileError) {
        c.err << "zv-cli: " << fromCp932(result.fileError->message) << "\n";
        return kExitFailure;
    }
    // One line per GAP horse, so counting newlines gives the number of horses.
    c.out << gapPath << " を書き込みました (GAP馬 "
          << std::count(result.gapBytes.begin(), result.gapBytes.end(), '\n') << " 頭)\n";
    // Without history the status can still be kExitRaceSkipped.
    if (!hadHistory) {
        c.out << kNoHistoryDatabase;
        return status;
    }
    c.out << "履歴: " << result.historyRaces << " レース分 " << result.history.written
          << " 行を書き込みました";
    if (result.history.duplicates > 0)
        c.out << " (既存の " << result.history.duplicates << " 行は書き込みませんでした)";
    c.out << "\n";
    return status;
}

// What the window shows in a message box while the race stays on screen (a malformed statistics
// line, an unreadable statistics folder) goes to stderr, each text once per run.
void printNotices(const Context& c, const RaceDay& day, const RaceView& view,
                  std::set<std::string>& shown) {
    // shown is shared across the races of one run, so the same text is printed only once.
    for (const std::string& notice : view.notices)
        if (shown.insert(notice).second)
            c.err << "zv-cli: " << raceName(day, view.raceIndex) << ": " << printable(notice)
                  << "\n";
}

// The first file of a race day found in `folder` (a data set file or a statistics file), or "".
std::string raceDayIn(const std::string& folder) {
    namespace fs = std::filesystem;
    std::error_code ec;
    for (const char* name : {kHeaderFileName, kEntryFileName, kHorseFileName, kOddsFileName})
        if (fs::exists(fs::path(folder) / name, ec))
            return name;
    for (fs::directory_iterator it(fs::path(folder) / "Data", ec), end; !ec && it != end;
         it.increment(ec))
        if (it->path().extension() == ".dat")
            return "Data/" + it->path().filename().string();
    return {};
}

// A new day's statistics replace the old ones whole: a file the new day does not write would
// otherwise pass for one of its courses. Only the statistics files go, nothing else in Data/
// (on a case-insensitive file system it is also DATA/, the history database's folder).
bool removeStatisticsFiles(const std::string& folder, std::string& error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // The files are collected before any is removed, so the folder never changes while it is being
    // iterated.
    std::vector<fs::path> files;
    for (fs::directory_iterator it(fs::path(folder) / "Data", ec), end; !ec && it != end;
         it.increment(ec))
        if (it->path().extension() == ".dat")
            files.push_back(it->path());
    for (const fs::path& file : files) {
        // The first file that cannot be removed stops the run. Files removed before it stay
        // removed.
        if (!fs::remove(file, ec) || ec) {
            error = file.string() + " を削除できません: " + LocaleTextToUtf8(ec.message());
            return false;
        }
    }
    return true;
}

int runSample(const Context& c, const std::vector<std::string>& args) {
    std::optional<std::string> outDir;
    unsigned seed = 1;
    bool nextDay = false;
    bool force = false;
    // Options may come in any order. The first word that is not an option is OUTDIR, and a second
    // one is extra. A --seed at the very end, with no value, is refused as an extra argument.
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--next-day") {
            nextDay = true;
        } else if (args[i] == "--force") {
            force = true;
        } else if (args[i] == "--seed" && i + 1 < args.size()) {
            auto v = parseIndex(args[++i]);
            if (!v)
                return usageError(c.err, "--seed には整数を指定してください");
            seed = static_cast<unsigned>(*v);
        } else if (!outDir && args[i].rfind("--", 0) != 0) {
            outDir = args[i];
        } else {
            return usageError(c.err, "余分な引数です: " + args[i]);
        }
    }
    if (!outDir)
        return usageError(c.err, "sample には OUTDIR を指定してください");
    // Existing race data is refused without --force. With --force, only the old statistics files
    // are removed first, so the new day's set is not mixed with stale courses.
    if (const std::string found = raceDayIn(*outDir); !found.empty()) {
        if (!force) {
            c.err << "zv-cli: " << *outDir << " にはすでにレースデータがあります (" << found
                  << ")。置き換えるには --force を指定してください\n";
            return kExitFailure;
        }
        if (std::string error; !removeStatisticsFiles(*outDir, error)) {
            c.err << "zv-cli: " << error << "\n";
            return kExitFailure;
        }
    }
    std::string error;
    if (!WriteSampleDay(*outDir, seed, error, nextDay)) {
        c.err << "zv-cli: " << error << "\n";
        return kExitFailure;
    }
    c.out << *outDir << " にサンプルのレースデータを書き込みました (シード " << seed
          << (nextDay ? "、翌日" : "") << ")\n";
    return kExitOk;
}

int runSampleSeason(const Context& c, const std::vector<std::string>& args) {
    std::optional<std::string> outDir;
    SeasonOptions options;
    for (size_t i = 0; i < args.size(); ++i) {
        if ((args[i] == "--seed" || args[i] == "--days") && i + 1 < args.size()) {
            const std::string& option = args[i];
            auto v = parseIndex(args[++i]);
            // --days must be 1 to 500. --seed takes any value parseIndex accepts.
            if (!v || (option == "--days" && (*v < 1 || *v > 500)))
                return usageError(c.err, option == "--seed"
                                             ? "--seed には整数を指定してください"
                                             : "--days には 1 から 500 を指定してください");
            if (option == "--seed")
                options.seed = static_cast<unsigned>(*v);
            else
                options.days = *v;
        } else if (!outDir && args[i].rfind("--", 0) != 0) {
            outDir = args[i];
        } else {
            return usageError(c.err, "余分な引数です: " + args[i]);
        }
    }
    if (!outDir)
        return usageError(c.err, "sample-season には OUTDIR を指定してください");
    std::error_code ec;
    // OUTDIR must be missing or empty. When the check itself fails, the command goes on.
    if (std::filesystem::exists(*outDir, ec) && !std::filesystem::is_empty(*outDir, ec)) {
        c.err << "zv-cli: " << *outDir
              << " は空ではありません。シーズンは新しいフォルダに書き込みます\n";
        return kExitFailure;
    }
    std::string error;
    if (!WriteSampleSeason(*outDir, options, error)) {
        c.err << "zv-cli: " << error << "\n";
        return kExitFailure;
    }
    c.out << *outDir << " にサンプルのシーズン " << options.days
          << " 開催日分を書き込みました (シード " << options.seed << ")\n";
    return kExitOk;
}

int runEvaluate(const Context& c, const std::vector<std::string>& args) {
    std::optional<int> onlyRace;
    bool asJson = false;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--json") {
            asJson = true;
        } else if (args[i] == "--race" && i + 1 < args.size()) {
            onlyRace = parseIndex(args[++i]);
            if (!onlyRace)
                return usageError(c.err, "--race にはレース番号 (0から) を指定してください");
        } else {
            return usageError(c.err, "余分な引数です: " + args[i]);
        }
    }
    auto day = loadDay(c);
    if (!day)
        return kExitFailure;
    // The race bound can be checked only after the load, since the race count comes from the day.
    if (onlyRace && *onlyRace >= day->raceCount) {
        c.err << "zv-cli: レース " << *onlyRace << " はありません。この日は " << day->raceCount
              << " レース (0 から " << day->raceCount - 1 << ") です\n";
        return kExitFailure;
    }
    // May be null, in which case the races are evaluated without history.
    auto history = openHistory(c);
    // A statistics file serves every race of its course: read once for the run.
    DayWalkOptions walk(RaceViewOptions{c.home, {}, {}});
    RaceViewOptions& options = walk.options();
    // The text shows no grid, so its cells are not made; with a history store open they are, as
    // the store is asked for them and says on stderr what it could not read.
    options.gridCells = asJson || history != nullptr;
    int status = kExitOk;
    std::set<std::string> shownNotices;
    // JSON is written race by race as it is made: no document of the whole day is ever held.
    std::string buffer;
    // The same buffer serves both JSON and text: its content is written out after each race.
    JsonWriter json(buffer);
    // The output has the form {"races": [...]}, with one element per race that was built.
    if (asJson) {
        json.beginObject();
        json.key("races");
        json.beginArray();
    }
    for (int r = 0; r < day->raceCount; ++r) {
        if (onlyRace && r != *onlyRace)
            continue;
        std::vector<std::string> historyMessages;
        // A fresh lookup for each race collects only that race's history messages.
        if (history)
            options.history = MakeHistoryLookup(*history, &historyMessages);
        auto view = BuildRaceView(*day, r, options);
        // History messages are printed even when the view then fails.
        for (const std::string& message : historyMessages)
            c.err << "zv-cli: " << raceName(*day, r) << ": " << fromCp932(message) << "\n";
        if (!view) {
            c.err << "zv-cli: " << raceName(*day, r)
                  << " は表示できません: " << printable(view.error().message) << "\n";
            // A race that cannot be shown is skipped; the rest still run, and the status tells of
            // it.
            status = kExitRaceSkipped;
            continue;
        }
        printNotices(c, *day, *view, shownNotices);
        if (asJson) {
            WriteRaceJson(json, *day, *view);
            json.FlushTo(c.out);
        } else {
            AppendRaceText(buffer, *day, *view);
            c.out.write(buffer.data(), static_cast<std::streamsize>(buffer.size()));
            // Cleared so that each race's text is written only once.
            buffer.clear();
        }
    }
    if (asJson) {
        // The closing brackets and a final newline go out after the last race.
        json.endArray();
        json.endObject();
        json.Flush();
        buffer += '\n';
        c.out.write(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    }
    return status;
}

int runPicks(const Context& c, const std::vector<std::string>& args) {
    // A wrong argument count and an unreadable number both get the same message.
    if (args.size() != 1)
        return usageError(c.err, "picks にはレース番号 (0から) を一つ指定してください");
    auto race = parseIndex(args[0]);
    if (!race)
        return usageError(c.err, "picks にはレース番号 (0から) を一つ指定してください");
    auto day = loadDay(c);
    if (!day)
        return kExitFailure;
    if (*race >= day->raceCount) {
        c.err << "zv-cli: レース " << *race << " はありません。この日は " << day->raceCount
              << " レース (0 から " << day->raceCount - 1 << ") です\n";
        return kExitFailure;
    }
    // Default options without history, so no history lookup is made here.
    auto view = BuildRaceView(*day, *race, RaceViewOptions{c.home, {}, {}});
    if (!view) {
        c.err << "zv-cli: " << raceName(*day, *race)
              << " は表示できません: " << printable(view.error().message) << "\n";
        return kExitRaceSkipped;
    }
    std::set<std::string> shownNotices;
    printNotices(c, *day, *view, shownNotices);
    std::string text;
    for (const std::string& line : view->picksDetail)
        text += line + "\n";
    // The CP932 lines are joined first and converted in one step.
    c.out << fromCp932(text);
    return kExitOk;
}

int runNewsletter(const Context& c, const std::vector<std::string>& args) {
    if (args.size() != 1)
        return usageError(c.err, "newsletter には OUTDIR を指定してください");
    auto day = loadDay(c);
    if (!day)
        return kExitFailure;
    const auto files = BuildNewsletterFiles(*day, RaceViewOptions{c.home, {}, {}});
    if (!files) {
        c.err << "zv-cli: " << fromCp932(files.error().message) << "\n";
        // Building fails before any folder or file is made.
        return kExitRaceSkipped;
    }
    std::error_code ec;
    // An error making the folder is not told here; writing the first file then fails and that is
    // reported.
    std::filesystem::create_directories(args[0], ec);
    for (const NewsletterFile& file : *files) {
        const std::filesystem::path path = std::filesystem::path(args[0]) / file.fileName;
        std::ofstream stream(path, std::ios::binary);
        stream.write(file.bytes.data(), static_cast<std::streamsize>(file.bytes.size()));
        // The first file that cannot be written stops the command. Files written before it stay.
        if (!stream.flush()) {
            c.err << "zv-cli: " << path.string() << " を書き込めません\n";
            return kExitFailure;
        }
        c.out << path.string() << "\n";
    }
    return kExitOk;
}

} // namespace

namespace {

int runCommand(const std::vector<std::string>& argsIn, std::ostream& out, std::ostream& err,
               const CliEnvironment& environment) {
    std::vector<std::string> args;
    std::optional<std::string> home;
    std::string database;
    // --home may stand before or after the command.
    for (size_t i = 0; i < argsIn.size(); ++i) {
        // When --home is given more than once, the last one wins.
        if (argsIn[i] == "--home") {
            if (i + 1 >= argsIn.size())
                return usageError(err, "--home にはフォルダを指定してください");
            home = argsIn[++i];
            // An empty name is a mistake (an unset shell variable), not a request for the default.
            if (home->empty())
                return usageError(err,
                                  "--home にはフォルダを指定してください (空の名前は使えません)");
        } else if (argsIn[i] == "--database") {
            if (i + 1 >= argsIn.size())
                return usageError(err, "--database にはデータベース名を指定してください");
            database = argsIn[++i];
        } else if (argsIn[i] == "--version" && args.empty()) {
            out << "zv-cli (Mr.ZV) " << ProgramVersion() << "\n";
            return kExitOk;
        } else if ((argsIn[i] == "--help" || argsIn[i] == "-h") &&
                   (args.empty() || args.front() != "download")) {
            out << kUsage;
            return kExitOk;
        } else {
            args.push_back(argsIn[i]);
        }
    }
    // Any word starting with "--" that stands in the command's place is an unknown option.
    if (!args.empty() && args.front().rfind("--", 0) == 0)
        return usageError(err, "不明なオプションです: " + args.front());
    if (args.empty())
        return usageError(err, "コマンドがありません");
    const std::string command = args.front();
    args.erase(args.begin());
    // The program folder is resolved only once all arguments have been read. Without --home it is
    // resolved from nothing.
    const Context c{ResolveProgramFolder(home), out, err, database};
    if (command == "sample")
        return runSample(c, args);
    if (command == "sample-season")
        return runSampleSeason(c, args);
    if (command == "evaluate")
        return runEvaluate(c, args);
    if (command == "report") {
        // report may run without history: a null store is passed when none was opened.
        auto history = openHistory(c);
        const int status = RunReportCommand(c.home, args, history.get(), out, err);
        closeHistory(c, history);
        return status;
    }
    if (command == "picks")
        return runPicks(c, args);
    if (command == "batch")
        return runBatch(c, args);
    if (command == "init-history")
        return runInitHistory(c, args);
    if (command == "export")
        return RunExportCommand(c.home, args, out, err);
    if (command == "import")
        return RunImportCommand(c.home, args, out, err);
    if (command == "newsletter")
        return runNewsletter(c, args);
    if (command == "download") {
        // The download command is supplied by the environment and may be absent.
        if (!environment.download) {
            err << "zv-cli: "
                << "このzv-cliにはdownloadコマンドがありません(zv-cli-downloadが必要です)\n";
            return kExitFailure;
        }
        return environment.download(c.home, args, out, err, environment.terminal);
    }
    if (command == "help") {
        out << kUsage;
        return kExitOk;
    }
    return usageError(err, "不明なコマンドです: " + command);
}

} // namespace

int RunCli(const std::vector<std::string>& argsIn, std::ostream& out, std::ostream& err,
           const CliEnvironment& environment) {
    // Every command's stderr passes through the terminal-safe buffer over err's own buffer. It is
    // flushed before returning so that nothing stays in the wrapper.
    TerminalSafeBuffer safe(err.rdbuf());
    std::ostream safeErr(&safe);
    const int status = runCommand(argsIn, out, safeErr, environment);
    safeErr.flush();
    return status;
}

} // namespace zv
