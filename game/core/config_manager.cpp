/*
 * Registers the four settings under their member names through a static object, so it happens
 * during static initialization and a renamed member needs its text here changed too.
 */
#include "game/core/config_manager.h"

#include "engine/core/reflect.h"

namespace game {

static engine::TypeRegistration<ConfigManager> registration("ConfigManager", [](auto& t) {
    t.Describe("The game's settings that are not saved (on the core object): levels per chapter and the "
               "advertising switches.");
    t.Field("IsAOAOnSwitch", &ConfigManager::IsAOAOnSwitch);
    t.Field("IsAOAOnOpen", &ConfigManager::IsAOAOnOpen);
    t.Field("InterstitialCapping", &ConfigManager::InterstitialCapping);
    t.Field("LevelAmount", &ConfigManager::LevelAmount);
});

}  // namespace game
