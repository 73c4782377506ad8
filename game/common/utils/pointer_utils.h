#pragma once
// Whether a finger is on the UI rather than on the world.

#include "engine/core/math.h"

namespace game {

class PointerUtils {
  public:
    // True when there is a touch and the first one lies over a UI graphic that catches the
    // pointer; false without touches (a mouse never counts here).
    static bool IsOverUI();
};

}  // namespace game
