#pragma once
// What the popups that show ads share: the medium rectangle placed inside a popup, and leaving a
// result popup for the game scene with the rectangle taken down.

#include "engine/core/object.h"
#include "engine/ui/ui_rect.h"
#include "game/core/ads/max_manager.h"

namespace game {

// Shows the medium rectangle centred on `point`; a popup (or panel) without its point logs an
// error and shows none. `popup` names it in that error.
void ShowMRecAt(const engine::Ref<engine::UIRect>& point, const char* popup,
                AnchorsType anchors = AnchorsType::Center);

// Hides the medium rectangle and loads the game scene again (closing the transition first),
// which plays whatever level the record now selects.
void HideMRecAndReloadGame();

}  // namespace game
