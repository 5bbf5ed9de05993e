#pragma once
// SecondaryWindows: the windows beside the main one that follow the shown race or the loaded day:
// the horse detail, the development chart, the GAP horse map and the hit-rate report. Each is
// made at its first opening (the horse detail at start), placed where it was last closed, and
// refreshed when a race is shown.

#include "app/Settings.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <string>

class QWidget;

namespace zv::ui {
class DevelopmentChartWindow;
class GapMapWindow;
class HitRateWindow;
class HorseDetailWindow;
struct LongRunState;
struct Prompts;
} // namespace zv::ui

namespace zv::app {

class HistoryConnection;
class RaceDayController;

class SecondaryWindows : public QObject {
    Q_OBJECT
public:
    struct Context {
        QWidget* mainWindow = nullptr; // the parent of every window here
        QString programFolder;
        SettingsStore* settings = nullptr;
        RaceDayController* races = nullptr;
        HistoryConnection* history = nullptr;
        ui::LongRunState* longRun = nullptr; // the hit-rate report's abort flag
        const ui::Prompts* prompts = nullptr;
        // The batch that makes a missing GAP data file, calling `then` once it has ended.
        std::function<void(const QString& gapPath, std::function<void()> then)> runBatch;
        std::function<void()> openProductWebPage;
        // A message in the main window's status bar (what a file command wrote).
        std::function<void(const QString& message)> showStatus;
    };

    explicit SecondaryWindows(Context context);
    ~SecondaryWindows() override;

    ui::HorseDetailWindow* horseDetail() const { return horseDetail_; }
    // Null until first opened, and again once closed.
    ui::DevelopmentChartWindow* chart() const;
    ui::GapMapWindow* gapMap() const;
    ui::HitRateWindow* hitRate() const;
    // The windows a long run hides while its progress window shows.
    QList<QWidget*> followingWindows() const;

    void openHorseDetail(int horseNumber);
    void showDevelopmentMap();
    void showHitRateReport();
    // Opens the GAP map of the loaded day; a missing file is made first, when the user wants it.
    void showGapHorseMap();
    // The shown race changed: the open windows show it.
    void refresh();
    // Their positions into the settings (closing the main window).
    void save();
    // Hides them with the main window, so that closing it ends the program; a report still
    // reading stops.
    void closeAll();
    // Writes the GAP map's buy tickets of day `yyyymmdd` into the file the user names.
    void writeGapTickets(const std::string& yyyymmdd);

signals:
    void horseDetailRequested(int horseNumber);

private:
    Context context_;
    bool detailShown_ = false;
    ui::HorseDetailWindow* horseDetail_ = nullptr;
    QPointer<ui::DevelopmentChartWindow> developmentChart_;
    QPointer<ui::GapMapWindow> gapMap_;
    QPointer<ui::HitRateWindow> hitRate_;

    void openGapMap(const QString& path);
    void report(const QString& message) const;
    bool confirmYesCancel(const QString& question) const;
};

// Shows `window` in front of the others and gives it the focus.
void bringForward(QWidget* window);

} // namespace zv::app
