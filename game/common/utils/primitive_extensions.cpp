#include "game/common/utils/primitive_extensions.h"

#include <cmath>

#include "engine/core/log.h"

namespace game {

bool PrimitiveExtensions::TryConvertToInt32(double d, int32_t& i) {
    // Both bounds excluded; NaN fails every comparison and so fails too.
    if (d > -2147483648.0 && d < 2147483647.0) {
        // The default rounding mode rounds halves to even.
        i = static_cast<int32_t>(std::nearbyint(d));
        return true;
    }
    engine::log::Error("Convert double to int32 failed");
    i = 0;
    return false;
}

}  // namespace game
