#pragma once
// One run of the game: the engine, the first scene, the frame loop, and quitting.

#include "app/options.h"

namespace app {

// Exit code: 0 after a normal quit, 1 when the run could not start (another run holds the data
// folder, for one), 2 for a bad script, 3 when the record did not reach the device (a save failed,
// or the run played without saving).
int RunGame(const Options& options);
int RunPrefs(const Options& options);

// The game's own content folder.
std::filesystem::path BuiltInContentDir();

}  // namespace app
