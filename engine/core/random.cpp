#include "engine/core/random.h"

#include <algorithm>
#include <random>
#include <utility>

namespace engine::Random {

namespace {
std::mt19937_64& Source() {
    static std::mt19937_64 source{std::random_device{}()};
    return source;
}
}  // namespace

int32_t Range(int32_t min, int32_t max) {
    if (min == max) return min;
    if (max > min) {
        std::uniform_int_distribution<int64_t> d(min, static_cast<int64_t>(max) - 1);
        return static_cast<int32_t>(d(Source()));
    }
    std::uniform_int_distribution<int64_t> d(static_cast<int64_t>(max) + 1, min);
    return static_cast<int32_t>(d(Source()));
}

int32_t RangeInclusive(int32_t min, int32_t max) {
    if (max < min) std::swap(min, max);
    std::uniform_int_distribution<int64_t> d(min, max);
    return static_cast<int32_t>(d(Source()));
}

float Range(float min, float max) {
    if (min == max) return min;
    // [min, max] with both ends reachable: draw on a closed grid of floats.
    std::uniform_int_distribution<uint32_t> d(0, 1u << 24);
    double t = static_cast<double>(d(Source())) / static_cast<double>(1u << 24);
    // In double, so that a range wider than any float (max - min beyond the largest) stays finite;
    // held within the ends, which rounding could otherwise step past.
    double from = min, to = max;
    double v = from + (to - from) * t;
    return static_cast<float>(std::clamp(v, std::min(from, to), std::max(from, to)));
}

void SetSeed(uint64_t seed) { Source().seed(seed); }

}  // namespace engine::Random
