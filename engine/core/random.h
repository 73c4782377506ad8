#pragma once
// The engine's shared random source, used for weighted picks, ranges, colours and shakes.

#include <cstdint>

namespace engine::Random {

// A uniform integer in [min, max); min when max equals min. With max below min, in (max, min].
int32_t Range(int32_t min, int32_t max);
// A uniform integer in [min, max] (min <= max).
int32_t RangeInclusive(int32_t min, int32_t max);
// A uniform float in [min, max], both ends included.
float Range(float min, float max);
// Restarts the sequence (tests use it for repeatable draws).
void SetSeed(uint64_t seed);

}  // namespace engine::Random
