/*
 * Starts the game scene from a single routine whose waits set the order of the steps. A missing
 * panel is logged and the start goes on; a missing level manager ends it, as there is nothing left
 * to load the level.
 */
#include "game/gameplay/game_bootstrapper.h"

#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "game/core/audio/audio_manager.h"
#include "game/core/scene/load_scene_manager.h"
#include "game/gameplay/level_manager.h"
#include "game/gameplay/ui/panel_game.h"

namespace game {

void GameBootstrapper::OnStart() {
    StartRoutine(Start());
}

engine::Routine GameBootstrapper::Start() {
    AudioManager::Instance()->PlayMusic(MusicId::Home);
    // Not awaited: the panel and the level are set up while the opening may still be playing.
    LoadSceneManager::Instance()->OpenAnimation();
    co_await engine::NextFrame();
    if (PanelGame* panel = panelGame.Get())
        panel->Init();
    else
        engine::log::Error("GameBootstrapper has no game panel");
    co_await engine::NextFrame();
    co_await LevelManager::LevelPicturesReady();
    // Read only after the waits, since the object could have gone during them.
    LevelManager* manager = levelManager.Get();
    if (!manager) {
        engine::log::Error("GameBootstrapper has no level manager");
        co_return;
    }
    manager->LoadLevel();
}

static engine::TypeRegistration<GameBootstrapper> registration("GameBootstrapper", [](auto& t) {
    t.Describe("The game scene's start: music, the opening transition, the in-level panel, then the level.");
    t.Field("panelGame", &GameBootstrapper::panelGame);
    t.Field("levelManager", &GameBootstrapper::levelManager);
});

}  // namespace game
