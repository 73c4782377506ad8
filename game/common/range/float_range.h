#pragma once
// A pair of floats that content can carry, with a random pick between them.

#include "engine/core/random.h"

namespace game {

struct FloatRange {
    float min = 0;
    float max = 0;
    FloatRange() = default;
    FloatRange(float min_, float max_) : min(min_), max(max_) {}
    // A float in [min, max] from the engine's random source.
    float GetRandom() const { return engine::Random::Range(min, max); }
};

}  // namespace game
