// The transform and sprite helpers the gameplay uses: single-axis setters, the alpha setter and
// the fade built on it.
#include <gtest/gtest.h>

#include <limits>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/render/sprite.h"
#include "engine/tween/tween.h"
#include "game/common/extensions/renderer_extensions.h"
#include "game/common/extensions/transform_extensions.h"
#include "gameplay_fixture.h"

using namespace engine;
namespace RendererExtensions = game::RendererExtensions;

namespace {

using GameplayExtensionsTest = gameplay_test::GameplayTest;

// The parent stands at (10, 10, 10), so local and world coordinates differ and a setter that wrote
// world positions would show.
TEST_F(GameplayExtensionsTest, SingleAxisSettersKeepTheOtherAxes) {
    SceneObject* parent = SceneObject::Create("parent");
    parent->GetTransform().SetPosition({10, 10, 10});
    SceneObject* o = SceneObject::Create("o", &parent->GetTransform());
    o->GetTransform().SetLocalPosition({1, 2, 3});
    game::TransformExtensions::ChangeLocalPositionX(o->GetTransform(), -4);
    EXPECT_EQ(o->GetTransform().LocalPosition(), (Vec3{-4, 2, 3}));
    game::TransformExtensions::ChangeLocalPositionY(o->GetTransform(), 8);
    EXPECT_EQ(o->GetTransform().LocalPosition(), (Vec3{-4, 8, 3}));
    // The parent's (10, 10, 10) plus the local (-4, 8, 3): both changes reach the world position
    // through the parent.
    EXPECT_TRUE(NearlyEqual(o->GetTransform().Position(), {6, 18, 13}));
}

// One sprite runs through the whole table, so a refused value leaves the alpha of the case before
// it. The accepted 1 has to come right before the refused values; -0.1 then still gives 1, where
// clamping would give 0.
TEST_F(GameplayExtensionsTest, ChangeAlphaSetsOnlyTheAlphaAndIgnoresValuesOutsideZeroToOneAndNaN) {
    auto& sr = SceneObject::Create("sprite")->AddComponent<SpriteRenderer>();
    sr.color = {0.2f, 0.4f, 0.6f, 1};
    struct Case {
        float alpha;
        float expected;
    } cases[] = {{0.5f, 0.5f},
                 {0, 0},
                 {1, 1},
                 {1.2f, 1},
                 {-0.1f, 1},
                 {std::numeric_limits<float>::quiet_NaN(), 1},
                 {std::numeric_limits<float>::infinity(), 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.alpha);
        RendererExtensions::ChangeAlpha(sr, c.alpha);
        EXPECT_EQ(sr.color, (Color{0.2f, 0.4f, 0.6f, c.expected}));
    }
}

TEST_F(GameplayExtensionsTest, AnOvershootingFadeHoldsTheLastAlphaInRange) {
    auto& sr = SceneObject::Create("sprite")->AddComponent<SpriteRenderer>();
    RendererExtensions::DoFade(sr, 1, 0, 0.5f).SetEase(Ease::InBack);  // goes above 1 at first
    // Early in the ease the fade asks for alphas above 1, which ChangeAlpha ignores, so the alpha
    // stays at the 1 it had.
    h.Step(3);
    EXPECT_FLOAT_EQ(sr.color.a, 1);
    h.StepSeconds(0.5);
    EXPECT_FLOAT_EQ(sr.color.a, 0);
    // The fade starts from `from`, not from the colour's alpha, and stops with its renderer.
    sr.color.a = 0.3f;
    Tween fade = RendererExtensions::DoFade(sr, 0.8f, 0.6f, 1).SetEase(Ease::Linear);
    h.Step();
    // One frame is 1/60 of the one-second linear fade, so 1/60 of the way from 0.8 to 0.6 is done:
    // about 0.7967.
    EXPECT_NEAR(sr.color.a, 0.8f - 0.2f / 60, 1e-4);
    DestroyImmediate(&sr.Owner());
    h.Step();
    EXPECT_FALSE(fade.IsActive());
}

}  // namespace
