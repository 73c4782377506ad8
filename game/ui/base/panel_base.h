#pragma once
// The base of a screen's main panel (the home panel, the in-game panel).

#include "engine/core/component.h"

namespace game {

class PanelBase : public engine::Component {
  public:
    // The back key on the screen with no popup open; the home panel does nothing with it.
    virtual void OnBack() {}

  protected:
    PanelBase() = default;
};

}  // namespace game
