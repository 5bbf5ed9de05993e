// The main window's side of the secondary windows (horse detail, development chart, GAP map),
// printing, the popularity entry mode and the newsletter pages.

#include "app/MainWindow.h"
#include "dataset/Cp932.h"
#include "dataset/TextHelpers.h"
#include "eval/GapMap.h"
#include "eval/UserOdds.h"
#include "export/Newsletter.h"
#include "export/PrintHeading.h"
#include "ui/DevelopmentChartWindow.h"
#include "ui/GapMapWindow.h"
#include "ui/HorseDetailWindow.h"
#include "ui/PrintSupport.h"
#include "ui/QtText.h"
#include "ui/RaceGridView.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPrinter>
#include <QSaveFile>
#include <QScreen>

namespace zv::app {
namespace {

constexpr int kUserOddsColumn = 6;

QByteArray bytesOf(const std::string& s) {
    return QByteArray(s.data(), static_cast<qsizetype>(s.size()));
}

// Writes `bytes` through a temporary file, so a failed write never leaves half a file.
QString writeFile(const QString& path, const std::string& bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytesOf(bytes)) != qint64(bytes.size()) ||
        !file.commit())
        return QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), file.errorString());
    return {};
}

} // namespace

ui::DevelopmentChartWindow* MainWindow::chartWindow() const {
    return developmentChart_;
}

ui::GapMapWindow* MainWindow::gapWindow() const {
    return gapMap_;
}

void MainWindow::createSecondaryWindows(const QSize& screen) {
    // The horse detail window lives from start to end; closing only hides it.
    horseDetail_ = new ui::HorseDetailWindow(this);
    horseDetail_->report = [this](const QString& message) { report(message); };
    connect(horseDetail_, &ui::HorseDetailWindow::shownChanged, this,
            [this](bool shown) { detailShown_ = shown; });
    horseDetail_->adjustSize();
    const int top = settings_.readInt(Setting::DetailTop,
                                      screen.height() / 2 - horseDetail_->sizeHint().height() / 2);
    const int left = settings_.readInt(Setting::DetailLeft,
                                       screen.width() / 2 - horseDetail_->sizeHint().width() / 2);
    horseDetail_->move(left, top);

    // The popularity drop-down of column 6 drops as soon as a cell is clicked in the mode.
    userOddsList_ = new QComboBox(raceGrid_->viewport());
    userOddsList_->setObjectName(QStringLiteral("cmbUserOdds"));
    userOddsList_->hide();
    connect(userOddsList_, &QComboBox::activated, this, [this](int choice) {
        userOddsList_->hide();
        userOddsSelected(userOddsRow_, choice);
    });
    connect(raceGrid_, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        if (userOddsMode_ && index.column() == kUserOddsColumn)
            openUserOddsList(index);
    });

    // The newsletter pages are a developer's command: Ctrl+H acts only in developer mode.
    if (QAction* key = commandShortcut(CommandId::NewsletterHtml))
        key->setEnabled(developerMode_);
}

void MainWindow::saveSecondaryWindows() {
    settings_.writeInt(Setting::DetailLeft, horseDetail_->x());
    settings_.writeInt(Setting::DetailTop, horseDetail_->y());
}

void MainWindow::refreshSecondaryWindows() {
    if (detailShown_)
        horseDetail_->fill(&day_, view_, 0);
    if (developmentChart_) {
        const RaceHeader& header = day_.headers[static_cast<size_t>(day_.currentRace)];
        developmentChart_->showChart(view_, ui::fromCp932(header.titleLine1),
                                     ui::fromCp932(header.titleLine2));
    }
}

void MainWindow::openHorseDetail(int horseNumber) {
    detailRequest_ = horseNumber;
    if (!view_)
        return;
    horseDetail_->fill(&day_, view_, horseNumber - 1);
    bringForward(horseDetail_);
}

// --- Development chart.

void MainWindow::showDevelopmentMap() {
    if (developmentChart_) {
        bringForward(developmentChart_);
        return;
    }
    developmentChart_ = new ui::DevelopmentChartWindow(this);
    const QPoint centre = geometry().center();
    developmentChart_->move(
        settings_.readInt(Setting::GraphLeft, centre.x() - developmentChart_->width() / 2),
        settings_.readInt(Setting::GraphTop, centre.y() - developmentChart_->height() / 2));
    developmentChart_->setShowPattern(settings_.readBool(Setting::GraphShowPattern, false));
    connect(developmentChart_, &ui::DevelopmentChartWindow::closing, this,
            [this](const QPoint& position, bool showPattern) {
                settings_.writeInt(Setting::GraphTop, position.y());
                settings_.writeInt(Setting::GraphLeft, position.x());
                settings_.writeBool(Setting::GraphShowPattern, showPattern);
            });
    if (view_ && day_.currentRace >= 0)
        refreshSecondaryWindows();
    bringForward(developmentChart_);
}

// --- GAP horse map.

QString MainWindow::GapFilePath() const {
    if (day_.headers.empty())
        return {};
    return gapFolder_ + QString::fromLatin1(GapFileName(day_.headers.front().dateText));
}

void MainWindow::showGapHorseMap() {
    if (day_.headers.empty() || day_.raceCount == 0) {
        beep();
        return;
    }
    const QString path = GapFilePath();
    if (!QFileInfo::exists(path)) {
        const QString question = ui::fromCp932(GapCreateQuestion(day_.headers.front().dateText));
        const bool yes = confirm ? confirm(question)
                                 : QMessageBox::question(this, QStringLiteral("Mr.ZV"), question,
                                                         QMessageBox::Yes | QMessageBox::Cancel) ==
                                       QMessageBox::Yes;
        if (!yes)
            return;
        if (day_.oddsLines.empty() || day_.headerLines.empty() ||
            RaceKey(day_.oddsLines.front()) != RaceKey(day_.headerLines.front())) {
            report(
                QStringLiteral("同日のオッズデータがありません。オッズデータを読み込んでから実行し"
                               "てください。"));
            return;
        }
        if (!runBatch) {
            report(QStringLiteral("GAPデータを作成する一括処理はまだ使えません。"));
            return;
        }
        runBatch(path);
        if (!QFileInfo::exists(path))
            return; // the batch was cancelled
    }
    if (!gapMap_) {
        gapMap_ = new ui::GapMapWindow(this);
        gapMap_->report = [this](const QString& message) { report(message); };
        if (gapTicketWriter)
            gapMap_->setTicketWriter(gapTicketWriter);
        connect(gapMap_, &ui::GapMapWindow::raceLinkClicked, this,
                [this](int race) { ShowRace(race); });
        connect(gapMap_, &ui::GapMapWindow::horseLinkClicked, this, [this](int race, int horse) {
            if (ShowRace(race))
                openHorseDetail(horse);
        });
        connect(gapMap_, &ui::GapMapWindow::closing, this, [this](const QPoint& position) {
            settings_.writeInt(Setting::GapTop, position.y());
            settings_.writeInt(Setting::GapLeft, position.x());
        });
        gapMap_->loadGapFile(path, day_.headers.front().dateText);
        QSize screen(1024, 768);
        if (const QScreen* primary = QGuiApplication::primaryScreen())
            screen = primary->geometry().size();
        gapMap_->move(
            settings_.readInt(Setting::GapLeft, screen.width() / 2 - gapMap_->width() / 2),
            settings_.readInt(Setting::GapTop, screen.height() / 2 - gapMap_->height() / 2));
    } else {
        gapMap_->loadGapFile(path, day_.headers.front().dateText);
    }
    bringForward(gapMap_);
}

// --- Printing.

QStringList MainWindow::PrintHeading() const {
    QStringList lines;
    if (!view_ || day_.currentRace < 0)
        return lines;
    const RaceHeader& header = day_.headers[static_cast<size_t>(day_.currentRace)];
    PrintHeadingInput input;
    input.titleLine1 = header.titleLine1;
    input.titleLine2 = header.titleLine2;
    input.firstMarkedHorse = view_->evaluation.markedHorses[0];
    input.pattern = view_->evaluation.pattern;
    input.raceNumber = ToIntOrZero(header.raceNumberText);
    input.panel = view_->panel;
    for (const std::string& line : PrintHeadingLines(input))
        lines << ui::fromCp932(line);
    return lines;
}

bool MainWindow::PrintRace(QPrinter* printer) {
    if (!view_)
        return false;
    return ui::paintRaceSheet(printer, PrintHeading(), raceGrid_);
}

void MainWindow::printRace() {
    if (!view_ || raceGrid_->isHidden())
        return;
    QPrinter printer(QPrinter::HighResolution);
    ui::previewAndPrint(&printer, this, [this](QPrinter* p) { PrintRace(p); });
}

// --- Popularity entry mode.

void MainWindow::setUserOddsMode(bool on) {
    userOddsMode_ = on;
    if (QAction* item = action(QStringLiteral("N10"))) {
        item->setCheckable(true);
        item->setChecked(on);
    }
    if (!on)
        userOddsList_->hide();
    raceGrid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
}

void MainWindow::toggleUserOddsMode() {
    setUserOddsMode(!userOddsMode_);
    refreshMarks();
}

void MainWindow::refreshMarks() {
    if (!view_)
        return;
    const RaceEvaluation& evaluation = view_->evaluation;
    setPatternImages(evaluation.marksShown ? evaluation.pattern : 0);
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

QString MainWindow::UserOddsFilePath() const {
    if (day_.currentRace < 0)
        return {};
    const RaceHeader& header = day_.headers[static_cast<size_t>(day_.currentRace)];
    return options_.programFolder + QStringLiteral("UserOdds/") +
           QString::fromLatin1(UserOddsFileName(header.dateText));
}

void MainWindow::userOddsSelected(int row, int choice) {
    if (!view_ || row < 0 || row >= raceGrid_->raceModel()->rowCount())
        return;
    const std::vector<std::string> choices = UserOddsChoices(raceGrid_->raceModel()->rowCount());
    if (choice < 0 || choice >= static_cast<int>(choices.size()))
        return;
    auto view = std::make_shared<RaceView>(*view_);
    const int horse = raceGrid_->raceModel()->gridRow(row)->horseNumber;
    view->rows[static_cast<size_t>(horse - 1)].cells[kUserOddsColumn] =
        UserOddsRankCell(choices[static_cast<size_t>(choice)]);
    const std::vector<int> order = raceGrid_->raceModel()->rowOrder();
    bool complete = true;
    for (const GridRow& gridRow : view->rows)
        complete = complete && !gridRow.cells[kUserOddsColumn].empty();
    if (!complete) {
        view_ = view;
        raceGrid_->raceModel()->setRaceView(view_, order);
        return;
    }

    std::vector<int> ranks;
    for (const GridRow& gridRow : view->rows)
        ranks.push_back(RankFromCell(gridRow.cells[kUserOddsColumn]));
    const RaceHeader& header = day_.headers[static_cast<size_t>(day_.currentRace)];
    ApplyUserOddsRanks(*view, header, ranks, false);
    view_ = view;
    raceGrid_->raceModel()->setRaceView(view_, order);

    const QString path = UserOddsFilePath();
    QDir().mkpath(QFileInfo(path).path());
    std::string existing;
    QFile current(path);
    if (current.exists()) {
        if (!current.open(QIODevice::ReadOnly)) {
            report(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path),
                                                current.errorString()));
            refreshMarks();
            return;
        }
        existing = current.readAll().toStdString();
    }
    const QString error =
        writeFile(path, WriteUserOddsSection(existing, UserOddsSectionName(header), ranks));
    if (!error.isEmpty())
        report(error);
    refreshMarks();
}

void MainWindow::applyStoredUserOdds(RaceView& view) {
    const QString path = UserOddsFilePath();
    QFile file(path);
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly)) {
        report(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), file.errorString()));
        return;
    }
    const RaceHeader& header = day_.headers[static_cast<size_t>(view.raceIndex)];
    const std::string label = "UserOdds\\" + UserOddsFileName(header.dateText);
    const auto stored =
        ReadUserOddsSection(file.readAll().toStdString(), UserOddsSectionName(header),
                            static_cast<int>(view.rows.size()), label);
    if (!stored) {
        report(ui::fromCp932(stored.error().message));
        return;
    }
    if (stored.value())
        ApplyUserOddsRanks(view, header, *stored.value(), true);
}

// --- Newsletter.

QString MainWindow::WriteNewsletter(const QString& folder) {
    RaceViewOptions viewOptions;
    viewOptions.programFolder = QFile::encodeName(options_.programFolder).toStdString();
    std::vector<RaceHeader> headers(
        day_.headers.begin(),
        day_.headers.begin() +
            std::min<size_t>(day_.headers.size(), static_cast<size_t>(day_.raceCount)));
    for (const NewsletterPage& page : NewsletterPages(headers)) {
        const Result<RaceView> built = BuildRaceView(day_, page.raceIndex, viewOptions);
        if (!built)
            return ui::fromCp932(built.error().message);
        const QString error =
            writeFile(QDir(folder).filePath(QString::fromLatin1(NewsletterFileName(page))),
                      NewsletterHtml(page.shortDescription, NewsletterRows(*built)));
        if (!error.isEmpty())
            return error;
    }
    return {};
}

void MainWindow::writeNewsletter() {
    longRun_.cancel = false;
    const QString folder = QFileDialog::getExistingDirectory(
        this, QStringLiteral("HTMLの出力先フォルダを選択してください"));
    if (!folder.isEmpty()) {
        if (const QString error = WriteNewsletter(folder); !error.isEmpty())
            report(error);
    }
    QFile::remove(options_.programFolder + QStringLiteral("tk.tmp"));
}

} // namespace zv::app
