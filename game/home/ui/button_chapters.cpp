/*
 * Opens the chapter list popup on a click; OnClick is registered so that a button's click list can
 * name it.
 */
#include "game/home/ui/button_chapters.h"

#include "engine/core/reflect.h"
#include "game/ui/base/ui_manager.h"

namespace game {

void ButtonChapters::OnClick() {
    UIManager::Instance()->OpenPopup(PopupId::Chapters);
}

static engine::TypeRegistration<ButtonChapters> registration("ButtonChapters", [](auto& t) {
    t.Op("OnClick", &ButtonChapters::OnClick);
});

}  // namespace game
