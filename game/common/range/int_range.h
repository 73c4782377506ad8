#pragma once
// A pair of integers that content can carry, with a random pick between them (both included).

#include <cstdint>

#include "engine/core/random.h"

namespace game {

struct IntRange {
    int32_t min = 0;
    int32_t max = 0;
    IntRange() = default;
    IntRange(int32_t min_, int32_t max_) : min(min_), max(max_) {}
    int32_t GetRandom() const;
};

}  // namespace game
