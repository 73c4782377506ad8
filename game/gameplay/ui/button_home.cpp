/*
 * Hides the home button while the record stands at the first level, and answers a click with a
 * confirmation popup.
 */
#include "game/gameplay/ui/button_home.h"

#include "engine/core/reflect.h"
#include "engine/core/scene_object.h"
#include "game/core/data/game_data.h"
#include "game/ui/base/ui_manager.h"

namespace game {

// Both indices must be at or below 0 to hide it: chapter 0 with level 1 leaves it as it is.
void ButtonHome::Init() {
    const GameData* data = GameData::Instance();
    if (data && data->CurrentChapterIndex <= 0 && data->CurrentLevelIndex <= 0) Owner().SetActive(false);
}

void ButtonHome::OnClick() {
    UIManager::Instance()->OpenPopup(PopupId::ConfirmBackHome);
}

static engine::TypeRegistration<ButtonHome> registration("ButtonHome", [](auto& t) {
    t.Describe("The in-level button that goes home, after asking.");
    t.Op("Init", &ButtonHome::Init);
    t.Op("OnClick", &ButtonHome::OnClick);
});

}  // namespace game
