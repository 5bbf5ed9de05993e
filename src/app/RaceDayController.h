#pragma once
// RaceDayController: the loaded race day, the race on screen, its view and row order, the sort
// mode and the popularities the user entered. The windows follow its signals: the grid, the
// titles, the pattern pictures, the picks panel and the secondary windows show what it holds.

#include "dataset/RaceDay.h"
#include "dataset/RaceList.h"
#include "view/RaceView.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zv::app {

class RaceDayController : public QObject {
    Q_OBJECT
public:
    struct Context {
        QString programFolder; // with a trailing '/'
        // The lookup a shown race reads its past runs' history lines through; none while a long
        // run writes the history. Messages of the lookup go to `messages`.
        std::function<HistoryLookup(std::vector<std::string>* messages)> history;
        // The application's general error report (CP932 messages are converted before).
        std::function<void(const QString&)> report;
    };

    explicit RaceDayController(Context context, QObject* parent = nullptr);

    const RaceDay& day() const { return day_; }
    // The race on screen; -1 until one has been shown.
    int currentRace() const { return currentRace_; }
    // The shown view: the data set's, or with the entered popularities in the entry mode; null
    // when the current race could not be shown.
    const std::shared_ptr<const RaceView>& view() const { return view_; }
    // The order of the shown rows (horse numbers), as the sort mode left it.
    const std::vector<int>& rowOrder() const { return rowOrder_; }
    SortMode sortMode() const { return sortMode_; }
    bool userOddsMode() const { return userOddsMode_; }

    // Replaces the day (an import); no race is current until one is shown.
    void setDay(RaceDay day);
    // Loads the data set of the program folder into the day.
    Result<LoadReport> loadProgramFolder();

    // Makes race `race` the current one and builds its view; raceShown follows, or raceFailed
    // with the reason (the race still becomes the current one, so stepping goes past it).
    bool showRace(int race);

    // The header of `column` was clicked: the new sort mode and the rows in its order; nothing
    // when the column does not sort.
    std::optional<SortChoice> sortByHeader(GridColumn column);

    // The popularity entry mode: entering shows the ranks stored for the race, leaving gives the
    // data set's back (viewChanged follows when the view changes).
    void setUserOddsMode(bool on);
    // Rank `choice` (0: the empty item, which clears the row) for `horseNumber`; stored once every
    // row has a rank.
    void enterRank(int horseNumber, int choice);
    QString userOddsFilePath() const;
    // The GAP data file of the day; empty without a day.
    QString gapFilePath() const;

signals:
    void raceShown(int race);
    void raceFailed(int race, const QString& reason);
    // The shown race's view changed in place (popularities entered, the mode left).
    void viewChanged();

private:
    Context context_;
    RaceDay day_;
    int currentRace_ = -1;
    std::shared_ptr<const RaceView> view_;
    std::vector<int> rowOrder_;
    SortMode sortMode_ = SortMode::HorseNumber;
    bool userOddsMode_ = false;
    // The shown race as the data set delivers it, and the ranks entered in the popularity mode
    // (horse-number order, see UserOddsEntryView): the shown view is made from both, so that
    // leaving the mode gives the data set's ranks and cells back.
    std::shared_ptr<const RaceView> deliveredView_;
    std::vector<int> enteredRanks_;

    std::string folderBytes() const;
    void report(const std::string& cp932Message) const;
    std::vector<int> storedUserOdds(const RaceView& view);
    std::shared_ptr<const RaceView> entryView() const;
    void showEnteredRanks();
};

} // namespace zv::app
