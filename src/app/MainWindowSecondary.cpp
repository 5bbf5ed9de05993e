// The main window's side of the secondary windows (horse detail, development chart, GAP map),
// printing, the popularity entry mode and the newsletter pages.

#include "app/MainWindow.h"
#include "app/WindowPlacement.h"
#include "dataset/Cp932.h"
#include "dataset/TextHelpers.h"
#include "export/DayFileNames.h"
#include "export/GapMap.h"
#include "export/GapTickets.h"
#include "export/Newsletter.h"
#include "export/PrintHeading.h"
#include "export/TextFile.h"
#include "history/GapFile.h"
#include "history/RaceDayBatch.h"
#include "ui/DevelopmentChartWindow.h"
#include "ui/GapMapWindow.h"
#include "ui/HitRateWindow.h"
#include "ui/HorseDetailWindow.h"
#include "ui/ImageButton.h"
#include "ui/PrintSupport.h"
#include "ui/ProgressWindow.h"
#include "ui/QtText.h"
#include "ui/RaceGridView.h"
#include "view/UserOdds.h"
#include "view/UserOddsFile.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPrinter>
#include <QSaveFile>
#include <QScreen>
#include <QStatusBar>

namespace zv::app {
namespace {

constexpr int kUserOddsColumn = 6;

// The popularity drop-down: closing its list, with or without a choice, hides it.
class DropDownList : public QComboBox {
public:
    using QComboBox::QComboBox;
    void hidePopup() override {
        QComboBox::hidePopup();
        hide();
    }
};

} // namespace

ui::DevelopmentChartWindow* MainWindow::chartWindow() const {
    return developmentChart_;
}

ui::GapMapWindow* MainWindow::gapMapWindow() const {
    return gapMap_;
}

void MainWindow::createSecondaryWindows() {
    // The horse detail window lives from start to end; closing only hides it.
    horseDetail_ = new ui::HorseDetailWindow(this);
    horseDetail_->report = [this](const QString& message) { reportError(message); };
    connect(horseDetail_, &ui::HorseDetailWindow::shownChanged, this,
            [this](bool shown) { detailShown_ = shown; });
    horseDetail_->adjustSize();
    RestoreWindowPosition(*horseDetail_, settings_, kHorseDetailPosition, PrimaryScreenCentre());

    // The popularity drop-down of column 6 drops as soon as a cell is clicked in the mode.
    userOddsList_ = new DropDownList(raceGrid_->viewport());
    userOddsList_->setObjectName(QStringLiteral("cmbUserOdds"));
    userOddsList_->hide();
    userOddsStatus_ = new QLabel(this);
    userOddsStatus_->setObjectName(QStringLiteral("staUserOddsMode"));
    userOddsStatus_->hide();
    statusBar()->insertWidget(2, userOddsStatus_);
    connect(userOddsList_, &QComboBox::activated, this, [this](int choice) {
        userOddsList_->hide();
        selectUserOdds(userOddsRow_, choice);
    });
    connect(raceGrid_, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        if (races_->userOddsMode() && index.column() == kUserOddsColumn)
            openUserOddsList(index);
    });

    gapTicketWriter = [this](const std::string& yyyymmdd) { writeGapTickets(yyyymmdd); };

    // The newsletter pages are a developer's command: Ctrl+H acts only in developer mode.
    if (QAction* key = commandShortcut(CommandId::NewsletterHtml))
        key->setEnabled(developerMode_);
}

void MainWindow::saveSecondaryWindows() {
    SaveWindowPosition(horseDetail_->pos(), settings_, kHorseDetailPosition);
    if (hitRate_)
        SaveWindowPosition(hitRate_->pos(), settings_, kHitRatePosition);
}

void MainWindow::closeSecondaryWindows() {
    // The windows that outlive a close of their own are hidden with the main window, so that
    // closing it ends the program.
    horseDetail_->hide();
    if (developmentChart_)
        developmentChart_->hide();
    if (gapMap_)
        gapMap_->hide();
    if (hitRate_)
        hitRate_->hide();
}

void MainWindow::refreshSecondaryWindows() {
    userOddsList_->hide();
    if (detailShown_)
        horseDetail_->fill(&races_->day(), races_->view(), 0);
    if (developmentChart_) {
        const RaceHeader& header =
            races_->day().headers[static_cast<size_t>(races_->currentRace())];
        developmentChart_->showChart(races_->view(), ui::fromCp932(header.titleLine1),
                                     ui::fromCp932(header.titleLine2));
    }
}

void MainWindow::openHorseDetail(int horseNumber) {
    emit horseDetailRequested(horseNumber);
    if (!races_->view())
        return;
    horseDetail_->fill(&races_->day(), races_->view(), horseNumber - 1);
    bringForward(horseDetail_);
}

// --- Development chart.

void MainWindow::showDevelopmentMap() {
    if (developmentChart_) {
        bringForward(developmentChart_);
        return;
    }
    developmentChart_ = new ui::DevelopmentChartWindow(this);
    RestoreWindowPosition(*developmentChart_, settings_, kDevelopmentChartPosition,
                          geometry().center());
    developmentChart_->setShowPattern(settings_.readBool(Setting::GraphShowPattern, false));
    connect(developmentChart_, &ui::DevelopmentChartWindow::closing, this,
            [this](const QPoint& position, bool showPattern) {
                SaveWindowPosition(position, settings_, kDevelopmentChartPosition);
                settings_.writeBool(Setting::GraphShowPattern, showPattern);
            });
    if (races_->view() && races_->currentRace() >= 0)
        refreshSecondaryWindows();
    bringForward(developmentChart_);
}

// --- Hit-rate report.

ui::HitRateWindow* MainWindow::hitRateWindow() const {
    return hitRate_;
}

void MainWindow::showHitRateReport() {
    if (hitRate_) {
        bringForward(hitRate_);
        return;
    }
    // A season generated beside the program (scripts/run makes one) is the first guess.
    const QString season = options_.programFolder + QStringLiteral("Season");
    const QString guess = QFileInfo(season).isDir() ? season : options_.programFolder;
    const QString stored = settings_.readText(Setting::HitRateFolder);
    hitRate_ =
        new ui::HitRateWindow(QFileInfo(stored).isDir() ? stored : guess, longRuns_->state(), this);
    hitRate_->setAttribute(Qt::WA_DeleteOnClose);
    const auto dateOf = [](int ymd) {
        return ymd > 0 ? QDate(ymd / 10000, ymd / 100 % 100, ymd % 100) : QDate();
    };
    hitRate_->setPeriod(dateOf(settings_.readInt(Setting::HitRateFrom, 0)),
                        dateOf(settings_.readInt(Setting::HitRateTo, 0)));
    RestoreWindowPosition(*hitRate_, settings_, kHitRatePosition, geometry().center());
    connect(hitRate_, &ui::HitRateWindow::closing, this, [this](const QPoint& position) {
        SaveWindowPosition(position, settings_, kHitRatePosition);
    });
    hitRate_->report = [this](const QString& message) { reportError(message); };
    hitRate_->historyLookup = [this](std::string* firstFailure) -> HistoryRowLookup {
        // Read on the report's worker thread; the progress window it opens keeps every other
        // reader of the store away until the run ends.
        HistoryStore* store = history_->store();
        return store ? MakeHistoryRowLookup(*store, firstFailure) : HistoryRowLookup{};
    };
    connect(hitRate_, &ui::HitRateWindow::reportStarted, this,
            [this](const QString& folder, const QDate& from, const QDate& to) {
                const auto ymd = [](const QDate& date) {
                    return date.isValid() ? date.year() * 10000 + date.month() * 100 + date.day()
                                          : 0;
                };
                settings_.writeText(Setting::HitRateFolder, folder);
                settings_.writeInt(Setting::HitRateFrom, ymd(from));
                settings_.writeInt(Setting::HitRateTo, ymd(to));
            });
    bringForward(hitRate_);
}

// --- GAP horse map.

QString MainWindow::gapFilePath() const {
    return races_->gapFilePath();
}

void MainWindow::showGapHorseMap() {
    const RaceDay& day = races_->day();
    if (day.headers.empty() || day.raceCount == 0) {
        prompts.beep();
        return;
    }
    const QString path = gapFilePath();
    if (!QFileInfo::exists(path)) {
        const QString question = ui::fromCp932(GapCreateQuestion(day.headers.front().dateText));
        if (!confirmYesCancel(question))
            return;
        if (!SameDayOddsLoaded(day)) {
            reportError(
                QStringLiteral("同日のオッズデータがありません。オッズデータを読み込んでから実行し"
                               "てください。"));
            return;
        }
        runBatch(path, [this, path] {
            if (QFileInfo::exists(path)) // not when the batch was cancelled
                openGapMap(path);
        });
        return;
    }
    openGapMap(path);
}

void MainWindow::openGapMap(const QString& path) {
    const RaceDay& day = races_->day();
    if (day.headers.empty())
        return;
    if (!gapMap_) {
        gapMap_ = new ui::GapMapWindow(this);
        gapMap_->report = [this](const QString& message) { reportError(message); };
        gapMap_->logo()->setToolTip(QString::fromUtf8(kLogoTip));
        connect(gapMap_, &ui::GapMapWindow::logoClicked, this, &MainWindow::openProductWebPage);
        if (gapTicketWriter)
            gapMap_->setTicketWriter(gapTicketWriter);
        connect(gapMap_, &ui::GapMapWindow::raceLinkClicked, this,
                [this](int race) { ShowRace(race); });
        connect(gapMap_, &ui::GapMapWindow::horseLinkClicked, this, [this](int race, int horse) {
            if (ShowRace(race))
                openHorseDetail(horse);
        });
        connect(gapMap_, &ui::GapMapWindow::closing, this, [this](const QPoint& position) {
            SaveWindowPosition(position, settings_, kGapMapPosition);
        });
        gapMap_->loadGapFile(path, day.headers.front().dateText);
        RestoreWindowPosition(*gapMap_, settings_, kGapMapPosition, PrimaryScreenCentre());
    } else {
        gapMap_->loadGapFile(path, day.headers.front().dateText);
    }
    bringForward(gapMap_);
}

// --- Printing.

QStringList MainWindow::printHeading() const {
    QStringList lines;
    const RaceView* view = races_->view().get();
    if (!view || races_->currentRace() < 0)
        return lines;
    const RaceHeader& header = races_->day().headers[static_cast<size_t>(races_->currentRace())];
    PrintHeadingInput input;
    input.titleLine1 = header.titleLine1;
    input.titleLine2 = header.titleLine2;
    input.firstMarkedHorse = view->evaluation.markedHorses[0];
    input.pattern = static_cast<int>(view->evaluation.pattern);
    input.raceNumber = ToIntOrZero(header.raceNumberText);
    input.panel = view->panel;
    for (const std::string& line : PrintHeadingLines(input))
        lines << ui::fromCp932(line);
    return lines;
}

bool MainWindow::paintRaceSheet(QPrinter* printer) {
    if (!races_->view())
        return false;
    return ui::paintRaceSheet(printer, printHeading(), raceGrid_);
}

void MainWindow::writeGapTickets(const std::string& yyyymmdd) {
    if (!gapMap_ || gapMap_->gapMap().rows.empty())
        return; // a map without rows writes no file
    ui::FileRequest request;
    request.proposedName = QString::fromStdString(GapTicketFileName(yyyymmdd));
    request.filter = QStringLiteral("FenrowLXシリーズ 買い目ファイル(*.kmi)");
    const QString path = prompts.saveFile(this, request);
    if (path.isEmpty())
        return;
    const std::string file = QFile::encodeName(path).toStdString();
    if (!ConfirmOverwrite(file, [this](const std::string& question) {
            return confirmYesCancel(ui::fromCp932(question));
        }))
        return;
    const Result<bool> written =
        WriteLinesFile(file, GapTicketLines(gapMap_->gapMap().rows, yyyymmdd));
    if (!written) {
        reportError(ui::fromCp932(written.error().message));
        return;
    }
    // Horses at venues the buy-ticket file cannot name are left out, never without a word.
    if (const std::string notice = GapTicketNotice(CountGapTickets(gapMap_->gapMap().rows));
        !notice.empty())
        reportError(ui::fromCp932(notice));
}

void MainWindow::printRace() {
    if (!races_->view() || raceGrid_->isHidden())
        return;
    QPrinter printer(QPrinter::HighResolution);
    const QString pdf = ui::previewAndPrint(
        &printer, this, [this](QPrinter* p) { paintRaceSheet(p); },
        [this] {
            ui::FileRequest request;
            request.title = QStringLiteral("プリンタがありません。PDFファイルに出力します");
            request.filter = QStringLiteral("PDF (*.pdf)");
            // The dialog adds the extension before it asks about replacing a file, so the
            // question is about the file that is then written.
            request.defaultSuffix = QStringLiteral("pdf");
            request.dialogAsksBeforeReplacing = true;
            return prompts.saveFile(this, request);
        });
    if (!pdf.isEmpty())
        statusBar()->showMessage(
            QStringLiteral("PDFファイル %1 に出力しました。").arg(QDir::toNativeSeparators(pdf)));
}

// --- Popularity entry mode.

void MainWindow::setUserOddsMode(bool on) {
    races_->setUserOddsMode(on);
    for (QAction* item : commandItems(CommandId::UserOddsMode))
        item->setChecked(on);
    // The button shows its pressed picture while the mode is on, and the status bar says so:
    // the button is hidden, and choosing popularities in a grid that does not take them (or
    // the other way round) must never happen unnoticed.
    if (ui::ImageButton* button = toolButtons_[6]) {
        button->setCheckable(true);
        button->setChecked(on);
    }
    userOddsStatus_->setText(on ? QStringLiteral("人気手入力モード（R列をクリックして人気を選択、"
                                                 "Ctrl+Rで終了）")
                                : QString());
    userOddsStatus_->setVisible(on);
    if (!on)
        userOddsList_->hide();
    raceGrid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
}

void MainWindow::toggleUserOddsMode() {
    // Entering shows the ranks stored for the race; leaving gives the data set's back.
    setUserOddsMode(!races_->userOddsMode());
}

void MainWindow::refreshMarks() {
    if (!races_->view())
        return;
    const RaceEvaluation& evaluation = races_->view()->evaluation;
    setPatternImages(evaluation.marksShown ? evaluation.pattern : Pattern::None);
    updatePicksPanel(evaluation.marksShown);
}

void MainWindow::openUserOddsList(const QModelIndex& index) {
    userOddsRow_ = index.row();
    userOddsList_->clear();
    for (const std::string& item : UserOddsChoices(raceGrid_->raceModel()->rowCount()))
        userOddsList_->addItem(ui::fromCp932(item));
    userOddsList_->setCurrentIndex(-1);
    userOddsList_->setGeometry(raceGrid_->visualRect(index).adjusted(0, 12, 0, -12));
    userOddsList_->show();
    userOddsList_->showPopup();
}

QString MainWindow::userOddsFilePath() const {
    return races_->userOddsFilePath();
}

void MainWindow::showEnteredRanks() {
    if (!races_->view())
        return;
    raceGrid_->raceModel()->setRaceView(races_->view(), races_->rowOrder());
    refreshMarks();
}

void MainWindow::selectUserOdds(int row, int choice) {
    if (row < 0 || row >= raceGrid_->raceModel()->rowCount())
        return;
    races_->enterRank(raceGrid_->raceModel()->gridRow(row)->horseNumber, choice);
}

// --- Newsletter.

QString MainWindow::writeNewsletter(const QString& folder) {
    RaceViewOptions viewOptions;
    viewOptions.programFolder = QFile::encodeName(options_.programFolder).toStdString();
    const Result<std::vector<NewsletterFile>> files =
        BuildNewsletterFiles(races_->day(), viewOptions);
    if (!files)
        return ui::fromCp932(files.error().message);
    for (const NewsletterFile& file : *files) {
        const QString path = QDir(folder).filePath(QString::fromLatin1(file.fileName));
        if (const Result<bool> written = WriteFileBytes(ui::toPathBytes(path), file.bytes);
            !written)
            return ui::fromCp932(written.error().message);
    }
    return {};
}

void MainWindow::writeNewsletterHtml() {
    const QString folder =
        prompts.chooseFolder(this, QStringLiteral("HTMLの出力先フォルダを選択してください"), {});
    if (!folder.isEmpty()) {
        if (const QString error = writeNewsletter(folder); !error.isEmpty())
            reportError(error);
    }
    QFile::remove(options_.programFolder + QStringLiteral("tk.tmp"));
}

} // namespace zv::app
