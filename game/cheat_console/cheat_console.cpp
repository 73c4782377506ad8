/*
 * The panel's own active state is the one record of whether it is open; no separate flag is kept
 * that could disagree with it. The back key and the panel's close control both end in
 * CloseCheatPanel, so the button comes back the same way after either.
 */
#include "game/cheat_console/cheat_console.h"

#include <string>

#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/core/scene_object.h"
#include "engine/input/input.h"
#include "game/cheat_console/cheat_button.h"

namespace game {

void CheatConsole::OnCreate() {
    engine::KeepAcrossSceneLoads(&Owner());
}

void CheatConsole::OnUpdate() {
    // TakeBack has to come last: it uses up the key press, so asking while the panel is closed
    // would take the key from the screen below.
    if (cheatPanel && cheatPanel->ActiveSelf() && engine::input::TakeBack()) CloseCheatPanel();
}

engine::SceneObject* CheatConsole::Panel(const char* action) const {
    engine::SceneObject* panel = cheatPanel.Get();
    if (!panel) engine::log::Error(std::string("The cheat console has no panel to ") + action);
    return panel;
}

void CheatConsole::OpenCheatPanel() {
    if (engine::SceneObject* panel = Panel("open")) panel->SetActive(true);
}

void CheatConsole::CloseCheatPanel() {
    if (engine::SceneObject* panel = Panel("close")) panel->SetActive(false);
    // A button that does not hide was never faded, so it needs no showing.
    if (!isHideButton) return;
    if (CheatButton* button = cheatButton.Get())
        button->ShowButtonTemporarily();
    else
        engine::log::Error("The cheat console has no button to show again");
}

static engine::TypeRegistration<CheatConsole> registration("CheatConsole", [](auto& t) {
    t.Describe("The developer overlay above every scene: its button and the panel the button opens.");
    t.Field("isHideButton", &CheatConsole::isHideButton);
    t.Field("cheatButton", &CheatConsole::cheatButton);
    t.Field("cheatPanel", &CheatConsole::cheatPanel);
    t.Op("OpenCheatPanel", &CheatConsole::OpenCheatPanel);
    t.Op("CloseCheatPanel", &CheatConsole::CloseCheatPanel);
});

}  // namespace game
