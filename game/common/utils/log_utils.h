#pragma once
// A log line wrapped in a colour tag, for log viewers that show rich text.

#include <string_view>

#include "engine/core/math.h"

namespace game {

class LogUtils {
  public:
    // Writes "<color=#RRGGBB>log</color>" at the information level; alpha is ignored.
    static void Log(engine::Color color, std::string_view log);
};

}  // namespace game
