#include "game/common/utils/color_utils.h"

#include <cmath>

#include "engine/core/random.h"

namespace game {

namespace {
constexpr float kBright = 220.0f / 255.0f;
constexpr float kMinDistance = 0.2f;
// Raising the hue past 1 wraps it around, so crowded sets could redraw for ever; after this many
// redraws for likeness a colour is taken as it is.
constexpr int kMaxLikenessRedraws = 64;
}  // namespace

float ColorUtils::ColorSimilarity(engine::Color a, engine::Color b) {
    return std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b);
}

engine::Color ColorUtils::HsvToRgb(float hue, float saturation, float value) {
    // A hue that is not finite has no place on the circle: it is taken as 0 (red).
    float h = std::isfinite(hue) ? hue - std::floor(hue) : 0.0f;
    float sector = std::floor(h * 6.0f);
    float f = h * 6.0f - sector;
    float p = value * (1 - saturation);
    float q = value * (1 - saturation * f);
    float t = value * (1 - saturation * (1 - f));
    switch (static_cast<int>(sector) % 6) {
        case 0:
            return {value, t, p, 1};
        case 1:
            return {q, value, p, 1};
        case 2:
            return {p, value, t, 1};
        case 3:
            return {p, q, value, 1};
        case 4:
            return {t, p, value, 1};
        default:
            return {value, p, q, 1};
    }
}

engine::Color ColorUtils::RandomColor(float hue) {
    engine::Color c;
    do {
        float s = engine::Random::Range(0.3f, 1.0f);
        float v = engine::Random::Range(0.6f, 1.0f);
        c = HsvToRgb(hue, s, v);
    } while (c.r < kBright && c.g < kBright && c.b < kBright);
    return c;
}

std::vector<engine::Color> ColorUtils::GenerateColors(int32_t n) {
    std::vector<engine::Color> colors;
    if (n <= 0) return colors;
    colors.reserve(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        float hue = 1.0f / static_cast<float>(n) * static_cast<float>(i);
        engine::Color candidate = RandomColor(hue);
        int redraws = 0;
        // A colour already passed is not looked at again after a later redraw.
        for (const engine::Color& earlier : colors) {
            while (ColorSimilarity(candidate, earlier) < kMinDistance && redraws < kMaxLikenessRedraws) {
                hue += 0.1f;
                candidate = RandomColor(hue);
                ++redraws;
            }
        }
        colors.push_back(candidate);
    }
    return colors;
}

}  // namespace game
