/*
 * Registers the interval that concrete results take over by naming Result as their base.
 */
#include "game/gameplay/result/result.h"

namespace game {

static engine::TypeRegistration<Result> registration("Result",
                                                     [](auto& t) { t.Field("interval", &Result::interval); });

}  // namespace game
