/*
 * Implements the zv-cli export and import commands. RunExportCommand checks the kind and the
 * number of arguments before it loads the day, then hands off to one of three writers: one race's
 * buy tickets, a whole-day export built race by race, or the GAP horses' tickets read from the
 * day's GAP data file. Each writer ends in write, which reports how many lines it wrote. The
 * import first makes the program folder, then runs ImportArchive with callbacks that print its
 * messages on err and run the batch command through RunCli when the import asks for it. Core
 * messages are CP932 and go through fromCp932 before they are printed.
 */
#include "cli/ArchiveCommands.h"

#include "archive/ImportArchive.h"
#include "cli/CliCommands.h"
#include "cli/TerminalText.h"
#include "dataset/Cp932.h"
#include "dataset/RaceDay.h"
#include "dataset/SystemText.h"
#include "dataset/TextHelpers.h"
#include "export/BuyTicket.h"
#include "export/DayFileNames.h"
#include "export/ExportAllRaces.h"
#include "export/ExternalIndex.h"
#include "export/GapTickets.h"
#include "export/TextFile.h"
#include "view/RaceView.h"

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

namespace zv {
namespace {

// Printed by usage after the error message. The kinds it lists are the ones RunExportCommand
// accepts.
constexpr const char* kExportUsage =
    "使い方: zv-cli [--home DIR] export KIND OUTFILE [RACE]\n"
    "  kmi      レースRACE(0から)の買い目ファイル\n"
    "  kmi-all  その日の全レースの買い目ファイル(コメント行、GAP馬の買い目つき)\n"
    "  idx      外部指数ファイル\n"
    "  csv      CSVファイル\n"
    "  gap-kmi  その日のGAP馬の単勝・複勝の買い目(Gap/YYMMDD.gap が必要)\n"
    "OUTFILEがあれば置き換えます。\n";

// Returns kExitUsage so that a caller can report and return in one statement.
int usage(std::ostream& err, const std::string& message, const char* text) {
    err << "zv-cli: " << message << "\n\n" << text;
    return kExitUsage;
}

// Files are mapped, not copied. A set that loads but holds no races is refused here as well, so no
// export ever runs on an empty day. Notices go to err only when the day is returned.
std::optional<RaceDay> loadDay(const std::string& home, std::ostream& err) {
    RaceDay day;
    auto report = LoadDataSet(day, home, FileAccess::Map);
    if (!report) {
        err << "zv-cli: " << fromCp932(report.error().message) << "\n";
        return std::nullopt;
    }
    if (!report->loaded || day.raceCount == 0) {
        err << "zv-cli: " << home << " にレースデータがありません (" << kHeaderFileName << "、"
            << kEntryFileName << "、" << kHorseFileName << " が必要です)\n";
        return std::nullopt;
    }
    PrintNotice(err, LoadNotice(*report));
    PrintNotice(err, OddsMismatchNotice(day));
    return day;
}

// WriteLinesFile's error message is CP932. On success the user is told the path and the line
// count.
int write(const std::string& path, const std::vector<std::string>& lines, std::ostream& out,
          std::ostream& err) {
    if (auto r = WriteLinesFile(path, lines); !r) {
        err << "zv-cli: " << fromCp932(r.error().message) << "\n";
        return kExitFailure;
    }
    out << path << " に " << lines.size() << " 行を書き込みました\n";
    return kExitOk;
}

int exportSingleRace(const std::string& home, const RaceDay& day, const std::string& raceText,
                     const std::string& path, std::ostream& out, std::ostream& err) {
    int race = 0;
    // The digits-only check refuses any text with a sign, a space or any other character besides
    // 0-9, whatever TryToInt accepts.
    if (!TryToInt(raceText, race) || race < 0 ||
        raceText.find_first_not_of("0123456789") != std::string::npos)
        return usage(err, "kmi にはレース番号 (0から) を指定してください", kExportUsage);
    // Races count from 0. With 12 races, "12" is refused with "0 から 11".
    if (race >= day.raceCount) {
        err << "zv-cli: レース " << race << " はありません。この日は " << day.raceCount
            << " レース (0 から " << day.raceCount - 1 << ") です\n";
        return kExitFailure;
    }
    auto view = BuildRaceView(day, race, RaceViewOptions{home, {}, {}});
    if (!view) {
        err << "zv-cli: レース " << race << " は表示できません: " << fromCp932(view.error().message)
            << "\n";
        return kExitFailure;
    }
    std::vector<std::string> lines;
    // race is within 0..raceCount-1 here, so it can index headerLines.
    AppendRaceTickets(lines, day.headerLines[static_cast<size_t>(race)], view->evaluation,
                      view->picks, {});
    return write(path, lines, out, err);
}

int exportWholeDay(const std::string& home, const RaceDay& day, const std::string& kind,
                   const std::string& path, std::ostream& out, std::ostream& err) {
    std::optional<std::string> firstLine;
    RaceLinesStep step;
    // Only kmi-all, idx and csv reach this function, so the last branch is csv. Only idx has a
    // first line of its own.
    if (kind == "kmi-all") {
        step = WholeDayTicketStep();
    } else if (kind == "idx") {
        firstLine = kExternalIndexFirstLine;
        step = ExternalIndexStep();
    } else {
        step = CsvStep();
    }
    auto run = ExportAllRaces(day, RaceViewOptions{home, {}, {}}, firstLine, step);
    // The file is written only after every race has been built, so a failure leaves OUTFILE
    // untouched, as the message says.
    if (!run) {
        err << "zv-cli: " << fromCp932(run.error().message) << " (何も書き込んでいません)\n";
        return kExitFailure;
    }
    return write(path, run->lines, out, err);
}

int exportGapTickets(const std::string& home, const RaceDay& day, const std::string& path,
                     std::ostream& out, std::ostream& err) {
    const std::string gapPath = DayGapFilePath(home, day);
    // The GAP data file is read whole, as bytes.
    std::ifstream in(gapPath, std::ios::binary);
    if (!in) {
        err << "zv-cli: この日のGAPデータファイル " << gapPath
            << " がありません。`zv-cli batch` で作成できます\n";
        return kExitFailure;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    const auto rows = GapMapRows(SplitLines(ss.str()));
    // With no GAP horses the command succeeds without writing, so an existing OUTFILE stays as it
    // was.
    if (rows.empty()) {
        out << "この日にはGAP馬がいないため、ファイルは書き込みません\n";
        return kExitOk;
    }
    const GapTicketFile tickets = MakeGapTickets(rows, day, LongDayDigits(day));
    // The notice is told only after the file was written. Its CRLF line ends become LF for the
    // terminal.
    const int status = write(path, tickets.lines, out, err);
    // Horses the buy-ticket file cannot hold are left out; the user hears which.
    if (const std::string notice = GapTicketNotice(tickets); status == kExitOk && !notice.empty())
        err << "zv-cli: " << fromCp932(ReplaceAll(notice, "\r\n", "\n")) << "\n";
    return status;
}

} // namespace

int RunExportCommand(const std::string& home, const std::vector<std::string>& args,
                     std::ostream& out, std::ostream& err) {
    if (args.size() < 2)
        return usage(err, "export には KIND と OUTFILE を指定してください", kExportUsage);
    const std::string& kind = args[0];
    const std::string& path = args[1];
    const bool single = kind == "kmi";
    // The kind is checked before the argument count and before the day is loaded, so a mistyped
    // kind costs no load.
    if (!single && kind != "kmi-all" && kind != "idx" && kind != "csv" && kind != "gap-kmi")
        return usage(err, "不明な出力の種類です: " + kind, kExportUsage);
    // kmi takes exactly KIND, OUTFILE and RACE; the other kinds take exactly KIND and OUTFILE. For
    // example, "kmi out.kmi" asks for OUTFILE and RACE.
    if (single ? args.size() != 3 : args.size() != 2)
        return usage(err,
                     single ? "kmi には OUTFILE と RACE を指定してください"
                            : kind + " に指定するのは OUTFILE だけです",
                     kExportUsage);
    auto day = loadDay(home, err);
    if (!day)
        return kExitFailure;
    if (single)
        return exportSingleRace(home, *day, args[2], path, out, err);
    if (kind == "gap-kmi")
        return exportGapTickets(home, *day, path, out, err);
    return exportWholeDay(home, *day, kind, path, out, err);
}

ImportResult ImportIntoProgramFolder(const std::string& home, const std::string& archive,
                                     std::ostream& out, std::ostream& err) {
    // A new program folder is made, as the window's first start makes its own.
    std::error_code made;
    // A folder that already exists is no error, so the import also runs into an existing program
    // folder.
    std::filesystem::create_directories(home, made);
    if (made) {
        err << "zv-cli: " << fromCp932(ZV_SJ("プログラムフォルダを作成できません: ")) << home
            << " (" << LocaleTextToUtf8(made.message()) << ")\n";
        // Only the outcome is set; the rest of the result keeps its default values.
        ImportResult failed;
        failed.outcome = ImportOutcome::NotLoaded;
        return failed;
    }
    ImportCallbacks callbacks;
    // Import messages are CP932 with CRLF line ends; each one becomes one UTF-8 message on err.
    callbacks.showMessage = [&](const std::string& message) {
        std::string text = fromCp932(ReplaceAll(message, "\r\n", "\n"));
        err << "zv-cli: " << text << "\n";
    };
    // The batch run is its own command; the import asks for it as the window does.
    callbacks.runBatch = [&](const RaceDay&, const std::string& gapPath) {
        std::ostringstream batchOut, batchErr;
        // The nested run gets only --home and batch, so it uses the program folder's own history
        // database and never a --database given to this run. Its output is buffered and copied out
        // after it ends.
        const int status = RunCli({"--home", home, "batch"}, batchOut, batchErr);
        // A usage status is told as a missing batch command: the buffered output is dropped and
        // only the missing GAP file is reported.
        if (status == kExitUsage) {
            err << "zv-cli: " << gapPath
                << " がなく、この zv-cli には batch コマンドがありません\n";
            return;
        }
        out << batchOut.str();
        err << batchErr.str();
    };
    return ImportArchive(archive, home, callbacks);
}

int RunImportCommand(const std::string& home, const std::vector<std::string>& args,
                     std::ostream& out, std::ostream& err) {
    // Exactly one archive is taken.
    if (args.size() != 1)
        return usage(err, "import にはアーカイブを一つ指定してください",
                     "使い方: zv-cli [--home DIR] import ARCHIVE.lzh\n");
    const ImportResult result = ImportIntoProgramFolder(home, args[0], out, err);
    // Any outcome other than Loaded is a failure; the reason was already printed through
    // showMessage.
    if (result.outcome != ImportOutcome::Loaded)
        return kExitFailure;
    for (const std::string& archive : result.extractedArchives)
        out << archive << " を展開しました\n";
    // A Loaded result is relied on to hold at least one race header for the date.
    out << fromCp932(result.day.headers.front().dateText) << " の " << result.day.raceCount
        << " レースを " << home << " に読み込みました\n";
    return kExitOk;
}

} // namespace zv
