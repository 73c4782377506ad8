/*
 * Asks the current UI event system about the first touch only; without an event system the answer
 * is false.
 */
#include "game/common/utils/pointer_utils.h"

#include "engine/input/input.h"
#include "engine/ui/ui_event_system.h"

namespace game {

bool PointerUtils::IsOverUI() {
    const auto& touches = engine::input::Touches();
    if (touches.empty()) return false;
    const engine::UIEventSystem* events = engine::UIEventSystem::Current();
    return events && events->IsPointerOverUI(touches.front().position);
}

}  // namespace game
