#pragma once
// The developer overlay that lives above every scene: a small button that can be dragged
// anywhere and snaps back to the nearest screen edge, and the panel it opens (jump to any level,
// hide or show the screen's panel, place the medium-rectangle ad). The overlay's template wires a
// tap on the button to OpenCheatPanel and the panel's close control to CloseCheatPanel; which
// runs carry the overlay is the scene setup's choice, not this code's.
//
// Content: { "type": "CheatConsole", "isHideButton": true, "cheatButton": "Button", "cheatPanel": "Panel" }

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"

namespace game {

class CheatButton;

class CheatConsole : public engine::Component {
  public:
    // The button fades out after use and shows again only briefly.
    bool isHideButton = false;
    engine::Ref<CheatButton> cheatButton;
    // Inactive while closed.
    engine::Ref<engine::SceneObject> cheatPanel;

    bool IsHideButton() const { return isHideButton; }

    void OpenCheatPanel();
    // With isHideButton set the button shows again, then fades.
    void CloseCheatPanel();

    // The overlay stays for the whole run.
    void OnCreate() override;
    // The back key closes the open panel, which lies over every popup of the screen: it takes
    // the key before the screen's UI manager (UIManager::Back) sees it.
    void OnUpdate() override;

  private:
    // The panel, or null with an error line naming `action`.
    engine::SceneObject* Panel(const char* action) const;
};

}  // namespace game
