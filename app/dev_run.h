#pragma once
// What a development run (--dev) adds for a level designer: the warnings and errors on the
// screen, `--level C-L` to start the game scene at a level without editing the record by hand
// (its other fields stay as they are), `--watch` to load the scene again when content changes,
// and `--time-server URL` to see how the game's clock reads a time server (on a desktop and in a
// browser's page alike).

#include <filesystem>
#include <string>
#include <vector>

#include "app/options.h"
#include "game/gameplay/level_progress.h"

namespace engine {
class Engine;
}

namespace app {

// Whether one of the content folders has the level's configuration; otherwise false with why.
bool LevelExists(const std::vector<std::filesystem::path>& contentDirs, game::LevelPosition level, std::string& why);
// Makes the level the record's selected one (the one the game scene loads).
void SelectLevel(game::LevelPosition level);

// After the core is in place and before the first scene: the strip of log lines, the level the
// game scene starts at, the content watcher, the question to the time server. Nothing for a run
// that is not a development run.
void PrepareDevelopmentRun(engine::Engine& engine, const Options& options,
                           const std::vector<std::filesystem::path>& contentDirs);

}  // namespace app
