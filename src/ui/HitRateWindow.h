#pragma once
// HitRateWindow: the hit-rate report of a folder of race days, as tables (R rank, O rank, GAP,
// marks, patterns, skipped runs, notices) and a chart of the rate by rank with its 95 %
// interval. The season is read on a worker thread under the progress window, so the window
// keeps drawing; its abort button stops the run after the day being read.

#include "report/SeasonReport.h"

#include <QDate>
#include <QPointer>
#include <QWidget>
#include <atomic>
#include <functional>

class QChart;
class QChartView;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPrinter;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QThread;

namespace zv::ui {

struct LongRunState;
class ProgressWindow;

class HitRateWindow : public QWidget {
    Q_OBJECT
public:
    // The tabs, in order; the tables come first.
    enum class Tab { RatingRank, OddsRank, Gap, Mark, Pattern, Skipped, Notices, Chart, Count };
    static constexpr int kTableCount = static_cast<int>(Tab::Chart);
    enum class Rate { Win, Top3 };

    // `defaultFolder`: the folder shown until the user picks another. `longRun` is the program's
    // long-run state: while the progress window is open the main window reads no history.
    HitRateWindow(const QString& defaultFolder, LongRunState& longRun, QWidget* parent = nullptr);
    ~HitRateWindow() override;

    QString folder() const;
    void setFolder(const QString& folder);
    // The period to count; a null date leaves that end open.
    QDate fromDate() const;
    QDate toDate() const;
    void setPeriod(const QDate& from, const QDate& to);
    ReportPeriod period() const;

    // The lookup of what the history store said of a run, asked for at the start of each run
    // and then called on the worker thread; may be empty (no history database). The first
    // failed query's words (CP932) go to `firstFailure`, which lives until the run ends.
    std::function<HistoryRowLookup(std::string* firstFailure)> historyLookup;
    // The application's general error report; replaceable for the tests.
    std::function<void(const QString&)> report;
    // The print command's dialogs; replaceable for the tests.
    std::function<void(QPrinter*)> runPrint;

    bool running() const { return worker_ != nullptr; }
    // Stops a run after the day being read and shows what it read; nothing when none runs.
    void stopReport();
    // The report on screen (empty before the first run).
    const HitRateReport& shownReport() const { return report_; }
    QTableWidget* table(Tab tab) const;
    QTabWidget* tabs() const { return tabs_; }
    QChart* chart() const { return chart_; }
    QLabel* summary() const { return summary_; }
    ProgressWindow* progressWindow() const { return progress_; }
    // Which rank and rate the chart shows.
    void setChartRank(bool oddsRank);
    void setChartRate(Rate rate);
    // Prints the shown tab (a table, or the chart) under the report's heading lines; false when
    // painting failed.
    bool printTo(QPrinter* printer);
    QStringList printHeading() const;
    // What the summary line above the tabs says, line by line (printed one under another).
    QStringList summaryLines() const;

public slots:
    // The 集計 button: reads the folder's days on a worker thread under the progress window.
    void startReport();
    void browseFolder();
    void print();

signals:
    // A run started with these choices (the main window keeps them for the next start).
    void reportStarted(const QString& folder, const QDate& from, const QDate& to);
    // A run ended and its report is shown, or it could not start (`shown` false).
    void reportFinished(bool shown);
    void closing(const QPoint& position);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void finishReport();
    void showReport();
    void fillRateTable(QTableWidget* table, const std::vector<RateRow>& rows,
                       const std::function<QString(int)>& label);
    void fillPatternTable();
    void fillSkippedTable();
    void fillNotices();
    void drawChart();

    LongRunState& longRun_;
    HitRateReport report_;
    HitRateReport workerReport_; // written by the worker, read after it finished
    std::string historyFailure_; // likewise
    std::atomic<bool> stop_{false};
    bool stopped_ = false;
    QThread* worker_ = nullptr;
    QPointer<ProgressWindow> progress_;

    QLineEdit* folder_;
    QPushButton* browseButton_;
    QDateEdit* from_;
    QDateEdit* to_;
    QPushButton* runButton_;
    QPushButton* printButton_;
    QLabel* summary_;
    QTabWidget* tabs_;
    QTableWidget* tables_[kTableCount] = {};
    QComboBox* chartRank_;
    QComboBox* chartRate_;
    QChart* chart_;
    QChartView* chartView_;
};

} // namespace zv::ui
