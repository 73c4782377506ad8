#pragma once
// The levels that a saved record may point at: those that ConfigManager.LevelAmount declares, with
// the first chapter limited to kFirstChapterLevels while IsDoneChapter2 is false.

#include <cstdint>
#include <string>
#include <vector>

#include "game/core/data/game_data.h"

namespace game {

// Brings the current and the selected level of `data` back among the levels of `levelAmount`, so
// that a damaged record never leaves the game scene without a level: the current level is clamped
// to the nearest chapter and level, a selected level outside them selects the current level, and a
// negative CurrentChapter1LevelIndex becomes 0. Returns one line per change; with no chapters
// configured there is nothing to compare with and nothing changes.
std::vector<std::string> BringIntoConfiguredLevels(GameData& data, const std::vector<int32_t>& levelAmount);

}  // namespace game
