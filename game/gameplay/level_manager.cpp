#include "game/gameplay/level_manager.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/content/content.h"
#include "engine/content/resources.h"
#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/core/time.h"
#include "engine/render/renderer.h"
#include "engine/runtime/engine.h"
#include "game/core/analytics/appsflyer_event_register.h"
#include "game/core/analytics/firebase_manager.h"
#include "game/core/config_manager.h"
#include "game/core/data/game_data.h"
#include "game/core/data/level_range.h"
#include "game/core/scene/load_scene_manager.h"
#include "game/gameplay/interactable/player.h"
#include "game/gameplay/level_progress.h"
#include "game/ui/base/ui_manager.h"
#include "game/ui/popups/popup_chapter_complete.h"

namespace game {

void LevelManager::OnCreate() {
    PrepareSelectedLevelPictures();
}

void LevelManager::PrepareSelectedLevelPictures() {
    GameData* data = GameData::Instance();
    engine::Renderer* renderer = engine::Renderer::Current();
    if (!data || !renderer) return;
    std::string path = game::LevelConfig::ResourcePath(data->SelectedChapterIndex, data->SelectedLevelIndex);
    auto config = engine::Engine::Current().GetResources().LoadResource<game::LevelConfig>(path);
    if (config && config->levelTemplate) renderer->PrepareSprites(config->levelTemplate->Root());
}

engine::WaitUntil LevelManager::LevelPicturesReady() {
    // A machine slower than any this was measured on still shows its level after a second; the
    // draws then make what is missing.
    double giveUpAt = engine::Time::RealtimeExact() + 1.0;
    return engine::WaitUntil([giveUpAt] {
        engine::Renderer* renderer = engine::Renderer::Current();
        // On a fixed step a frame takes no wall time: waiting frame by frame for the workers would
        // hold the level back for as many frames as they happen to take, another number each run
        // (and a script's taps would miss it). The frame waits for them instead.
        if (renderer && engine::Time::IsFixedStep()) renderer->WaitForPreparedSprites();
        return !renderer || !renderer->SpritesPending() || engine::Time::RealtimeExact() >= giveUpAt;
    });
}

void LevelManager::LoadLevel() {
    startTime = engine::Time::Realtime();
    GameData& data = GameData::Required();
    chapterIndex = data.SelectedChapterIndex;
    levelIndex = data.SelectedLevelIndex;
    std::string path = game::LevelConfig::ResourcePath(chapterIndex, levelIndex);
    levelConfig = engine::Engine::Current().GetResources().LoadResource<game::LevelConfig>(path);
    if (!levelConfig) {
        engine::log::Error("Level config is null");
        return;
    }
    if (!levelConfig->levelTemplate) {
        engine::log::Error("The level config " + path + " names no level template");
        return;
    }
    engine::SceneObject* level = engine::Instantiate(*levelConfig->levelTemplate);
    // Whatever OnCreate did not foresee (another level selected since) is rasterised now.
    if (engine::Renderer* renderer = engine::Renderer::Current(); renderer && level) renderer->PrepareSprites(*level);
    FirebaseManager::Instance()->level_start(data.SelectedChapterIndex, data.SelectedLevelIndex);
    OpenLevelTitle();
}

void LevelManager::OpenLevelTitle() {
    // Where the player is: the title card shows for a moment over the level, taking no tap.
    std::string title = levelConfig->Title(chapterIndex, levelIndex);
    std::optional<FinishedChapter> finished = std::exchange(finishedChapter, std::nullopt);
    if (finished && finished->next == Played())
        UIManager::Instance()->OpenPopup(PopupId::ChapterComplete,
                                         ChapterCompleteArgs{finished->chapter, title});
    else
        UIManager::Instance()->OpenPopup(PopupId::LevelTitle, title);
}

void LevelManager::Win() {
    if (!BeginEnd("Win")) return;
    SwitchOffPlayer();
    OnPassLevel();
    UIManager::Instance()->OpenPopup(PopupId::Win);
    // The level that the next game scene loads is known now: its pictures are made meanwhile.
    PrepareSelectedLevelPictures();
}

void LevelManager::Lose() {
    if (!BeginEnd("Lose")) return;
    SwitchOffPlayer();
    UIManager::Instance()->OpenPopup(PopupId::Lose);
    GameData& data = GameData::Required();
    int32_t failCount = LevelProgress::Fail(data);
    FirebaseManager::Instance()->level_fail(data.SelectedChapterIndex, data.SelectedLevelIndex, failCount);
}

void LevelManager::OnSkipLevel() {
    if (passed) {
        engine::log::Warning("The level has already been passed: OnSkipLevel is ignored");
        return;
    }
    if (IsSceneBeingLeft("OnSkipLevel")) return;
    OnPassLevel();
    PrepareSelectedLevelPictures();
}

void LevelManager::OnPassLevel() {
    passed = true;
    GameData& data = GameData::Required();
    auto timePlayed = static_cast<int32_t>(engine::Time::Realtime() - startTime);
    const std::vector<int32_t> levelAmount = ConfigManager::Instance()->LevelAmountClone();
    const bool wasDoneChapter2 = data.IsDoneChapter2;
    LevelPassEvents events = LevelProgress::Pass(data, {chapterIndex, levelIndex}, levelAmount, timePlayed);
    finishedChapter.reset();
    // Once every level is done, a pass of the last one selects it again: nothing opens next.
    const LevelPosition next{data.SelectedChapterIndex, data.SelectedLevelIndex};
    if (levelIndex == LastPlayableLevel(levelAmount, chapterIndex, wasDoneChapter2) && next != Played())
        finishedChapter = FinishedChapter{chapterIndex, next};
    FirebaseManager& analytics = *FirebaseManager::Instance();
    analytics.level_complete(events.completed.chapter, events.completed.level, events.timePlayed);
    if (events.achieved) AppsflyerEventRegister::af_level_achieved(events.achieved->chapter, events.achieved->level);
    if (events.checkpoint) analytics.level_checkpoint(events.checkpoint->chapter, events.checkpoint->level);
}

bool LevelManager::IsSceneBeingLeft(const char* how) {
    // The switch away has begun (a button, the back key or a jump of the cheat console): the next
    // scene's level is already chosen, and a sequence that ends this level meanwhile (during the
    // closing transition, say) must neither change the progress nor count.
    if (!LoadSceneManager::HasInstance() || !LoadSceneManager::Instance()->IsLoading()) return false;
    engine::log::Info(std::string("The game scene is being left: ") + how + " is ignored");
    return true;
}

bool LevelManager::BeginEnd(const char* how) {
    if (hasEnded) {
        engine::log::Warning(std::string("The level has already ended: ") + how + " is ignored");
        return false;
    }
    if (IsSceneBeingLeft(how)) return false;
    hasEnded = true;
    return true;
}

void LevelManager::SwitchOffPlayer() {
    if (Player* p = player.Get())
        p->SetEnabled(false);
    else
        engine::log::Error("LevelManager has no player to switch off");
}

static engine::TypeRegistration<LevelManager> registration("LevelManager", [](auto& t) {
    t.Describe("Loads the selected level into the game scene and ends it with a win or a loss.");
    t.Field("player", &LevelManager::player);
    t.Op("LoadLevel", &LevelManager::LoadLevel);
    t.Op("Win", &LevelManager::Win);
    t.Op("Lose", &LevelManager::Lose);
    t.Op("OnSkipLevel", &LevelManager::OnSkipLevel);
});

}  // namespace game
