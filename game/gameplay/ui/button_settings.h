#pragma once
// The game panel's settings button: opens the settings popup.

#include "engine/core/component.h"

namespace game {

class ButtonSettings : public engine::Component {
  public:
    void OnClick();
};

}  // namespace game
