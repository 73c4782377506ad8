#include "game/gameplay/level_manager.h"

#include <string>

#include "engine/content/content.h"
#include "engine/content/resources.h"
#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/core/time.h"
#include "engine/runtime/engine.h"
#include "game/core/config_manager.h"
#include "game/core/data/game_data.h"
#include "game/gameplay/interactable/player.h"
#include "game/gameplay/level_progress.h"
#include "game/ui/base/ui_manager.h"

namespace game {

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
    engine::Instantiate(*levelConfig->levelTemplate);
}

void LevelManager::Win() {
    if (!BeginEnd("Win")) return;
    SwitchOffPlayer();
    OnPassLevel();
    UIManager::Instance()->OpenPopup(PopupId::Win);
}

void LevelManager::Lose() {
    if (!BeginEnd("Lose")) return;
    SwitchOffPlayer();
    UIManager::Instance()->OpenPopup(PopupId::Lose);
    LevelProgress::Fail(GameData::Required());
}

void LevelManager::OnSkipLevel() {
    OnPassLevel();
}

void LevelManager::OnPassLevel() {
    GameData& data = GameData::Required();
    auto timePlayed = static_cast<int32_t>(engine::Time::Realtime() - startTime);
    LevelProgress::Pass(data, {chapterIndex, levelIndex}, ConfigManager::Instance()->LevelAmountClone(),
                        timePlayed);
}

bool LevelManager::BeginEnd(const char* how) {
    if (hasEnded) {
        engine::log::Warning(std::string("The level has already ended: ") + how + " is ignored");
        return false;
    }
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
    t.Field("player", &LevelManager::player);
    t.Op("LoadLevel", &LevelManager::LoadLevel);
    t.Op("Win", &LevelManager::Win);
    t.Op("Lose", &LevelManager::Lose);
    t.Op("OnSkipLevel", &LevelManager::OnSkipLevel);
});

}  // namespace game
