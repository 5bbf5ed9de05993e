#pragma once
// MainWindow: the main window and the controller of the program-wide state: the program folder, the
// loaded race day, the shown race and its view, the sort mode and the display options.

#include "app/Commands.h"
#include "app/HistoryConnection.h"
#include "app/LongRunController.h"
#include "app/RaceDayController.h"
#include "app/Settings.h"
#include "app/StartupOptions.h"
#include "dataset/RaceDay.h"
#include "dataset/RaceList.h"
#include "export/ExportAllRaces.h"
#include "ui/OptionWindow.h"
#include "ui/ProgressWindow.h"
#include "ui/Prompts.h"
#include "view/RaceView.h"

#include <QMainWindow>
#include <QPointer>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QComboBox;
class QLabel;
class QMenu;
class QPrinter;
class QMenuBar;
class QProgressBar;

namespace zv::ui {
class DevelopmentChartWindow;
class DownloadWindow;
class GapMapWindow;
class ManualWindow;
class HitRateWindow;
class HorseDetailWindow;
class ImageButton;
class LoginWindow;
struct DownloadContext;
class RaceGridView;
class PicksDetailWindow;
class ProgressWindow;
} // namespace zv::ui

namespace zv {
class HistoryStore;
}

namespace zv::app {

class SecondaryWindows;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    static constexpr int kMinimumWidth = 503;
    static constexpr int kMaximumWidth = 1191;
    static constexpr int kDefaultWidth = 690;
    static constexpr int kDefaultHeight = 700;

    explicit MainWindow(const StartupOptions& options, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The error that stopped the start (the GAP folder could not be made); empty when none.
    const QString& startError() const { return startError_; }

    // Shows race r of the loaded day; false (after the error report) when it cannot be shown.
    bool ShowRace(int race);
    // Loads the data set of the program folder and, when it loaded, shows race 0.
    bool loadProgramFolderDataSet();

public slots:
    // The commands of the menus, tool buttons and keys.
    void startDownload();
    void openArchive();
    void selectRace();
    void showPreviousRace();
    void showNextRace();
    void showDevelopmentMap();
    void toggleUserOddsMode();
    void openOutputMenu();
    void showGapHorseMap();
    void openHelpMenu();
    void openPicksDetail();
    void showTwoPastRuns();
    void showThreePastRuns();
    void toggleAutomaticResize();
    void showHelp();
    void openProductWebPage();
    void openServiceWebPage();
    void showAbout();
    void sortByHeader(int section);
    void openHorseDetail(int horseNumber);
    // The hit-rate report window (created at its first opening, kept until it is closed).
    void showHitRateReport();

public:
    void applyDisplayOptions();
    void updatePicksPanel(bool visible);
    void refreshPicksDetail();
    // The dropped-files rule: the first path only, whole, with the extension ".lzh" exactly.
    void handleDroppedFiles(const QStringList& paths);
    // Brings this window to the front (a second start asked for it).
    void bringToFront();
    // An archive handed over by a later start of the program: imported as if dropped here.
    void openHandedArchive(const QString& path);
    // Writes the settings as closing does (closing is never refused).
    void saveSettings();

    // State, for the status and the tests.
    const RaceDay& raceDay() const { return races_->day(); }
    // The race on screen; -1 until one has been shown.
    int currentRace() const { return races_->currentRace(); }
    const RaceView* raceView() const { return races_->view().get(); }
    SortMode sortMode() const { return races_->sortMode(); }
    bool threePastRuns() const { return threePastRuns_; }
    bool autoResize() const { return autoResize_; }
    bool userOddsMode() const { return races_->userOddsMode(); }
    bool developerMode() const { return developerMode_; }
    int height2() const { return height2_; }
    const QString& programFolder() const { return options_.programFolder; }
    ui::RaceGridView* grid() const { return raceGrid_; }
    ui::PicksDetailWindow* picksDetailWindow() const { return picksDetail_; }
    // The manual's viewer, once the help has been asked for (null before).
    ui::ManualWindow* manualWindow() const;
    QMenu* menu(MenuId id) const;
    // The menu items of `command` (its menu bar and pop-up items).
    QList<QAction*> commandItems(CommandId command) const;
    QAction* commandShortcut(CommandId command) const;
    QLabel* label(const QString& name) const;
    ui::ImageButton* toolButton(int index) const;
    bool patternImageOn(int index) const { return patternOn_[static_cast<size_t>(index)]; }
    QString sortStatusText() const;
    QString dataStatusText() const;
    // The long runs (import, batch, whole-day exports), their progress window and abort flag.
    LongRunController* longRuns() const { return longRuns_.get(); }

    // What the window and its commands ask and tell the user: message boxes, file dialogs, the
    // beep (replaceable as a whole, as a user's answers).
    ui::Prompts prompts;
    void openOptions();
    // The login window, modal; after a successful sign-in it opens the download window.
    void openLoginWindow();
    // The archive import (open archive, a drop, the command line, the end of a download), in the
    // background: a loaded day is shown at its end, a failed import leaves the day loaded
    // before. `done(loaded)` follows the import's end.
    void ImportArchive(const QString& path, std::function<void(bool loaded)> done = {});
    // The batch run of the loaded day under the progress window, in the background; `done` is
    // told whether the GAP data file was written (false: cancelled, or the odds belong to
    // another day).
    void runDayBatch(const QString& gapPath, std::function<void(bool written)> done = {});
    void writeBuyTicketFile();
    void writeExternalIndexFile();
    void writeCsvFile();
    void writeBulkBuyTicketFile();
    // The proxy settings of this run: empty at start, stored by the options window's OK.
    const ui::ProxyFields& proxySettings() const { return proxy_; }
    // --- Secondary windows, printing, popularity entry and newsletter (MainWindowSecondary.cpp).
    ui::HorseDetailWindow* horseDetailWindow() const;
    ui::DevelopmentChartWindow* chartWindow() const;
    ui::GapMapWindow* gapMapWindow() const;
    ui::HitRateWindow* hitRateWindow() const;
    // The print command: the preview dialog, from which the user prints, or, when there is no
    // printer, the PDF file named once through the save dialog (none named: the user cancelled).
    void printRace();
    // The heading lines printed above the race grid of the shown race.
    QStringList printHeading() const;
    // Paints the race sheet of the shown race on `printer`; false when nothing could be painted.
    bool paintRaceSheet(QPrinter* printer);
    // The developer-only newsletter command (popHtml); writeNewsletter writes the pages into
    // `folder`, says in the status bar what it wrote and returns the error text, empty when every
    // page was written.
    void writeNewsletterHtml();
    QString writeNewsletter(const QString& folder);
    // The popularity entry mode and the choice of item `choice` in the drop-down of grid row
    // `row` (0-based, as shown); the drop-down itself is userOddsList().
    void setUserOddsMode(bool on);
    void selectUserOdds(int row, int choice);
    QComboBox* userOddsList() const { return userOddsList_; }
    QString userOddsFilePath() const;
    // The GAP data file of the loaded day.
    QString gapFilePath() const;
    // The batch that makes a missing GAP data file for the map, calling `then` once it has
    // ended (replaceable, so that a test can hand the map a file of its own).
    std::function<void(const QString& gapFilePath, std::function<void()> then)> runBatch;

signals:
    void raceShown(int race);
    // The login window is about to be shown (the tests drive it from here).
    void loginWindowOpening(zv::ui::LoginWindow* window);
    // A sign-in succeeded and the download window is about to be shown modally.
    void downloadWindowOpening(zv::ui::DownloadWindow* window);
    // A long run (batch, whole-day export) has shown its progress window.
    void longRunStarted(zv::ui::ProgressWindow* window);
    // An archive import was asked for (it starts now, or after the long run under way).
    void importRequested(const QString& path);
    // The horse detail of `horseNumber` in the shown race was asked for.
    void horseDetailRequested(int horseNumber);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    StartupOptions options_;
    SettingsStore settings_;
    QString startError_;
    QString gapFolder_;
    QString helpFile_;
    QPointer<ui::ManualWindow> manualWindow_;

    // The day, the shown race, its view and order (a child of this window).
    RaceDayController* races_ = nullptr;
    // The history database, connected at creation and closed with the window.
    std::unique_ptr<HistoryConnection> history_;
    bool developerMode_ = false;
    bool threePastRuns_ = false;
    bool autoResize_ = true;
    bool picksDetailShown_ = false;
    bool firstShowDone_ = false;
    int height2_ = kDefaultHeight;
    std::array<bool, 4> patternOn_{};
    std::unique_ptr<LongRunController> longRuns_;
    // Closing was asked for while a long run went on: the window closes once it has ended.
    bool closeAfterLongRun_ = false;

    // Controls.
    QWidget* band_ = nullptr;
    QLabel* logo_ = nullptr;
    QLabel* titleLine1_ = nullptr;
    QLabel* titleLine2_ = nullptr;
    std::array<QLabel*, 4> patternImages_{};
    std::array<QLabel*, 4> picksLinks_{};
    // The picks panel: [column][line], the columns 馬連, 3連複 and 3連単, the lines the heading
    // and the two lines of horse numbers.
    std::array<std::array<QLabel*, 3>, 3> picksPanelLabels_{};
    // The band width the widest picks panel shown so far needs at its full letter size: the
    // window fitted to a race is at least this wide where the screen allows.
    int picksPanelWidth_ = 0;
    std::array<ui::ImageButton*, 10> toolButtons_{};
    ui::RaceGridView* raceGrid_ = nullptr;
    QLabel* fixedStatus_ = nullptr;
    QLabel* sortStatus_ = nullptr;
    QLabel* dataStatus_ = nullptr; // what the program folder lacks to show a race in full
    QProgressBar* dataGauge_ = nullptr;
    QMenuBar* menuBar_ = nullptr;
    QMenu* raceMenu_ = nullptr;
    std::map<MenuId, QMenu*> menus_;
    // The items of the command table, in its order.
    std::vector<QAction*> itemActions_;
    QList<QAction*> developerSeparators_;
    QAction* itemAction(const MenuItemSpec* item) const;
    std::map<CommandId, QAction*> shortcuts_;
    ui::PicksDetailWindow* picksDetail_ = nullptr;
    QComboBox* userOddsList_ = nullptr;
    int userOddsRow_ = -1;
    QLabel* userOddsStatus_ = nullptr;
    void createSecondaryWindows();
    void createUserOddsEntry();
    // The horse detail, the development chart, the GAP map and the hit-rate report.
    SecondaryWindows* secondary_ = nullptr;
    void createRaceDay();
    // What the race-day controller's signals change on screen.
    void showCurrentRace(int race);
    void showFailedRace(int race, const QString& reason);
    void showRaceTitles(int race);
    void showEnteredRanks();
    void openUserOddsList(const QModelIndex& index);
    void refreshMarks();

    void createControls();
    void startUp();
    void buildBand();
    void buildStatusBar();
    void buildCommands();
    void runCommand(CommandId command);
    // Whether `command` has what it acts on (a shown race, a loaded day); the menu items of the
    // commands that have not are greyed out.
    bool canRun(CommandId command) const;
    void updateCommandAvailability();
    void rebuildRaceMenu();
    void markShownRaceInMenu();
    void setPatternImages(Pattern pattern);
    void setSortIndicatorForShow();
    void showCoreError(const std::string& cp932Message);
    void reportError(const QString& message);
    bool confirmYesCancel(const QString& question);
    // The archive a download chose (see ChooseArchiveToImport); odds of another day are refused.
    void importDownloadedArchive(const QString& path);
    void layoutBand();
    // Places the picks panel's columns side by side, each as wide as its longest line, in the
    // largest letters that fit the band.
    void layoutPicksPanel();
    // Shrinks and moves the window so that all of it lies on its screen's available area; with
    // `wanted`, gives the window that size first, shrunk as needed in the same resize.
    void fitToScreen(std::optional<QSize> wanted = std::nullopt);
    void navigate(const Navigation& step);

    // Obtaining a race day and writing files from it (MainWindowDataSet.cpp).
    ui::ProxyFields proxy_;
    void createLongRuns();
    void showImportedDay(const RaceDay& day);
    void exportWholeDay(const std::string& proposedName, const std::string& suffix,
                        const std::string& filter, const std::optional<std::string>& firstLine,
                        const RaceLinesStep& step);
    QString chooseExportFile(const std::string& proposedName, const std::string& suffix,
                             const std::string& filter);
    RaceViewOptions viewOptions() const;
    ui::DownloadContext downloadContext();
};

// Tool tips show after 250 ms, again after 250 ms on the next control, for 8000 ms.
void installToolTipTimings();
inline constexpr int kToolTipDuration = 8000;

} // namespace zv::app
