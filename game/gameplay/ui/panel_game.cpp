#include "game/gameplay/ui/panel_game.h"

#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/core/scene_object.h"

namespace game {

void PanelGame::Init() {
    initialized = true;
    if (buttonHome)
        buttonHome->Init();
    else
        engine::log::Error("The game panel has no home button");
    if (buttonHint)
        buttonHint->Init();
    else
        engine::log::Error("The game panel has no hint button");
}

void PanelGame::OnBack() {
    // Before Init the home button has not yet been told whether it shows (it shows on every level
    // but the very first), so it does not count as shown.
    if (!initialized) return;
    if (ButtonHome* home = buttonHome.Get(); home && home->Owner().ActiveInHierarchy()) home->OnClick();
}

static engine::TypeRegistration<PanelGame> registration("PanelGame", [](auto& t) {
    t.Describe("The in-level panel with the home, settings and hint buttons.");
    t.template Base<PanelBase>();
    t.Field("buttonHome", &PanelGame::buttonHome);
    t.Field("buttonHint", &PanelGame::buttonHint);
    t.Op("Init", &PanelGame::Init);
});

}  // namespace game
