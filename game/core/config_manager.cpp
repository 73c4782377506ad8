/*
 * Registers four ConfigManager members under their text names; a name changed here must change in
 * the content that sets it too.
 */
#include "game/core/config_manager.h"

#include "engine/core/reflect.h"

namespace game {

static engine::TypeRegistration<ConfigManager> registration("ConfigManager", [](auto& t) {
    t.Field("IsAOAOnSwitch", &ConfigManager::IsAOAOnSwitch);
    t.Field("IsAOAOnOpen", &ConfigManager::IsAOAOnOpen);
    t.Field("InterstitialCapping", &ConfigManager::InterstitialCapping);
    t.Field("LevelAmount", &ConfigManager::LevelAmount);
});

}  // namespace game
