/*
 * Makes Receiver known to the type registry by name, with its settings as fields and OnReceived as
 * an operation.
 */
#include "game/gameplay/interactable/receiver.h"

#include "engine/core/reflect.h"

namespace game {

static engine::TypeRegistration<Receiver> registration("Receiver", [](auto& t) {
    t.Field("id", &Receiver::id);
    t.Field("spriteRenderer", &Receiver::spriteRenderer);
    t.Field("onReceived", &Receiver::onReceived);
    t.Op("OnReceived", &Receiver::OnReceived);
});

}  // namespace game
