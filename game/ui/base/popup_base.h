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

  protected:
    PopupBase() = default;
};

}  // namespace game
