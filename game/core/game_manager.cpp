#include "game/core/game_manager.h"

#include "engine/core/reflect.h"
#include "engine/core/time.h"
#include "engine/runtime/engine.h"

namespace game {

void GameManager::OnCreate() {
    engine::Time::SetTargetFrameRate(TargetFps);
    startupTime = engine::Engine::Current().GetDevice().LocalNow();
}

engine::DateTime GameManager::Now() const {
    return startupTime.AddSeconds(engine::Time::RealtimeExact());
}

bool GameManager::IsInternetAvailable() {
    return engine::Engine::Current().GetDevice().IsNetworkReachable();
}

static engine::TypeRegistration<GameManager> registration("GameManager", [](auto& t) {
    t.Field("IsEnableAds", &GameManager::IsEnableAds);
    t.Field("isInternetAvailableEditor", &GameManager::isInternetAvailableEditor);
    t.Field("canvasRt", &GameManager::canvasRt);
});

}  // namespace game
