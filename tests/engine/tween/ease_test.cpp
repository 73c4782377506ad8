/*
 * Checks the functions that turn a tween's time from 0 to 1 into progress. Loops over the whole
 * enum cover what each ease must keep, namely its two ends and a name that parses back, while
 * tables and formulas pin down chosen curves. Peak and Trough sample a curve finely to show how
 * far it leaves the range from 0 to 1. Since an ease is a plain function of time, no engine is
 * needed.
 */
#include "engine/tween/ease.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/reflect.h"

namespace engine {
namespace {

TEST(Ease, EveryEaseStartsAtZeroAndEndsAtOne) {
    for (int i = 0; i < kEaseCount; ++i) {
        auto e = static_cast<Ease>(i);
        // Adds the ease's name to any failure in this pass, which would otherwise show only
        // numbers.
        SCOPED_TRACE(EnumName(e));
        EXPECT_NEAR(EaseValue(e, 0), 0, 1e-5);
        EXPECT_NEAR(EaseValue(e, 1), 1, 1e-5);
        // Outside 0..1 the time is clamped.
        EXPECT_NEAR(EaseValue(e, -0.5f), 0, 1e-5);
        EXPECT_NEAR(EaseValue(e, 1.5f), 1, 1e-5);
    }
}

TEST(Ease, EveryEaseHasAContentName) {
    for (int i = 0; i < kEaseCount; ++i) {
        auto e = static_cast<Ease>(i);
        Ease parsed{};
        // The round trip also fails if two eases share a name, as parsing can give back only one
        // of them.
        ASSERT_TRUE(EnumParse(EnumName(e), parsed)) << i;
        EXPECT_EQ(parsed, e);
    }
    Ease e{};
    EXPECT_TRUE(EnumParse("OutQuad", e));
    EXPECT_EQ(e, Ease::OutQuad);
    // The text begins with a valid name, so this shows that the whole name has to match.
    EXPECT_FALSE(EnumParse("OutQuadratic", e));
}

TEST(Ease, MidpointsOfTheCommonCurves) {
    struct Case {
        Ease ease;
        float t, expected;
    };
    // The values follow from the formulas: InOutQuad at 0.25 is 2 * 0.25^2 = 0.125, OutQuint at
    // 0.5 is 1 - 0.5^5 = 0.96875, and InExpo at 0.5 is 2^-5 = 0.03125.
    const Case cases[] = {
        {Ease::Linear, 0.25f, 0.25f},      {Ease::InQuad, 0.5f, 0.25f},
        {Ease::OutQuad, 0.5f, 0.75f},      {Ease::InOutQuad, 0.25f, 0.125f},
        {Ease::InOutQuad, 0.75f, 0.875f},  {Ease::InCubic, 0.5f, 0.125f},
        {Ease::OutCubic, 0.5f, 0.875f},    {Ease::InQuart, 0.5f, 0.0625f},
        {Ease::OutQuint, 0.5f, 0.96875f},  {Ease::InOutSine, 0.5f, 0.5f},
        {Ease::OutSine, 1.0f / 3, 0.5f},   {Ease::InExpo, 0.5f, 0.03125f},
        {Ease::OutCirc, 0.5f, 0.8660254f}, {Ease::OutBounce, 0.5f, 0.765625f},
        {Ease::InOutBounce, 0.5f, 0.5f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(EaseValue(c.ease, c.t), c.expected, 1e-5) << EnumName(c.ease) << " at " << c.t;
}

// The highest value on the way, sampled finely.
float Peak(Ease e) {
    float peak = -1e9f;
    // Both ends are sampled. Each time is computed from i, not by adding up a step, so rounding
    // errors do not pile up.
    for (int i = 0; i <= 10000; ++i) peak = std::max(peak, EaseValue(e, static_cast<float>(i) / 10000));
    return peak;
}
float Trough(Ease e) {
    float low = 1e9f;
    for (int i = 0; i <= 10000; ++i) low = std::min(low, EaseValue(e, static_cast<float>(i) / 10000));
    return low;
}

TEST(Ease, BackOvershootsByTheUsualAmount) {
    // The overshoot 1.70158 is the one that takes the back curves 10 % beyond their ends.
    EXPECT_NEAR(Peak(Ease::OutBack), 1.1f, 1e-4);
    EXPECT_NEAR(Trough(Ease::InBack), -0.1f, 1e-4);
    EXPECT_GT(Peak(Ease::InOutBack), 1.05f);
    EXPECT_LT(Trough(Ease::InOutBack), -0.05f);
    // OutBack at t = 0.5: 1 + 2.70158 * (-0.125) + 1.70158 * 0.25.
    EXPECT_NEAR(EaseValue(Ease::OutBack, 0.5f), 1 - 2.70158f / 8 + 1.70158f / 4, 1e-5);
}

TEST(Ease, ElasticOvershootsAndOthersStayWithinTheirEnds) {
    EXPECT_GT(Peak(Ease::OutElastic), 1.3f);
    EXPECT_LT(Trough(Ease::InElastic), -0.3f);
    for (Ease e :
         {Ease::Linear, Ease::OutQuad, Ease::InOutCubic, Ease::OutBounce, Ease::InOutExpo, Ease::InCirc}) {
        // The small margin allows for float rounding at the ends, not for a real overshoot.
        EXPECT_LE(Peak(e), 1 + 1e-5f) << EnumName(e);
        EXPECT_GE(Trough(e), -1e-5f) << EnumName(e);
    }
}

}  // namespace
}  // namespace engine
