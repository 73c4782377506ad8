/*
 * Opens the chapter list popup through the shared popup manager, and registers the click handler
 * so that content can call it by name.
 */
#include "game/home/ui/button_chapters.h"

#include "engine/core/reflect.h"
#include "game/ui/base/ui_manager.h"

namespace game {

void ButtonChapters::OnClick() {
    UIManager::Instance()->OpenPopup(PopupId::Chapters);
}

static engine::TypeRegistration<ButtonChapters> registration("ButtonChapters", [](auto& t) {
    t.Describe("The home screen's button that opens the chapter list.");
    t.Op("OnClick", &ButtonChapters::OnClick);
});

}  // namespace game
