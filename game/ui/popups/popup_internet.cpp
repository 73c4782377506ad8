/*
 * Only registers the popup under its name with its base, adding no fields or operations.
 */
#include "game/ui/popups/popup_internet.h"

#include "engine/core/reflect.h"

namespace game {

static engine::TypeRegistration<PopupInternet> registration("PopupInternet", [](auto& t) {
    t.Describe("The notice shown while the device has no connection.");
    t.template Base<PopupBase>();
});

}  // namespace game
