#include "engine/tween/curve.h"

#include <gtest/gtest.h>

#include <limits>

#include "engine/core/reflect.h"

namespace engine {
namespace {

TEST(AnimationCurve, HermiteBetweenKeysAndClampedOutside) {
    // Slopes 0 at both ends: the smoothstep 3s^2 - 2s^3 scaled to the keys.
    AnimationCurve smooth({{1, 10, 0, 0}, {3, 20, 0, 0}});
    struct Case {
        float time, value;
    };
    for (Case c : {Case{-5, 10}, Case{1, 10}, Case{1.5f, 10 + 10 * 0.15625f}, Case{2, 15},
                   Case{2.5f, 10 + 10 * 0.84375f}, Case{3, 20}, Case{100, 20}})
        EXPECT_NEAR(smooth.Evaluate(c.time), c.value, 1e-4) << "at " << c.time;

    // Tangents are slopes per unit of time: a straight line through both keys stays straight.
    AnimationCurve line = AnimationCurve::Linear(0, 0, 2, 4);
    for (float t : {0.1f, 0.5f, 1.0f, 1.7f}) EXPECT_NEAR(line.Evaluate(t), 2 * t, 1e-5);

    // A rising out-tangent overshoots before settling on the next key.
    AnimationCurve kick({{0, 0, 0, 5}, {1, 1, 0, 0}});
    EXPECT_GT(kick.Evaluate(0.5f), 0.5f + 0.25f);
}

TEST(AnimationCurve, SeveralSegmentsUnsortedKeysAndSteps) {
    AnimationCurve peak({{1, 0, 0, 0}, {0, 0, 0, 0}, {0.5f, 1, 0, 0}});  // sorted on construction
    EXPECT_FLOAT_EQ(peak.Keys().front().time, 0);
    EXPECT_NEAR(peak.Evaluate(0.25f), 0.5f, 1e-5);
    EXPECT_FLOAT_EQ(peak.Evaluate(0.5f), 1);
    EXPECT_NEAR(peak.Evaluate(0.75f), 0.5f, 1e-5);
    EXPECT_FLOAT_EQ(peak.Duration(), 1);

    const float inf = std::numeric_limits<float>::infinity();
    AnimationCurve step({{0, 1, 0, inf}, {1, 5, 0, 0}});
    EXPECT_FLOAT_EQ(step.Evaluate(0.99f), 1);
    EXPECT_FLOAT_EQ(step.Evaluate(1), 5);

    EXPECT_FLOAT_EQ(AnimationCurve().Evaluate(3), 0);
    EXPECT_FLOAT_EQ(AnimationCurve({{2, 7, 0, 0}}).Evaluate(-1), 7);
    EXPECT_FLOAT_EQ(AnimationCurve::Constant(0, 1, 3).Evaluate(0.5f), 3);
}

TEST(AnimationCurve, ReadFromContentInEveryForm) {
    const FieldCodec& codec = CodecFor<AnimationCurve>();
    const char* forms[] = {
        R"({"keys": [[0, 0, 0, 0], [1, 2, 0, 0]]})",
        R"([[0, 0], [1, 2]])",
        R"([{"time": 0, "value": 0}, {"time": 1, "value": 2, "inTangent": 0, "outTangent": 0}])",
    };
    for (const char* text : forms) {
        AnimationCurve c;
        ReadContext ctx("test");
        codec.Read(&c, nlohmann::json::parse(text), ctx);
        EXPECT_FALSE(ctx.HasErrors()) << text;
        EXPECT_NEAR(c.Evaluate(0.5f), 1, 1e-5) << text;
        // Written out and read back, the curve is the same.
        AnimationCurve back;
        ReadContext again("test");
        codec.Read(&back, nlohmann::json::parse(codec.Write(&c).dump()), again);
        EXPECT_EQ(back, c);
    }
    for (const char* text : {R"({"points": []})", R"([[0]])", R"([[0, "x"]])", R"("curve")"}) {
        AnimationCurve c({{0, 9, 0, 0}});
        ReadContext ctx("test");
        codec.Read(&c, nlohmann::json::parse(text), ctx);
        EXPECT_TRUE(ctx.HasErrors()) << text;
        EXPECT_FLOAT_EQ(c.Evaluate(0), 9) << text;  // a bad curve leaves the field as it was
    }
}

}  // namespace
}  // namespace engine
