/*
 * Registers the panel base as an abstract type with no fields or operations of its own.
 */
#include "game/ui/base/panel_base.h"

#include "engine/core/reflect.h"

namespace game {

static engine::TypeRegistration<PanelBase> registration("PanelBase", [](auto& t) {
    t.Describe("The base of a screen's main panel (the home panel, the in-level panel).");
    t.Abstract();
});

}  // namespace game
