/*
 * Registers the callback result under its content name, adding its callback list to what Result
 * describes.
 */
#include "game/gameplay/result/callback_result.h"

namespace game {

static engine::TypeRegistration<CallbackResult> registration("CallbackResult", [](auto& t) {
    t.Describe("A result that runs a callback list.");
    t.template Base<Result>();
    t.Field("onHappen", &CallbackResult::onHappen);
});

}  // namespace game
