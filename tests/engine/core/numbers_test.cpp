// Numbers at their edges: colour bytes from NaN and the infinities, random floats at the very ends
// of their range and over ranges wider than a float.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>

#include "engine/core/math.h"
#include "engine/core/random.h"

using namespace engine;

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

TEST(ColorBytes, NaNAndTheInfinitiesBecomeBytesAtTheEnds) {
    struct Case {
        float channel;
        float clamped;
        uint8_t byte;
    } cases[] = {{kNaN, 0, 0},       {-kNaN, 0, 0},    {kInf, 1, 255},  {-kInf, 0, 0},        {1e30f, 1, 255},
                 {-0.0f, 0, 0},      {0.5f, 0.5f, 128}, {1, 1, 255},     {1.0f / 255, 1.0f / 255, 1}, {-3, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.channel);
        EXPECT_EQ(Clamp01(c.channel), c.clamped);
        EXPECT_EQ(Color::ToByte(c.channel), c.byte);
    }
    Color poisoned{kNaN, kInf, -kInf, kNaN};
    EXPECT_EQ(poisoned.R8(), 0);
    EXPECT_EQ(poisoned.G8(), 255);
    EXPECT_EQ(poisoned.B8(), 0);
    EXPECT_EQ(poisoned.A8(), 0);
}

// In this standard library, seed 3138459 draws the top of the float grid (t = 1) first: the one
// draw where min + (max - min) * t rounded past max.
constexpr uint64_t kSeedDrawingTheTop = 3138459;

TEST(RandomRange, FloatsStayWithinBothEndsAndWideRangesStayFinite) {
    Random::SetSeed(kSeedDrawingTheTop);
    ASSERT_EQ(Random::Range(0.0f, 1.0f), 1.0f) << "the seed no longer draws the top of the range first";
    struct Pair {
        float min, max;
    } rounding[] = {{0.7f, 1.9f}, {0.9f, 3.2f}, {1.3f, 5.4f}, {1.9f, 0.7f}};
    for (const auto& p : rounding) {
        SCOPED_TRACE(::testing::Message() << p.min << " .. " << p.max);
        Random::SetSeed(kSeedDrawingTheTop);
        EXPECT_EQ(Random::Range(p.min, p.max), p.max);
    }

    // max - min is beyond the largest float here; every draw is still a number within the ends.
    Random::SetSeed(5);
    Pair wide[] = {{-FLT_MAX, FLT_MAX}, {-3e38f, 3e38f}, {FLT_MAX, -FLT_MAX}};
    for (const auto& p : wide) {
        SCOPED_TRACE(::testing::Message() << p.min << " .. " << p.max);
        float lo = std::min(p.min, p.max), hi = std::max(p.min, p.max);
        bool positive = false, negative = false;
        for (int i = 0; i < 200; ++i) {
            float f = Random::Range(p.min, p.max);
            ASSERT_TRUE(f >= lo && f <= hi) << f;
            positive = positive || f > 0;
            negative = negative || f < 0;
        }
        EXPECT_TRUE(positive && negative);  // spread over the range, not stuck at an end
    }
    EXPECT_EQ(Random::Range(FLT_MAX, FLT_MAX), FLT_MAX);
}

}  // namespace
