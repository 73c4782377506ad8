#pragma once
// The level template's own placement of its item tray: centred at the bottom of the screen,
// above the banner, with the optional side pieces lifted relative to it.

#include "engine/core/component.h"
#include "engine/core/transform.h"

namespace game::Ingame {

class Level : public engine::Component {
  public:
    engine::Ref<engine::Transform> itemTransform;
    engine::Ref<engine::Transform> left;
    engine::Ref<engine::Transform> right;

    void OnStart() override;
    // Takes the direct child named "item" (the last of several) when no tray is set.
    void OnValidate() override;
};

}  // namespace game::Ingame
