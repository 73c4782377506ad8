#pragma once
// game/gameplay: the game scene: its start (GameBootstrapper), the level flow (below, with the
// progress rules of level_progress.h) and the level's parts: what the player acts on
// (interactable/), the results (result/), the item bar (item_tray/), the panel (ui/).
//
// Loads the selected level of the saved record into the game scene and ends it: a win applies
// the progress rules, a loss counts the fail; both switch the pointer input off for the rest of
// the scene. Results reach it as LevelManager::Instance().

#include <cstdint>
#include <memory>
#include <optional>

#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "game/common/singleton/singleton_component.h"
#include "game/gameplay/level_config.h"
#include "game/gameplay/level_progress.h"

namespace game {

class Player;

class LevelManager : public SingletonComponent<LevelManager> {
  public:
    engine::Ref<Player> player;

    // Has the selected level's pictures rasterised while the scene starts (see LoadLevel), and
    // again once a win or a skip has selected the next level.
    void OnCreate() override;
    void LoadLevel();
    // The start routine's wait before LoadLevel: until the pictures that OnCreate asked for are
    // rasterised and made into textures (at most a second), so that the frame that copies the
    // level in has none of that work. The opening transition covers the scene meanwhile.
    static engine::WaitUntil LevelPicturesReady();
    // Once the level has ended, a further Win or Lose of this scene is ignored with a warning:
    // a second end would apply the progress rules twice. While the scene is being left, Win, Lose
    // and OnSkipLevel are ignored (an information line): the level no longer passes or loses.
    void Win();
    void Lose();
    // Skipping a lost level counts as passing it. A level is passed once: a skip after a win or
    // after an earlier skip is ignored with a warning, so that it never passes two levels.
    void OnSkipLevel();

    // The loaded configuration; null if its asset was missing.
    const std::shared_ptr<game::LevelConfig>& LevelConfig() const { return levelConfig; }
    bool HasEnded() const { return hasEnded; }
    // The level this scene loaded: the selected one at LoadLevel, whatever a pass selects after.
    LevelPosition Played() const { return {chapterIndex, levelIndex}; }
    // Forgets a chapter that the last pass finished, so that no chapter-complete popup shows
    // before the next level (a search that plays levels over and over starts each try afresh).
    static void ForgetFinishedChapter() { finishedChapter.reset(); }

  private:
    static void PrepareSelectedLevelPictures();
    void OnPassLevel();
    // Whether a switch to another scene has begun; if so, logs that `how` is ignored.
    static bool IsSceneBeingLeft(const char* how);
    // False (with a warning) when the level has already ended, and while the scene is being left;
    // otherwise marks it ended.
    bool BeginEnd(const char* how);
    void SwitchOffPlayer();
    // The level's title card, or first the chapter-complete popup when the pass before this scene
    // finished a chapter and selected this level.
    void OpenLevelTitle();

    float startTime = 0;
    int32_t chapterIndex = 0;
    int32_t levelIndex = 0;
    std::shared_ptr<game::LevelConfig> levelConfig;
    bool hasEnded = false;
    bool passed = false;

    // A pass that finished a chapter (its last playable level as the chapter counted then), kept
    // for the next game scene: the chapter-complete popup shows there before the level the pass
    // selected, and not before another one (a replay of the level played).
    struct FinishedChapter {
        int32_t chapter = 0;
        LevelPosition next;
    };
    static inline std::optional<FinishedChapter> finishedChapter;
};

}  // namespace game
