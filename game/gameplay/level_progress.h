#pragma once
// The progress rules of the level flow, apart from the scene: how passing, skipping and losing a
// level change the saved record, and which level events that raises. Indices count from 0.

#include <cstdint>
#include <optional>
#include <vector>

#include "game/core/data/game_data.h"

namespace game {

struct LevelPosition {
    int32_t chapter = 0;
    int32_t level = 0;
    bool operator==(const LevelPosition&) const = default;
};

// The events a pass raises, in their order: level_complete always; af_level_achieved and
// level_checkpoint only when the current level itself was passed.
struct LevelPassEvents {
    LevelPosition completed;
    int32_t timePlayed = 0;
    std::optional<LevelPosition> achieved;
    std::optional<LevelPosition> checkpoint;
    bool operator==(const LevelPassEvents&) const = default;
};

namespace LevelProgress {

// A pass (a win or a skip) of the level `played`; `levelAmount` is the levels per chapter.
// Passing the current level moves it on (rule A); passing any other level selects the one after
// it (rule B). CurrentChapter1LevelIndex grows with passes inside the first chapter up to its last
// playable level; once the last chapter is done, passing the first chapter's last level marks all
// of it as passed. A chapter index outside `levelAmount` is an index error (thrown, logged by the
// engine).
LevelPassEvents Pass(GameData& data, LevelPosition played, const std::vector<int32_t>& levelAmount,
                     int32_t timePlayed);

// A loss: the fail count grows by one; returns the new count (the level_fail event carries it).
int32_t Fail(GameData& data);

}  // namespace LevelProgress

}  // namespace game
