#pragma once
// Sets of distinct bright colours, for telling things apart at a glance (debug drawing, charts).

#include <cstdint>
#include <vector>

#include "engine/core/math.h"

namespace game {

class ColorUtils {
  public:
    // `n` colours with evenly spread hues, each with a channel of at least 220/255 and each unlike
    // the earlier ones. Drawn from the engine's random source.
    static std::vector<engine::Color> GenerateColors(int32_t n);

    // The sum of the channel differences, alpha ignored.
    static float ColorSimilarity(engine::Color a, engine::Color b);
    // Hue, saturation and value (0..1 each; hues of 1 and more wrap around, a hue that is not
    // finite is 0) to red, green, blue.
    static engine::Color HsvToRgb(float hue, float saturation, float value);

  private:
    static engine::Color RandomColor(float hue);
};

}  // namespace game
