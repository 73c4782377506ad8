#pragma once
// The game panel's way home: it asks first (the back-home confirmation). Hidden on the very
// first level of the game.

#include "engine/core/component.h"

namespace game {

class ButtonHome : public engine::Component {
  public:
    void Init();
    void OnClick();
};

}  // namespace game
