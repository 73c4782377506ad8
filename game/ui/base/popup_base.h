#pragma once
// The base of every popup: opening shows it in front of the other popups, plays its entry
// animation and the popup sound, and counts it as open; closing hides it. A popup is open
// exactly while its own object is active.

#include <any>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/ui_rect.h"
#include "game/ui/animation_group/animation_group.h"

namespace game {

class PopupBase : public engine::Component {
  public:
    engine::Ref<engine::UIRect> myTransform;
    // Played on every open; may be empty.
    engine::Ref<AnimationGroup> animationGroup;

    // `args` is what the popup shows (an ItemConfig, a hint text), or empty; the base reads nothing.
    virtual void Open(const std::any& args);
    virtual void Close();
    bool IsOpen() const;
    // The back key while this popup is the top one: a popup with a way out for the player (a close
    // or back button) takes it, as that button does; the others (the level's end, the notice that
    // waits for a connection) stay, and the key does nothing.
    virtual void OnBack() {}

  protected:
    PopupBase() = default;
};

}  // namespace game
