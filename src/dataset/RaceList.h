#pragma once
// Moving between races: what the select, previous and next commands do, as plain decisions.

namespace zv {

enum class NavigationAction { ShowRace, Beep, OpenRaceMenu };

struct Navigation {
    NavigationAction action;
    int race = -1; // the race to show for ShowRace
};

Navigation SelectRace(int raceMenuItemCount);
Navigation PreviousRace(int currentRace);
Navigation NextRace(int currentRace, int raceCount);

} // namespace zv
