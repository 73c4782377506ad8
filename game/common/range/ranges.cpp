#include <climits>

#include "engine/core/reflect.h"
#include "game/common/range/float_range.h"
#include "game/common/range/int_range.h"

namespace game {

int32_t IntRange::GetRandom() const {
    // [min, max + 1), so that max itself can come out; max + 1 would overflow at the very top.
    if (max == INT32_MAX) return engine::Random::RangeInclusive(min, max);
    return engine::Random::Range(min, max + 1);
}

static engine::TypeRegistration<FloatRange> floatRangeType("FloatRange", [](auto& t) {
    t.Describe("A range of numbers from min to max.");
    t.Field("min", &FloatRange::min);
    t.Field("max", &FloatRange::max);
});

static engine::TypeRegistration<IntRange> intRangeType("IntRange", [](auto& t) {
    t.Describe("A range of whole numbers from min to max, both included.");
    t.Field("min", &IntRange::min);
    t.Field("max", &IntRange::max);
});

}  // namespace game
