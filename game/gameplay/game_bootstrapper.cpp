#include "game/gameplay/game_bootstrapper.h"

#include "engine/log.h"
#include "engine/reflect.h"
#include "game/gameplay/level_manager.h"

namespace game {

void GameBootstrapper::OnStart() {
    StartRoutine(Start());
}

engine::Routine GameBootstrapper::Start() {
    co_await engine::NextFrame();
    co_await engine::NextFrame();
    LevelManager* manager = levelManager.Get();
    if (!manager) {
        engine::log::Error("GameBootstrapper has no level manager");
        co_return;
    }
    manager->LoadLevel();
}

static engine::TypeRegistration<GameBootstrapper> registration("GameBootstrapper", [](auto& t) {
    t.Field("levelManager", &GameBootstrapper::levelManager);
});

}  // namespace game
