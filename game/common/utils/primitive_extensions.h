#pragma once
// Range tests with open or closed ends, and a guarded conversion of a double to a 32-bit integer.

#include <cstdint>

namespace game {

class PrimitiveExtensions {
  public:
    // min < value < max
    static bool InRange0(int32_t value, int32_t min, int32_t max) { return min < value && value < max; }
    static bool InRange0(float value, float min, float max) { return min < value && value < max; }
    // min <= value < max
    static bool InRange1(int32_t value, int32_t min, int32_t max) { return min <= value && value < max; }
    static bool InRange1(float value, float min, float max) { return min <= value && value < max; }
    // min < value <= max
    static bool InRange2(int32_t value, int32_t min, int32_t max) { return min < value && value <= max; }
    static bool InRange2(float value, float min, float max) { return min < value && value <= max; }
    // min <= value <= max
    static bool InRange3(int32_t value, int32_t min, int32_t max) { return min <= value && value <= max; }
    static bool InRange3(float value, float min, float max) { return min <= value && value <= max; }

    // `value` held within [min, max]. The floor is tested first, so limits set the wrong way round
    // give min rather than the undefined result of std::clamp.
    static float Clamp(float value, float min, float max) {
        return value < min ? min : value > max ? max : value;
    }

    // `d` rounded to the nearest integer, halves to the even neighbour, when it lies strictly
    // between the int32 bounds; otherwise false with the error "Convert double to int32 failed" and 0.
    static bool TryConvertToInt32(double d, int32_t& i);
};

}  // namespace game
