/*
 * Window that computes hit-rate reports. The user picks a folder of race days and an optional
 * period, and startReport validates them and runs ReportSeason on a worker thread behind a
 * progress window. When the thread finishes, finishReport joins it, moves the result into report_,
 * and showReport fills every table tab and redraws the chart page, which comes last. Each number
 * cell keeps its raw value in Qt::UserRole beside the formatted text. The worker writes
 * workerReport_ and polls stop_, and the GUI thread reads the result only after waiting on the
 * thread; closing is refused during a run, and the destructor stops and joins it.
 */
#include "ui/HitRateWindow.h"

#include "ui/GridFont.h"
#include "ui/PrintSupport.h"
#include "ui/ProgressWindow.h"
#include "ui/QtText.h"

#include <QCalendarWidget>
#include <QChart>
#include <QChartView>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLegendMarker>
#include <QLineEdit>
#include <QLineSeries>
#include <QMessageBox>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QThread>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

namespace zv::ui {
namespace {

// A date edit at its minimum shows "指定なし": that end of the period is open.
const QDate kOpenDate(1980, 1, 1);
// Half the width of an interval's end bars, in chart x units where one rank is one unit; each bar
// is therefore 0.3 wide.
constexpr double kCapHalfWidth = 0.15; // of an interval's end marks, in ranks
// Pixels added to every column after resizeColumnsToContents in showReport.
constexpr int kColumnPadding = 16;

// Titles in Tab order. The entry at kTableCount belongs to the chart page, which is added after
// the loop that builds the tables.
const char* const kTabTitles[] = {"R順位",    "O順位",        "GAP",      "印",
                                  "パターン", "除外した出走", "お知らせ", "グラフ"};
static_assert(std::size(kTabTitles) == static_cast<size_t>(HitRateWindow::Tab::Count));
// Object names in the same order as the titles; the entry at kTableCount names the chart view.
const char* const kTabNames[] = {"grdRatingRank", "grdOddsRank", "grdGap",     "grdMark",
                                 "grdPattern",    "grdSkipped",  "grdNotices", "chtRank"};

// Headers that follow the key columns of every rate table, in the order that setRateCells writes
// the cells.
const char* const kRateColumns[] = {"出走数", "1着",     "勝率",           "勝率 95%区間",
                                    "3着内",  "3着内率", "3着内率 95%区間"};

// Turns a fraction into a percent with one decimal: 0.123 becomes "12.3%".
QString percent(double rate) {
    return QString::asprintf("%.1f%%", rate * 100);
}

QString interval(const RateInterval& range) {
    return QString::asprintf("%.1f%% – %.1f%%", range.low * 100, range.high * 100);
}

// Read-only, selectable item, right-aligned unless told otherwise. The raw value goes into
// Qt::UserRole only when one is given, so plain label cells carry nothing there.
QTableWidgetItem* cell(const QString& text, const QVariant& raw = {},
                       Qt::Alignment alignment = Qt::AlignRight | Qt::AlignVCenter) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    item->setTextAlignment(alignment);
    if (raw.isValid())
        item->setData(Qt::UserRole, raw);
    return item;
}

QTableWidgetItem* labelCell(const QString& text) {
    return cell(text, {}, Qt::AlignCenter);
}

// The seven number columns of a rate row from column `first` on; the raw values ride in
// Qt::UserRole (rates as fractions, intervals as their low end with the high end in
// Qt::UserRole + 1).
void setRateCells(QTableWidget* table, int row, int first, const RateRow& rate) {
    const RateInterval win = rate.winInterval();
    const RateInterval top3 = rate.top3Interval();
    table->setItem(row, first + 0, cell(QString::number(rate.runs), rate.runs));
    table->setItem(row, first + 1, cell(QString::number(rate.wins), rate.wins));
    table->setItem(row, first + 2, cell(percent(rate.winRate()), rate.winRate()));
    QTableWidgetItem* winRange = cell(interval(win), win.low);
    winRange->setData(Qt::UserRole + 1, win.high);
    table->setItem(row, first + 3, winRange);
    table->setItem(row, first + 4, cell(QString::number(rate.top3), rate.top3));
    table->setItem(row, first + 5, cell(percent(rate.top3Rate()), rate.top3Rate()));
    QTableWidgetItem* top3Range = cell(interval(top3), top3.low);
    top3Range->setData(Qt::UserRole + 1, top3.high);
    table->setItem(row, first + 6, top3Range);
}

// Puts the key headers first, then the seven rate headers. {"R順位"} gives eight labels, matching
// the setColumnCount(8) calls in the constructor.
QStringList rateHeader(std::initializer_list<const char*> keys) {
    QStringList header;
    for (const char* key : keys)
        header << QString::fromUtf8(key);
    for (const char* column : kRateColumns)
        header << QString::fromUtf8(column);
    return header;
}

// Zero means an open end. Any other value is read as YYYYMMDD with month and day padded to two
// digits: 20240305 gives "2024/03/05".
QString ymdText(int ymd) {
    return ymd == 0 ? QStringLiteral("指定なし")
                    : QStringLiteral("%1/%2/%3")
                          .arg(ymd / 10000)
                          .arg(ymd / 100 % 100, 2, 10, QLatin1Char('0'))
                          .arg(ymd % 100, 2, 10, QLatin1Char('0'));
}

// Packs a date as YYYYMMDD, the form that ymdText reads. A null date, which fromDate and toDate
// return for an open end, becomes 0.
int ymdOf(const QDate& date) {
    return date.isNull() ? 0 : date.year() * 10000 + date.month() * 100 + date.day();
}

// The calendar of an open end would open on the minimum date, decades before any race day the
// user has; it opens on the current month instead.
class OpenEndCalendarPage : public QObject {
public:
    explicit OpenEndCalendarPage(QDateEdit* edit) : QObject(edit), edit_(edit) {}

    // Does not consume the event. It only moves the calendar's page, and only while the edit still
    // sits at kOpenDate, so a chosen date opens on its own month.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && edit_->date() == kOpenDate) {
            const QDate today = QDate::currentDate();
            edit_->calendarWidget()->setCurrentPage(today.year(), today.month());
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QDateEdit* edit_;
};

// Date edit whose minimum, kOpenDate, is displayed as the special text, so a new edit starts with
// that end open. The filter is parented to the edit and is destroyed with it.
QDateEdit* makeDateEdit(QWidget* parent, const char* name) {
    auto* edit = new QDateEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
    edit->setMinimumDate(kOpenDate);
    edit->setSpecialValueText(QStringLiteral("指定なし"));
    edit->setDate(kOpenDate);
    edit->calendarWidget()->installEventFilter(new OpenEndCalendarPage(edit));
    return edit;
}

} // namespace

// Sets report and runPrint to the interactive defaults; both are public and may be replaced. The
// constructor ends with showReport on the empty report_, so headers and column widths are in place
// and printing starts disabled.
HitRateWindow::HitRateWindow(const QString& defaultFolder, LongRunState& longRun, QWidget* parent)
    : QWidget(parent, Qt::Window), longRun_(longRun), folder_(new QLineEdit(this)),
      browseButton_(new QPushButton(QStringLiteral("参照(&B)..."), this)),
      from_(makeDateEdit(this, "dtpFrom")), to_(makeDateEdit(this, "dtpTo")),
      runButton_(new QPushButton(QStringLiteral("集計(&R)"), this)),
      printButton_(new QPushButton(QStringLiteral("印刷(&P)"), this)), summary_(new QLabel(this)),
      tabs_(new QTabWidget(this)), chartRank_(new QComboBox(this)), chartRate_(new QComboBox(this)),
      chart_(new QChart), chartView_(new QChartView(chart_, this)) {
    setObjectName(QStringLiteral("frmHitRate"));
    setWindowTitle(QStringLiteral("的中率レポート"));
    setFont(proportionalFont(12));
    report = [this](const QString& message) {
        QMessageBox::warning(this, QStringLiteral("Mr.ZV"), message);
    };
    runPrint = [this](QPrinter* printer) {
        previewAndPrint(printer, this, [this](QPrinter* p) { printTo(p); });
    };

    folder_->setObjectName(QStringLiteral("edtFolder"));
    folder_->setText(QDir::toNativeSeparators(defaultFolder));
    browseButton_->setObjectName(QStringLiteral("btnBrowse"));
    runButton_->setObjectName(QStringLiteral("btnRun"));
    runButton_->setDefault(true);
    printButton_->setObjectName(QStringLiteral("btnPrint"));
    printButton_->setEnabled(false);
    summary_->setObjectName(QStringLiteral("lblSummary"));
    summary_->setText(QStringLiteral("フォルダと期間を選んで「集計」を押してください。"));
    summary_->setWordWrap(true);
    connect(browseButton_, &QPushButton::clicked, this, &HitRateWindow::browseFolder);
    connect(runButton_, &QPushButton::clicked, this, &HitRateWindow::startReport);
    connect(printButton_, &QPushButton::clicked, this, &HitRateWindow::print);

    auto* choices = new QGridLayout;
    choices->addWidget(new QLabel(QStringLiteral("フォルダ:"), this), 0, 0);
    choices->addWidget(folder_, 0, 1, 1, 4);
    choices->addWidget(browseButton_, 0, 5);
    choices->addWidget(new QLabel(QStringLiteral("期間:"), this), 1, 0);
    choices->addWidget(from_, 1, 1);
    choices->addWidget(new QLabel(QStringLiteral("から"), this), 1, 2);
    choices->addWidget(to_, 1, 3);
    choices->addWidget(new QLabel(QStringLiteral("まで"), this), 1, 4, Qt::AlignLeft);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(runButton_);
    buttons->addWidget(printButton_);
    choices->addLayout(buttons, 1, 5);
    choices->setColumnStretch(4, 1);

    tabs_->setObjectName(QStringLiteral("tabReport"));
    for (int t = 0; t < kTableCount; ++t) {
        auto* table = new QTableWidget(0, 0, tabs_);
        table->setObjectName(QString::fromLatin1(kTabNames[t]));
        table->setEditTriggers(QAbstractItemView::NoEditTriggers);
        table->setSelectionBehavior(QAbstractItemView::SelectRows);
        table->verticalHeader()->hide();
        table->verticalHeader()->setDefaultSectionSize(20);
        table->horizontalHeader()->setFont(proportionalFont(12, true));
        table->setFont(proportionalFont(12));
        tables_[t] = table;
        tabs_->addTab(table, QString::fromUtf8(kTabTitles[t]));
    }
    // Each rate table has one key column plus seven rate columns; the pattern table has three key
    // columns, giving ten.
    tables_[static_cast<int>(Tab::RatingRank)]->setColumnCount(8);
    tables_[static_cast<int>(Tab::RatingRank)]->setHorizontalHeaderLabels(rateHeader({"R順位"}));
    tables_[static_cast<int>(Tab::OddsRank)]->setColumnCount(8);
    tables_[static_cast<int>(Tab::OddsRank)]->setHorizontalHeaderLabels(rateHeader({"O順位"}));
    tables_[static_cast<int>(Tab::Gap)]->setColumnCount(8);
    tables_[static_cast<int>(Tab::Gap)]->setHorizontalHeaderLabels(rateHeader({"区分"}));
    tables_[static_cast<int>(Tab::Mark)]->setColumnCount(8);
    tables_[static_cast<int>(Tab::Mark)]->setHorizontalHeaderLabels(rateHeader({"印"}));
    tables_[static_cast<int>(Tab::Pattern)]->setColumnCount(10);
    tables_[static_cast<int>(Tab::Pattern)]->setHorizontalHeaderLabels(
        rateHeader({"パターン", "順位の種類", "順位"}));
    tables_[static_cast<int>(Tab::Skipped)]->setColumnCount(2);
    tables_[static_cast<int>(Tab::Skipped)]->setHorizontalHeaderLabels(
        {QStringLiteral("理由"), QStringLiteral("出走数")});
    tables_[static_cast<int>(Tab::Notices)]->setColumnCount(1);
    tables_[static_cast<int>(Tab::Notices)]->setHorizontalHeaderLabels(
        {QStringLiteral("読めなかった開催日とその理由")});
    tables_[static_cast<int>(Tab::Notices)]->horizontalHeader()->setStretchLastSection(true);

    auto* chartPage = new QWidget(tabs_);
    chartRank_->setObjectName(QStringLiteral("cmbChartRank"));
    chartRank_->addItems({QStringLiteral("R順位"), QStringLiteral("O順位")});
    chartRate_->setObjectName(QStringLiteral("cmbChartRate"));
    chartRate_->addItems({QStringLiteral("勝率"), QStringLiteral("3着内率")});
    // Either combo box only redraws the chart from the current report_; no new run starts.
    connect(chartRank_, &QComboBox::currentIndexChanged, this, [this] { drawChart(); });
    connect(chartRate_, &QComboBox::currentIndexChanged, this, [this] { drawChart(); });
    chartView_->setObjectName(QString::fromLatin1(kTabNames[kTableCount]));
    chartView_->setRenderHint(QPainter::Antialiasing);
    chart_->setTitleFont(proportionalFont(14, true));
    chart_->legend()->setAlignment(Qt::AlignBottom);
    auto* chartChoices = new QHBoxLayout;
    chartChoices->addWidget(new QLabel(QStringLiteral("順位:"), chartPage));
    chartChoices->addWidget(chartRank_);
    chartChoices->addWidget(new QLabel(QStringLiteral("率:"), chartPage));
    chartChoices->addWidget(chartRate_);
    chartChoices->addStretch(1);
    auto* chartLayout = new QVBoxLayout(chartPage);
    chartLayout->setContentsMargins(4, 4, 4, 4);
    chartLayout->addLayout(chartChoices);
    chartLayout->addWidget(chartView_, 1);
    tabs_->addTab(chartPage, QString::fromUtf8(kTabTitles[kTableCount]));

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(choices);
    layout->addWidget(summary_);
    layout->addWidget(tabs_, 1);
    resize(820, 560);
    showReport();
}

// A running worker is stopped and joined before the members go away, since its lambda captures
// this and writes workerReport_.
HitRateWindow::~HitRateWindow() {
    if (worker_) {
        stop_ = true;
        worker_->wait();
        delete worker_;
    }
    delete progress_;
}

QString HitRateWindow::folder() const {
    return QDir::fromNativeSeparators(folder_->text().trimmed());
}

void HitRateWindow::setFolder(const QString& folder) {
    folder_->setText(QDir::toNativeSeparators(folder));
}

QDate HitRateWindow::fromDate() const {
    // The edit at its minimum means an open end, returned as a null QDate; toDate works the same
    // way.
    return from_->date() == from_->minimumDate() ? QDate() : from_->date();
}

QDate HitRateWindow::toDate() const {
    return to_->date() == to_->minimumDate() ? QDate() : to_->date();
}

// An invalid date sets that end back to kOpenDate, which makes it open.
void HitRateWindow::setPeriod(const QDate& from, const QDate& to) {
    from_->setDate(from.isValid() ? from : kOpenDate);
    to_->setDate(to.isValid() ? to : kOpenDate);
}

ReportPeriod HitRateWindow::period() const {
    return ReportPeriod{ymdOf(fromDate()), ymdOf(toDate())};
}

QTableWidget* HitRateWindow::table(Tab tab) const {
    const int index = static_cast<int>(tab);
    // The chart tab, and any index from kTableCount on, has no table and gives nullptr.
    return index < kTableCount ? tables_[index] : nullptr;
}

void HitRateWindow::setChartRank(bool oddsRank) {
    chartRank_->setCurrentIndex(oddsRank ? 1 : 0);
}

void HitRateWindow::setChartRate(Rate rate) {
    chartRate_->setCurrentIndex(rate == Rate::Top3 ? 1 : 0);
}

void HitRateWindow::browseFolder() {
    const QString chosen = QFileDialog::getExistingDirectory(
        this, QStringLiteral("開催日のフォルダを選択してください"), folder());
    if (!chosen.isEmpty())
        setFolder(chosen);
}

// Ignores a click while a run is active. The checks run in order: the folder exists, the start is
// not after the end (tested only when both ends are set), and the folder holds at least one season
// day. Each failure reports and emits reportFinished(false) without ever emitting reportStarted.
void HitRateWindow::startReport() {
    if (worker_)
        return;
    const QString folderName = folder();
    const std::string path = QFile::encodeName(folderName).toStdString();
    if (folderName.isEmpty() || !QFileInfo(folderName).isDir()) {
        report(QStringLiteral("%1 はフォルダではありません")
                   .arg(QDir::toNativeSeparators(folderName)));
        emit reportFinished(false);
        return;
    }
    const ReportPeriod chosen = period();
    if (chosen.fromYmd && chosen.toYmd && chosen.fromYmd > chosen.toYmd) {
        report(QStringLiteral("期間の開始日が終了日より後です"));
        emit reportFinished(false);
        return;
    }
    std::vector<SeasonDay> days = ListSeasonDays(path);
    if (days.empty()) {
        report(QString::fromUtf8(NoSeasonDaysMessage(path)));
        emit reportFinished(false);
        return;
    }
    emit reportStarted(folderName, fromDate(), toDate());

    // historyFailure_ is cleared before the caller's lookup factory, if one is set, gets the
    // chance to fill it. finishReport reports it after the run.
    historyFailure_.clear();
    const HistoryRowLookup lookup =
        historyLookup ? historyLookup(&historyFailure_) : HistoryRowLookup{};
    stop_ = false;
    stopped_ = false;
    // Clears the shared cancel flag before the progress window is given longRun_.
    longRun_.cancel = false;
    progress_ = new ProgressWindow(longRun_, this);
    progress_->setWindowModality(Qt::ApplicationModal);
    progress_->setProgress(0);
    // Aborting only raises stop_. The worker sees it through shouldStop and returns, and
    // finishReport then runs on QThread::finished.
    connect(progress_, &ProgressWindow::aborted, this, [this] { stop_ = true; });
    progress_->show();
    runButton_->setEnabled(false);

    // The days are moved into the lambda and the period and lookup are captured by value, so the
    // thread reads none of startReport's locals.
    worker_ = QThread::create([this, days = std::move(days), chosen, lookup] {
        SeasonCallbacks callbacks;
        callbacks.shouldStop = [this] { return stop_.load(); };
        callbacks.progress = [this](int done, int total) {
            // Percent of days done: 3 of 12 gives 25, and a zero total counts as 100. The update
            // is queued so that progress_ is touched only on the GUI thread.
            const int percent = total > 0 ? done * 100 / total : 100;
            QMetaObject::invokeMethod(
                this,
                [this, percent] {
                    if (progress_)
                        progress_->setProgress(percent);
                },
                Qt::QueuedConnection);
        };
        // Assigned on the worker thread. The GUI thread takes the value only after wait() in
        // finishReport.
        workerReport_ = ReportSeason(days, chosen, lookup, callbacks);
    });
    worker_->setObjectName(QStringLiteral("HitRateReport"));
    connect(worker_, &QThread::finished, this, &HitRateWindow::finishReport);
    worker_->start();
}

// Raises stop_ and then calls finishReport, which blocks until the worker has returned.
void HitRateWindow::stopReport() {
    if (!worker_)
        return;
    stop_ = true;
    finishReport();
}

// Runs on QThread::finished or from stopReport; the worker_ check turns a second call into a
// no-op. stopped_ is read after the join, so it records whatever stop request the worker could
// have seen.
void HitRateWindow::finishReport() {
    if (!worker_)
        return;
    worker_->wait();
    delete worker_;
    worker_ = nullptr;
    stopped_ = stop_.load();
    if (progress_) {
        progress_->close();
        delete progress_;
    }
    runButton_->setEnabled(true);
    // The result is taken only after the join, and workerReport_ is emptied for the next run.
    report_ = std::move(workerReport_);
    workerReport_ = {};
    showReport();
    // When no day was read and the run was not stopped, the notices plus a closing message go out
    // as one error. Otherwise any failure text from the history lookup is converted from CP932 and
    // reported.
    if (report_.daysRead == 0 && !stopped_) {
        QStringList lines;
        for (const std::string& notice : report_.notices)
            lines << QString::fromUtf8(notice);
        lines << QString::fromUtf8(kNoSeasonDayReadMessage);
        report(lines.join(QLatin1Char('\n')));
    } else if (!historyFailure_.empty()) {
        report(fromCp932(historyFailure_));
    }
    // The signal carries true only when at least one day was read.
    emit reportFinished(report_.daysRead > 0);
}

void HitRateWindow::showReport() {
    const HitRateReport& r = report_;
    // The summary keeps its prompt until a run has produced days, notices or a stop.
    if (r.daysRead > 0 || !r.notices.empty() || stopped_)
        summary_->setText(summaryLines().join(QStringLiteral("　")));
    const auto number = [](int key) { return QString::number(key); };
    fillRateTable(tables_[static_cast<int>(Tab::RatingRank)], r.byRatingRank, number);
    fillRateTable(tables_[static_cast<int>(Tab::OddsRank)], r.byOddsRank, number);
    fillRateTable(tables_[static_cast<int>(Tab::Gap)], r.byGap, [](int key) {
        return key == 1 ? QStringLiteral("GAP馬") : QStringLiteral("その他");
    });
    // Positions 5 and 6 share their symbol; the position tells them apart.
    fillRateTable(tables_[static_cast<int>(Tab::Mark)], r.byMark, [](int key) {
        const QString symbol = QString::fromUtf8(MarkLabel(key));
        return key == 0 ? symbol : QStringLiteral("%1 (%2)").arg(symbol).arg(key);
    });
    fillPatternTable();
    fillSkippedTable();
    fillNotices();
    // Room on both sides of the numbers, which read poorly packed edge to edge.
    for (int t = 0; t < kTableCount; ++t) {
        QTableWidget* table = tables_[t];
        table->resizeColumnsToContents();
        for (int c = 0; c < table->columnCount(); ++c)
            table->setColumnWidth(c, table->columnWidth(c) + kColumnPadding);
    }
    drawChart();
    // Printing is enabled only when a day was read, the same condition that print() checks.
    printButton_->setEnabled(r.daysRead > 0);
}

void HitRateWindow::fillRateTable(QTableWidget* table, const std::vector<RateRow>& rows,
                                  const std::function<QString(int)>& label) {
    // The row count follows the row vector, and each cell is replaced through setItem.
    table->setRowCount(static_cast<int>(rows.size()));
    for (int i = 0; i < table->rowCount(); ++i) {
        const RateRow& row = rows[static_cast<size_t>(i)];
        // The key column shows the label text and also keeps the raw int key in UserRole.
        QTableWidgetItem* key = labelCell(label(row.key));
        key->setData(Qt::UserRole, row.key);
        table->setItem(i, 0, key);
        setRateCells(table, i, 1, row);
    }
}

// Works in two passes. The first counts the rows of every pattern so that setRowCount is called
// once. The second writes each pattern's R-rank rows and then its O-rank rows, repeating the
// pattern name and run count on every row.
void HitRateWindow::fillPatternTable() {
    QTableWidget* table = tables_[static_cast<int>(Tab::Pattern)];
    int count = 0;
    for (const PatternRates& rates : report_.byPattern)
        count += static_cast<int>(rates.byRatingRank.size() + rates.byOddsRank.size());
    table->setRowCount(count);
    int row = 0;
    for (const PatternRates& rates : report_.byPattern) {
        const QString name = QStringLiteral("%1（%2出走）")
                                 .arg(QString::fromUtf8(PatternName(rates.pattern)))
                                 .arg(rates.runs);
        for (const auto& [kind, rows] : {std::pair{QStringLiteral("R順位"), &rates.byRatingRank},
                                         std::pair{QStringLiteral("O順位"), &rates.byOddsRank}}) {
            for (const RateRow& rate : *rows) {
                QTableWidgetItem* pattern = labelCell(name);
                pattern->setData(Qt::UserRole, static_cast<int>(rates.pattern));
                table->setItem(row, 0, pattern);
                table->setItem(row, 1, labelCell(kind));
                QTableWidgetItem* rank = labelCell(QString::number(rate.key));
                rank->setData(Qt::UserRole, rate.key);
                table->setItem(row, 2, rank);
                setRateCells(table, row, 3, rate);
                ++row;
            }
        }
    }
}

void HitRateWindow::fillSkippedTable() {
    QTableWidget* table = tables_[static_cast<int>(Tab::Skipped)];
    // One row per SkipReason, zero counts included, so the table's size is fixed. Column 0 keeps
    // the reason's key in UserRole.
    table->setRowCount(kSkipReasonCount);
    for (int r = 0; r < kSkipReasonCount; ++r) {
        QTableWidgetItem* reason =
            cell(QString::fromUtf8(SkipReasonText(static_cast<SkipReason>(r))), {},
                 Qt::AlignLeft | Qt::AlignVCenter);
        reason->setData(Qt::UserRole, QString::fromLatin1(SkipReasonKey(SkipReason(r))));
        table->setItem(r, 0, reason);
        const int skipped = report_.skipped[static_cast<size_t>(r)];
        table->setItem(r, 1, cell(QString::number(skipped), skipped));
    }
}

void HitRateWindow::fillNotices() {
    QTableWidget* table = tables_[static_cast<int>(Tab::Notices)];
    table->setRowCount(static_cast<int>(report_.notices.size()));
    for (int i = 0; i < table->rowCount(); ++i)
        table->setItem(i, 0,
                       cell(QString::fromUtf8(report_.notices[static_cast<size_t>(i)]), {},
                            Qt::AlignLeft | Qt::AlignVCenter));
}

void HitRateWindow::drawChart() {
    // Clears the series and axes from the previous draw. The axes are deleted because removeAxis
    // only detaches them.
    chart_->removeAllSeries();
    for (QAbstractAxis* axis : chart_->axes()) {
        chart_->removeAxis(axis);
        delete axis;
    }
    // Index 1 of the combo boxes selects O rank and the top-3 rate; index 0 selects R rank and the
    // win rate.
    const bool odds = chartRank_->currentIndex() == 1;
    const bool top3 = chartRate_->currentIndex() == 1;
    const std::vector<RateRow>& rows = odds ? report_.byOddsRank : report_.byRatingRank;
    const QString rankName = odds ? QStringLiteral("O順位") : QStringLiteral("R順位");
    const QString rateName = top3 ? QStringLiteral("3着内率") : QStringLiteral("勝率");
    chart_->setTitle(QStringLiteral("%1別の%2と95%区間").arg(rankName, rateName));

    auto* xAxis = new QValueAxis;
    xAxis->setTitleText(rankName);
    xAxis->setLabelFormat(QStringLiteral("%d"));
    xAxis->setTickType(QValueAxis::TicksDynamic);
    xAxis->setTickAnchor(1);
    xAxis->setTickInterval(1);
    auto* yAxis = new QValueAxis;
    yAxis->setTitleText(rateName + QStringLiteral(" (%)"));
    yAxis->setLabelFormat(QStringLiteral("%.0f"));
    chart_->addAxis(xAxis, Qt::AlignBottom);
    chart_->addAxis(yAxis, Qt::AlignLeft);

    // Each interval is drawn as an "I": its two ends as short bars joined by a vertical line,
    // one series of six points walking low bar, stem, high bar.
    const QPen intervalPen(QColor(0x55, 0x55, 0x55), 1.5);
    // The starting values give an empty report an x range of 0.5 to 1.5 and a y range up to 10%.
    int maxKey = 1;
    double maxHigh = 0.1;
    bool first = true;
    for (const RateRow& row : rows) {
        const RateInterval range = top3 ? row.top3Interval() : row.winInterval();
        const double x = row.key;
        auto* bar = new QLineSeries;
        bar->setObjectName(QStringLiteral("seriesInterval"));
        bar->setName(QStringLiteral("95%区間"));
        bar->setPen(intervalPen);
        bar->append({{x - kCapHalfWidth, range.low * 100},
                     {x + kCapHalfWidth, range.low * 100},
                     {x, range.low * 100},
                     {x, range.high * 100},
                     {x - kCapHalfWidth, range.high * 100},
                     {x + kCapHalfWidth, range.high * 100}});
        chart_->addSeries(bar);
        bar->attachAxis(xAxis);
        bar->attachAxis(yAxis);
        // Only the first interval series keeps its legend marker, so the legend shows a single 95%
        // entry.
        if (!first)
            for (QLegendMarker* marker : chart_->legend()->markers(bar))
                marker->setVisible(false);
        first = false;
        maxKey = std::max(maxKey, row.key);
        maxHigh = std::max(maxHigh, range.high);
    }
    auto* rates = new QLineSeries;
    rates->setObjectName(QStringLiteral("seriesRate"));
    rates->setName(rateName);
    rates->setPen(QPen(QColor(0x1F, 0x4E, 0x9C), 2.5));
    rates->setPointsVisible(true);
    for (const RateRow& row : rows)
        rates->append(row.key, (top3 ? row.top3Rate() : row.winRate()) * 100);
    chart_->addSeries(rates);
    rates->attachAxis(xAxis);
    rates->attachAxis(yAxis);

    // Round steps of the percent scale: 2, 5 or 10 points, up to ten of them.
    const double top = std::min(100.0, std::ceil(maxHigh * 10) * 10);
    // Half a rank of margin on each side, so rank 1 and the last rank fall inside the plot.
    xAxis->setRange(0.5, maxKey + 0.5);
    yAxis->setRange(0, top);
    yAxis->setTickType(QValueAxis::TicksDynamic);
    yAxis->setTickAnchor(0);
    yAxis->setTickInterval(top <= 20 ? 2 : top <= 50 ? 5 : 10);
}

// Reads the period from report_, which holds the period of the last run, not the current values of
// the date edits.
QStringList HitRateWindow::summaryLines() const {
    const HitRateReport& r = report_;
    QStringList lines{
        QStringLiteral("期間: %1 ～ %2　読んだ開催日: %3")
            .arg(ymdText(r.fromYmd), ymdText(r.toYmd))
            .arg(r.daysRead),
        QStringLiteral(
            "過去走にあった出走: %1　集計した出走: %2（うちレースをここで評価した出走: %3）")
            .arg(r.runsSeen)
            .arg(r.runsJoined)
            .arg(r.runsEvaluated)};
    if (stopped_)
        lines << QStringLiteral("中止しました（読んだ開催日までの集計です）");
    if (!r.notices.empty())
        lines << QStringLiteral("読めなかった開催日: %1").arg(r.notices.size());
    return lines;
}

// Print heading: the title with the current tab's name, then the folder, then the summary lines.
QStringList HitRateWindow::printHeading() const {
    return QStringList{
               QStringLiteral("的中率レポート　%1").arg(tabs_->tabText(tabs_->currentIndex())),
               QStringLiteral("フォルダ: %1").arg(QDir::toNativeSeparators(folder()))} +
           summaryLines();
}

// Table tabs go to paintRaceSheet; the chart page is drawn here. Layout numbers are 96-dpi pixels
// scaled by toDevice, so at 1200 dpi a factor of 12.5 turns the 50-pixel margin into 625 device
// pixels.
bool HitRateWindow::printTo(QPrinter* printer) {
    const int index = tabs_->currentIndex();
    if (index < kTableCount)
        return paintRaceSheet(printer, printHeading(), tables_[index]);
    // The chart: the heading lines, then the chart as on screen, scaled to the page width.
    QPainter p;
    if (!p.begin(printer))
        return false;
    const QRectF page = printer->pageRect(QPrinter::DevicePixel);
    const double toDevice = printer->resolution() / 96.0;
    QFont font = cellFont(15);
    font.setPixelSize(static_cast<int>(15 * toDevice));
    p.setFont(font);
    double y = 30 * toDevice;
    for (const QString& line : printHeading()) {
        y += 19 * toDevice;
        p.drawText(QPointF(50 * toDevice, y), line);
    }
    y += 20 * toDevice;
    const double width = page.width() - 100 * toDevice;
    // Keeps the view's aspect ratio and cuts the height to what is left below the heading. The
    // max(1, ...) guard avoids dividing by a zero width.
    const double height = width * chartView_->height() / std::max(1, chartView_->width());
    chartView_->render(&p, QRectF(50 * toDevice, y, width, std::min(height, page.height() - y)));
    return p.end();
}

void HitRateWindow::print() {
    // Nothing is printed before a run has read a day.
    if (report_.daysRead == 0)
        return;
    QPrinter printer(QPrinter::HighResolution);
    // runPrint is a member, so the preview-and-print step can be replaced.
    runPrint(&printer);
}

void HitRateWindow::closeEvent(QCloseEvent* event) {
    // A run finishes first: its worker writes into this window.
    if (worker_) {
        // The close is refused while a run is active; the user stops or waits for it first.
        event->ignore();
        return;
    }
    emit closing(pos());
    QWidget::closeEvent(event);
}

} // namespace zv::ui
