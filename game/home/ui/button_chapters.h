#pragma once
// The home screen's button that opens the chapter list.

#include "engine/core/component.h"

namespace game {

class ButtonChapters : public engine::Component {
  public:
    void OnClick();
};

}  // namespace game
