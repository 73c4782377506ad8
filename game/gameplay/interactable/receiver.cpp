/*
 * Registers the receiver's fields and its OnReceived operation under their names; the matching and
 * the forwarding are inline in the class.
 */
#include "game/gameplay/interactable/receiver.h"

#include "engine/core/reflect.h"

namespace game {

static engine::TypeRegistration<Receiver> registration("Receiver", [](auto& t) {
    t.Describe("Takes a dropped item whose id matches its own (-1: any item) and runs its list.");
    t.Field("id", &Receiver::id);
    t.Field("spriteRenderer", &Receiver::spriteRenderer);
    t.Field("onReceived", &Receiver::onReceived);
    t.Op("OnReceived", &Receiver::OnReceived);
});

}  // namespace game
