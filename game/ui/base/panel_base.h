#pragma once
// The base of a screen's main panel (the home panel, the in-game panel).

#include "engine/core/component.h"

namespace game {

class PanelBase : public engine::Component {
  protected:
    PanelBase() = default;
};

}  // namespace game
