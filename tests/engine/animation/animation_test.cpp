/*
 * Plays animation states from a small controller and checks what reaches the scene. The fixture
 * writes the controller to a temporary folder, restarts the harness and spawns an overlay with one
 * child. Tests then play a state, step time and read the sprite's alpha or a transform. Tracks
 * with an empty path act on the overlay itself, the panel tracks on its child.
 */
#include "engine/animation/animation.h"

#include <gtest/gtest.h>

#include "engine/content/resources.h"
#include "engine/core/routine.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/render/sprite.h"
#include "engine/testing/testing.h"

namespace engine {
namespace {

// A transition overlay's controller: close fades in and drops a child, open fades out.
const char* kController = R"({"type": "AnimatorController",
  "states": [{"name": "Close", "clip": "scene_transition_close"}, {"name": "Open", "clip": "scene_transition_open"},
             {"name": "Spin", "clip": "spin"}, {"name": "Broken", "clip": "nothing"}],
  "clips": [
    {"name": "scene_transition_close", "length": 0.5, "tracks": [
        {"path": "", "property": "opacity", "curve": [[0, 0, 2, 2], [0.5, 1, 2, 2]]},
        {"path": "panel", "property": "position.y", "curve": [[0, 10, -20, -20], [0.5, 0, -20, -20]]},
        {"path": "panel", "property": "scale.x", "curve": [[0, 1], [0.5, 2]]}]},
    {"name": "scene_transition_open", "tracks": [
        {"path": "", "property": "opacity", "curve": [[0, 1, -4, -4], [0.25, 0, -4, -4]]}]},
    {"name": "spin", "length": 1, "loop": true, "tracks": [
        {"path": "", "property": "rotation.z", "curve": [[0, 0, 90, 90], [1, 90, 90, 90]]}]}]})";

class AnimationTest : public ::testing::Test {
  protected:
    static testing::HarnessOptions Options(const testing::TempDir& d) {
        testing::HarnessOptions o;
        o.openStore = false;
        o.contentDirs = {d.Path()};
        return o;
    }
    AnimationTest() {
        dir.Write("resources/Transition.json", kController);
        h.Restart();  // with the content in place
        overlay = h.Spawn(R"({"name": "overlay", "components": [
            {"type": "SpriteRenderer"},
            {"type": "Animator", "controller": "resources/Transition.json"}],
            "children": [{"name": "panel", "transform": {"position": [0, 10, 0]}}]})");
    }
    Animator& Anim() { return *overlay->GetComponent<Animator>(); }
    float Opacity() { return overlay->GetComponent<SpriteRenderer>()->color.a; }
    Transform& Panel() { return *overlay->GetTransform().Find("panel"); }

    testing::TempDir dir;
    // Members are built in declaration order, so dir must stay above h, whose options take its
    // path. On teardown the harness goes first, while the folder still exists.
    testing::Harness h{Options(dir)};
    SceneObject* overlay = nullptr;
};

TEST_F(AnimationTest, ListsItsClipsWithTheirLengths) {
    ASSERT_NE(overlay, nullptr);
    const auto& clips = Anim().Clips();
    // Four states but three clips: the clip "nothing" that Broken names is not in the controller.
    ASSERT_EQ(clips.size(), 3u);
    EXPECT_EQ(clips[0].name, "scene_transition_close");
    EXPECT_FLOAT_EQ(clips[0].Length(), 0.5f);
    EXPECT_FLOAT_EQ(clips[1].Length(), 0.25f);  // no length given: the last key
    EXPECT_TRUE(clips[2].loop);
}

TEST_F(AnimationTest, PlaysAStateAlongItsKeysAndHoldsTheEnd) {
    ASSERT_NE(overlay, nullptr);
    Anim().Play("Close");
    EXPECT_EQ(Anim().CurrentState(), "Close");
    EXPECT_FLOAT_EQ(Opacity(), 0);  // the first frame is shown at once
    h.StepSeconds(0.25);
    // Halfway through 0.5 s: opacity rises by 2 a second, so 0.5; the panel falls from 10 by 20 a
    // second, so 5. The scale keys carry no slopes and get a wider tolerance around 1.5.
    EXPECT_NEAR(Opacity(), 0.5f, 1e-3);
    EXPECT_NEAR(Panel().LocalPosition().y, 5, 1e-3);
    EXPECT_NEAR(Panel().LocalScale().x, 1.5f, 0.05f);
    EXPECT_TRUE(Anim().IsPlaying());
    h.StepSeconds(0.25);
    EXPECT_FLOAT_EQ(Opacity(), 1);
    EXPECT_FLOAT_EQ(Panel().LocalPosition().y, 0);
    EXPECT_FALSE(Anim().IsPlaying());
    h.StepSeconds(1);
    EXPECT_FLOAT_EQ(Opacity(), 1);

    Anim().Play("Open");
    h.StepSeconds(0.25);
    EXPECT_FLOAT_EQ(Opacity(), 0);
}

struct Waiter : Component {
    int64_t resumedAt = -1;
    // Static and given Refs rather than `this`, because the component may be gone when the wait
    // ends; `self` is tested before it is written to.
    static Routine CloseAndWait(Ref<Waiter> self, Ref<Animator> animator) {
        animator->Play("Close");
        co_await WaitSeconds(animator->Clips()[0].Length());
        if (self) self->resumedAt = Time::FrameCount();
    }
};

TEST_F(AnimationTest, ARoutineWaitingTheClipsLengthEndsWithIt) {
    ASSERT_NE(overlay, nullptr);
    auto& waiter = overlay->AddComponent<Waiter>();
    waiter.StartRoutine(Waiter::CloseAndWait(&waiter, &Anim()));
    while (waiter.resumedAt < 0) {
        // Checked before each step, so the clip may not stop on an earlier frame than the one in
        // which the routine resumes.
        EXPECT_TRUE(Anim().IsPlaying());
        h.Step();
    }
    EXPECT_FALSE(Anim().IsPlaying());
    EXPECT_FLOAT_EQ(Opacity(), 1);
}

TEST_F(AnimationTest, LoopingClipsRepeat) {
    ASSERT_NE(overlay, nullptr);
    Anim().Play("Spin");
    h.StepSeconds(2.5);
    EXPECT_TRUE(Anim().IsPlaying());
    // Two full loops of 1 s and half of a third: 90 degrees a second for 0.5 s is 45.
    EXPECT_NEAR(overlay->GetTransform().LocalEulerAngles().z, 45, 0.5f);
}

TEST_F(AnimationTest, UnknownStatesAndClipsAreLoggedAndChangeNothing) {
    ASSERT_NE(overlay, nullptr);
    Anim().Play("Close");
    h.StepSeconds(0.25);
    h.Log().Clear();
    Anim().Play("Nope");
    // Broken is a known state whose clip is missing, Nope is no state at all; both leave Close
    // running to its end.
    Anim().Play("Broken");
    EXPECT_EQ(h.Log().Count(LogLevel::Error), 2);
    EXPECT_EQ(Anim().CurrentState(), "Close");
    h.StepSeconds(0.25);
    EXPECT_FLOAT_EQ(Opacity(), 1);
}

TEST_F(AnimationTest, OtherLayersAddProperties) {
    ASSERT_NE(overlay, nullptr);
    static float seen = -1;
    // The setter is static and lives until the process ends, so it captures nothing and writes to
    // a static as well.
    static AnimatedProperty extra("opacity", [](SceneObject&, float v) {
        seen = v;
        return true;
    });
    Anim().Play("Close");
    h.StepSeconds(0.5);
    EXPECT_FLOAT_EQ(seen, 1);
    EXPECT_FLOAT_EQ(Opacity(), 1);  // the sprite renderer's setter still applies
}

TEST_F(AnimationTest, AnInactiveAnimatorWaitsAndAMissingTrackTargetIsReported) {
    ASSERT_NE(overlay, nullptr);
    Anim().Play("Close");
    overlay->SetActive(false);
    // Twice the clip's length passes while inactive; if that time counted, opacity would be 1
    // instead of 0.
    h.StepSeconds(1);
    overlay->SetActive(true);
    EXPECT_FLOAT_EQ(Opacity(), 0);
    h.StepSeconds(0.5);
    EXPECT_FLOAT_EQ(Opacity(), 1);

    // Without the panel, Play names the missing path in the log, while the opacity track still
    // runs.
    DestroyImmediate(&Panel().Owner());
    h.Log().Clear();
    Anim().Play("Close");
    EXPECT_TRUE(h.Log().ContainsSubstring("panel"));
    h.StepSeconds(0.5);
    EXPECT_FLOAT_EQ(Opacity(), 1);
}

}  // namespace
}  // namespace engine
