#pragma once
// The levels that a saved record may point at: those that ConfigManager.LevelAmount declares, with
// the first chapter limited to kFirstChapterLevels while IsDoneChapter2 is false.

#include <cstdint>
#include <string>
#include <vector>

#include "game/core/data/game_data.h"

namespace game {

// The last level index of `chapter` that can be played: its count by `levelAmount`, the first
// chapter's limited to kFirstChapterLevels while `isDoneChapter2` is false. A chapter that declares
// no levels still offers index 0, so that a position brought into range is always found in range
// again. A chapter outside `levelAmount` is an index error.
int32_t LastPlayableLevel(const std::vector<int32_t>& levelAmount, int32_t chapter, bool isDoneChapter2);

// The furthest CurrentChapter1LevelIndex may go: the first chapter's last playable level, and once
// the last chapter is done one past it, which marks every level of the first chapter as passed.
int32_t FurthestChapter1Level(const std::vector<int32_t>& levelAmount, bool isDoneChapter2);

// Brings the current and the selected level of `data` back among the levels of `levelAmount`, so
// that a damaged record never leaves the game scene without a level: the current level is clamped
// to the nearest chapter and level, a selected level outside them selects the current level, and
// CurrentChapter1LevelIndex is clamped to 0 and FurthestChapter1Level. Returns one line per change;
// with no chapters configured there is nothing to compare with and nothing changes.
std::vector<std::string> BringIntoConfiguredLevels(GameData& data, const std::vector<int32_t>& levelAmount);

}  // namespace game
