/*
 * Registers the interval that the concrete results take over by naming Result as their base.
 */
#include "game/gameplay/result/result.h"

namespace game {

static engine::TypeRegistration<Result> registration("Result", [](auto& t) {
    t.Describe("One thing a level does in answer to the player, in a result sequence, its interval after the "
               "one before.");
    t.Field("interval", &Result::interval);
});

}  // namespace game
