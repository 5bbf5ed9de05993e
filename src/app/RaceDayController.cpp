/*
 * Holds one race day and, for the race being shown, the view built from it, the order of its rows
 * and the popularity ranks typed in entry mode. setDay replaces the day and clears the current
 * race. showRace builds the view with history from the context and lays the entered ranks over it.
 * sortByHeader and showEnteredRanks re-sort the rows already shown. enterRank changes one rank,
 * rebuilds the shown view, and stores the ranks only once every row has one. The signals
 * raceShown, raceFailed and viewChanged tell the window what to redraw.
 */
#include "app/RaceDayController.h"

#include "dataset/Cp932.h"
#include "history/GapFile.h"
#include "ui/QtText.h"
#include "view/UserOdds.h"
#include "view/UserOddsFile.h"

namespace zv::app {

RaceDayController::RaceDayController(Context context, QObject* parent)
    : QObject(parent), context_(std::move(context)) {}

std::string RaceDayController::folderBytes() const {
    return ui::toPathBytes(context_.programFolder);
}

void RaceDayController::report(const std::string& cp932Message) const {
    if (context_.report)
        context_.report(ui::fromCp932(cp932Message));
}

void RaceDayController::setDay(RaceDay day) {
    day_ = std::move(day);
    // No race is current after a new day until showRace is called; with -1, userOddsFilePath
    // returns empty and enterRank does nothing.
    currentRace_ = -1;
}

Result<LoadReport> RaceDayController::loadProgramFolder() {
    return LoadDataSet(day_, folderBytes());
}

bool RaceDayController::showRace(int race) {
    // Both bounds are checked because raceCount and the number of headers come from the data and
    // may disagree; the headers are indexed later by this race.
    if (race < 0 || race >= day_.raceCount || race >= static_cast<int>(day_.headers.size()))
        return false;
    RaceViewOptions options;
    options.programFolder = folderBytes();
    std::vector<std::string> historyMessages;
    if (context_.history)
        options.history = context_.history(&historyMessages);
    Result<RaceView> built = BuildRaceView(day_, race, options);
    for (const std::string& message : historyMessages)
        report(message);
    // The race asked for becomes the current one even when it cannot be shown, so that the next
    // and previous commands step past it.
    currentRace_ = race;
    if (!built) {
        view_.reset();
        deliveredView_.reset();
        rowOrder_.clear();
        emit raceFailed(race, ui::fromCp932(built.error().message));
        return false;
    }
    // deliveredView_ keeps the view as built; view_ may be a copy with entered ranks, and it is
    // rebuilt from deliveredView_ whenever the ranks change.
    deliveredView_ = std::make_shared<const RaceView>(std::move(built).value());
    enteredRanks_ = userOddsMode_ ? storedUserOdds(*deliveredView_) : std::vector<int>();
    view_ = entryView();

    rowOrder_.clear();
    for (const GridRow& row : view_->rows)
        rowOrder_.push_back(row.horseNumber);
    // Rows start in horse-number order and are re-sorted by the current mode, so a chosen sort
    // carries over from race to race.
    if (sortMode_ != SortMode::HorseNumber)
        rowOrder_ = ApplySortMode(view_->rows, rowOrder_, sortMode_, ShowDirection(sortMode_));
    emit raceShown(race);
    return true;
}

std::optional<SortChoice> RaceDayController::sortByHeader(GridColumn column) {
    if (!view_)
        return std::nullopt;
    const std::optional<SortChoice> choice =
        SortChoiceForHeader(column, sortMode_, view_->evaluation.favouritesRated);
    // A header that gives no sort choice leaves the mode and the row order as they were.
    if (!choice)
        return std::nullopt;
    sortMode_ = choice->mode;
    rowOrder_ = ApplySortMode(view_->rows, rowOrder_, sortMode_, choice->direction);
    return choice;
}

std::shared_ptr<const RaceView> RaceDayController::entryView() const {
    // With the mode off, or no ranks stored yet, the built view is shared, not copied.
    if (!deliveredView_ || !userOddsMode_ || enteredRanks_.empty())
        return deliveredView_;
    return std::make_shared<const RaceView>(
        UserOddsEntryView(day_, *deliveredView_, enteredRanks_));
}

void RaceDayController::setUserOddsMode(bool on) {
    const bool changed = on != userOddsMode_;
    userOddsMode_ = on;
    if (!changed || !view_ || !deliveredView_)
        return;
    enteredRanks_ = on ? storedUserOdds(*deliveredView_) : std::vector<int>();
    showEnteredRanks();
}

void RaceDayController::showEnteredRanks() {
    view_ = entryView();
    // Entered ranks move the sort values (odds ranks, indices, marks): the rows follow them.
    if (sortMode_ != SortMode::HorseNumber && view_)
        rowOrder_ = ApplySortMode(view_->rows, rowOrder_, sortMode_, ShowDirection(sortMode_));
    emit viewChanged();
}

void RaceDayController::enterRank(int horseNumber, int choice) {
    if (!view_ || !deliveredView_ || currentRace_ < 0)
        return;
    const int rows = static_cast<int>(deliveredView_->rows.size());
    // With 12 rows, horse 3 and choice 5 set enteredRanks_[2] to 5; horse 13 or choice 13 is
    // ignored.
    if (horseNumber < 1 || horseNumber > rows || choice < 0 || choice > rows)
        return;
    // Item i of the list is rank i; item 0, the empty one, clears the row.
    enteredRanks_.resize(deliveredView_->rows.size(), 0);
    enteredRanks_[static_cast<size_t>(horseNumber - 1)] = choice == 0 ? kClearedRank : choice;
    showEnteredRanks();
    if (!AllRanksEntered(enteredRanks_))
        return; // a row still without a rank: nothing is stored, nothing applied

    const RaceHeader& header = day_.headers[static_cast<size_t>(currentRace_)];
    if (auto stored = StoreUserOdds(folderBytes(), header, enteredRanks_); !stored)
        report(stored.error().message);
}

std::vector<int> RaceDayController::storedUserOdds(const RaceView& view) {
    // The header comes from the view's own race index, not from currentRace_.
    const RaceHeader& header = day_.headers[static_cast<size_t>(view.raceIndex)];
    auto stored = LoadUserOdds(folderBytes(), header, static_cast<int>(view.rows.size()));
    if (!stored) {
        report(stored.error().message);
        return {};
    }
    return std::move(*stored);
}

QString RaceDayController::userOddsFilePath() const {
    if (currentRace_ < 0)
        return {};
    return ui::fromPathBytes(
        UserOddsFilePath(folderBytes(), day_.headers[static_cast<size_t>(currentRace_)]));
}

QString RaceDayController::gapFilePath() const {
    // One GAP file serves the whole day, so the first race's header names it.
    if (day_.headers.empty())
        return {};
    return ui::fromPathBytes(GapFilePath(folderBytes(), day_.headers.front()));
}

} // namespace zv::app
