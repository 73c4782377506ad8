/*
 * Registers the settings type with the engine's reflection, with its one switch as a named field.
 */
#include "game/core/game_settings.h"

#include "engine/core/reflect.h"

namespace game {

static engine::TypeRegistration<GameSettings> registration("GameSettings", [](auto& t) {
    t.Describe("A settings asset with the advertising switch.");
    t.Field("IsEnableAds", &GameSettings::IsEnableAds);
});

}  // namespace game
