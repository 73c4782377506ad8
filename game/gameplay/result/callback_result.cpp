/*
 * Registers CallbackResult with its callback list, on top of what Result describes.
 */
#include "game/gameplay/result/callback_result.h"

namespace game {

static engine::TypeRegistration<CallbackResult> registration("CallbackResult", [](auto& t) {
    t.template Base<Result>();
    t.Field("onHappen", &CallbackResult::onHappen);
});

}  // namespace game
