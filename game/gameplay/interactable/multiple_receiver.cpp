/*
 * Checks a dropped item's id against a list and forwards the accepted id, so that the callbacks
 * can tell which item came.
 */
#include "game/gameplay/interactable/multiple_receiver.h"

#include <algorithm>
#include <string>

#include "engine/core/log.h"
#include "engine/core/reflect.h"

namespace game {

// An empty list accepts nothing, and -1 is an ordinary id here, unlike in Receiver.
bool MultipleReceiver::Accepts(int32_t itemId) const {
    return std::find(ids.begin(), ids.end(), itemId) != ids.end();
}

// Does not check the id again: the caller asks Accepts first, as Player::Release does.
void MultipleReceiver::OnReceived(int32_t id) {
    engine::log::Info("id " + std::to_string(id));
    onReceived.Invoke(id);
}

static engine::TypeRegistration<MultipleReceiver> registration("MultipleReceiver", [](auto& t) {
    t.Describe("Takes a dropped item whose id is one of its ids, and hands that id to its list.");
    t.Field("ids", &MultipleReceiver::ids);
    t.Field("spriteRenderer", &MultipleReceiver::spriteRenderer);
    t.Field("onReceived", &MultipleReceiver::onReceived);
    t.Op("OnReceived", &MultipleReceiver::OnReceived);
});

}  // namespace game
