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

void MainWindow::createUserOddsEntry() {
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

    // The newsletter pages are a developer's command: Ctrl+H acts only in developer mode.
    if (QAction* key = commandShortcut(CommandId::NewsletterHtml))
        key->setEnabled(developerMode_);
}

// --- GAP horse map.

QString MainWindow::gapFilePath() const {
    return races_->gapFilePath();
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
    if (!files->empty())
        statusBar()->showMessage(
            QStringLiteral("%1 にメルマガ用HTML %2 ファイル(%3 … %4)を書き込みました。")
                .arg(QDir::toNativeSeparators(folder))
                .arg(files->size())
                .arg(QString::fromLatin1(files->front().fileName),
                     QString::fromLatin1(files->back().fileName)));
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
