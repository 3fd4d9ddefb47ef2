// Public. Settling the game folder at start-up and changing it later (unit uHomeSearch).
// Main thread only.
#pragma once

#include <string>

namespace torvane {

class TuClientApp;

// Accepts the launcher's own folder when it looks like a game folder; otherwise lets the
// player choose one (proposals, deep search, browsing) and applies the choice to the launcher
// state (GameDir, Relocated). False when the player cancelled.
bool FindGameFolder(TuClientApp* controller, const std::string& title);

// The chooser offered by the settings dialog; restarts the launcher from the new folder when
// a copy of it sits there.
void ChangeGameFolder(TuClientApp* controller);

}  // namespace torvane
