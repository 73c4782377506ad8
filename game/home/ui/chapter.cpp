/*
 * Turns the saved progress into one status per level button, and turns a chosen button into the
 * record's selection. Init computes the statuses in one pass and hands each to the Level in the
 * same slot. A click comes back from Level::Select to SelectLevel, which swaps the looks, writes
 * the selection into the record and then asks for the game scene.
 */
#include "game/home/ui/chapter.h"

#include "engine/core/guard.h"
#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "game/core/ads/max_manager.h"
#include "game/core/config_manager.h"
#include "game/core/scene/load_scene_manager.h"

namespace game {

std::vector<LevelStatus> LevelStatuses(int32_t chapter, size_t count, const GameData& data,
                                       const std::vector<int32_t>& levelAmount) {
    const bool done = data.IsDoneChapter2;
    // While the first case holds, `levelAmount` is not indexed at all; otherwise a chapter outside
    // the list is an index error.
    const int64_t limit = !done && chapter == 0 ? kFirstChapterLevels : engine::At(levelAmount, chapter);
    const int64_t cc = data.CurrentChapterIndex, cl = data.CurrentLevelIndex, c1 = data.CurrentChapter1LevelIndex;
    std::vector<LevelStatus> statuses;
    statuses.reserve(count);
    for (size_t k = 0; k < count; ++k) {
        const auto i = static_cast<int64_t>(k);
        LevelStatus status;
        // The limit is tested first and so outranks progress. For chapter 1 with 5 buttons, a
        // limit of 4, and a record at chapter 1, level 2 with IsDoneChapter2 false, the result is
        // Passed, Passed, Current, Locked, Locked. In a later chapter the first level starts as
        // Passed and each following one copies its neighbour, which cannot be Locked below the
        // limit.
        if (i >= limit)
            status = LevelStatus::Locked;
        else if (chapter < cc)
            status = i == c1 ? LevelStatus::Current : i > c1 ? LevelStatus::Locked : LevelStatus::Passed;
        else if (chapter == cc)
            status = i == cl ? (done ? LevelStatus::Passed : LevelStatus::Current)
                             : i > cl ? LevelStatus::Locked : LevelStatus::Passed;
        else
            status = statuses.empty() ? LevelStatus::Passed : statuses.back();
        statuses.push_back(status);
    }
    return statuses;
}

void Chapter::Init() {
    const GameData& data = GameData::Required();
    std::vector<LevelStatus> statuses =
        LevelStatuses(index, levels.size(), data, ConfigManager::Instance()->LevelAmount);
    currentLevelIndex = data.CurrentLevelIndex;
    for (size_t i = 0; i < levels.size(); ++i) {
        // An empty slot is logged and skipped, and the buttons after it keep their own numbers and
        // statuses.
        if (Level* level = levels[i].Get())
            level->Init(static_cast<int32_t>(i), static_cast<int32_t>(statuses[i]));
        else
            engine::log::Error("Chapter " + std::to_string(index + 1) + " has no level button " + std::to_string(i + 1));
    }
}

void Chapter::SelectLevel(int32_t levelIndex) {
    // The level shown as selected before goes back to the passed look; the first one never does.
    if (currentLevelIndex >= 1 && static_cast<size_t>(currentLevelIndex) < levels.size())
        if (Level* previous = levels[static_cast<size_t>(currentLevelIndex)].Get()) previous->OnDeselected();
    currentLevelIndex = levelIndex;
    // The old level was deselected first, so choosing the same level again still ends with the
    // selected look.
    if (Level* chosen = engine::At(levels, levelIndex).Get()) chosen->OnSelected();
    GameData& data = GameData::Required();
    // Both indices must be in the record before the scene is asked for, because the switch saves
    // it.
    data.SelectedChapterIndex = index;
    data.SelectedLevelIndex = levelIndex;
    // Saved by the switch.
    LoadSceneManager::Instance()->LoadScene(SceneId::Game, LoadSceneManager::Mode::After);
    MaxManager* ads = MaxManager::Instance();
    ads->HideMRec();
    ads->ShowBanner();
}

static engine::TypeRegistration<Chapter> registration("Chapter", [](auto& t) {
    t.Describe("One chapter of the chapter list: its level buttons, each with the look of its status in the "
               "saved record.");
    t.Field("index", &Chapter::index);
    t.Field("levels", &Chapter::levels);
    t.Op("SelectLevel", &Chapter::SelectLevel);
});

}  // namespace game
