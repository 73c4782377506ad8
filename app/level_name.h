#pragma once
// Levels as a player and a designer name them on the command line: "C-L", chapter and level
// counted from 1 ("1-4" is the first chapter's fourth level, index 3).

#include <optional>
#include <string>

#include "game/gameplay/level_progress.h"

namespace app {

// Nothing when the text is not two whole numbers of at least 1 joined by '-'.
std::optional<game::LevelPosition> ParseLevelName(const std::string& text);
std::string LevelName(game::LevelPosition level);

}  // namespace app
