/*
 * Turns the select, previous and next commands into a Navigation: the race index to show, a beep
 * at either end of the list, or the race menu.
 */
#include "dataset/RaceList.h"

namespace zv {

Navigation SelectRace(int raceMenuItemCount) {
    return raceMenuItemCount > 0 ? Navigation{NavigationAction::OpenRaceMenu}
                                 : Navigation{NavigationAction::Beep};
}

Navigation PreviousRace(int currentRace) {
    if (currentRace <= 0)
        return {NavigationAction::Beep};
    return {NavigationAction::ShowRace, currentRace - 1};
}

Navigation NextRace(int currentRace, int raceCount) {
    // The last index is raceCount - 1, so with 5 races, race 4 beeps.
    if (currentRace + 1 < raceCount)
        return {NavigationAction::ShowRace, currentRace + 1};
    return {NavigationAction::Beep};
}

} // namespace zv
