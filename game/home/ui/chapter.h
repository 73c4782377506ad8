#pragma once
// One chapter of the chapter list: its level buttons, each with the look of its status in the
// saved record. Choosing a level selects it in the record and loads the game scene.

#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "game/core/data/game_data.h"
#include "game/home/ui/level.h"

namespace game {

// The status of each of `count` levels of chapter `chapter` for the record. The first chapter
// shows kFirstChapterLevels levels while IsDoneChapter2 is false, every other chapter (and the
// first one after that) the levels of `levelAmount`; levels past that are locked. In a chapter
// before the current one, CurrentChapter1LevelIndex is the current level; in the current chapter
// CurrentLevelIndex (shown as passed once IsDoneChapter2 is set); in a chapter after the current
// one every level below the limit shows as passed. A chapter outside `levelAmount` is an index
// error.
std::vector<LevelStatus> LevelStatuses(int32_t chapter, size_t count, const GameData& data,
                                       const std::vector<int32_t>& levelAmount);

class Chapter : public engine::Component {
  public:
    int32_t index = 0;  // the chapter, counted from 0
    std::vector<engine::Ref<Level>> levels;

    // The looks of every level from the saved record.
    void Init();
    // Stores the level (counted from 0) of this chapter as the selected one and loads the game.
    void SelectLevel(int32_t levelIndex);
    int32_t CurrentLevelIndex() const { return currentLevelIndex; }

  private:
    // The level last shown with the selected look.
    int32_t currentLevelIndex = -1;
};

}  // namespace game
