/*
 * Opens the settings popup through the shared popup manager, and registers the click handler so
 * that content can call it by name.
 */
#include "game/gameplay/ui/button_settings.h"

#include "engine/core/reflect.h"
#include "game/ui/base/ui_manager.h"

namespace game {

void ButtonSettings::OnClick() {
    UIManager::Instance()->OpenPopup(PopupId::Settings);
}

static engine::TypeRegistration<ButtonSettings> registration("ButtonSettings", [](auto& t) {
    t.Describe("The in-level button that opens the settings popup.");
    t.Op("OnClick", &ButtonSettings::OnClick);
});

}  // namespace game
