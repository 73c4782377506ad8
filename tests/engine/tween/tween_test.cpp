/*
 * Drives tweens through a test engine one frame at a time and reads the results from the objects
 * they move. A test typically makes an object, starts a tween on it, steps the harness and
 * compares the value reached. The steps are 1/60 s, so half a second is 30 of them. The handle a
 * tween call returns is used to control the tween and to ask for its state, also after it has
 * ended. Actions capture the test's local variables by reference, so those must outlive the steps
 * that run them.
 */
#include "engine/tween/tween.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "engine/core/routine.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/render/sprite.h"
#include "engine/testing/testing.h"
#include "engine/tween/tween_system.h"

namespace engine {
namespace {

// GoogleTest builds a new fixture for each test, so every test begins with an engine of its own
// and no tweens. The store is left closed because nothing here saves.
class TweenTest : public ::testing::Test {
  protected:
    TweenTest() : h(Options()) {}
    // Static, because it is called to build the harness before the fixture has any members to use.
    static testing::HarnessOptions Options() {
        testing::HarnessOptions o;
        o.openStore = false;
        return o;
    }
    // The object belongs to the scene, so the reference is good only until the object is destroyed
    // or the engine restarted.
    Transform& Make(const char* name = "thing", Vec3 at = {}) {
        SceneObject* o = SceneObject::Create(name);
        o->GetTransform().SetPosition(at);
        return o->GetTransform();
    }
    float X(const Transform& t) const { return t.Position().x; }
    TweenSystem& System() { return *h.GetEngine().FindSystem<TweenSystem>(); }

    testing::Harness h;
};

// A routine that notes the frame in which its wait ended.
struct WaitProbe : Component {
    // -1 means that the wait has not ended yet.
    int64_t endedAt = -1;
    // A coroutine goes on after its caller has returned, so it is static and takes a Ref by value.
    // The component may be gone when the wait ends, hence the test before it is written to.
    static Routine Wait(Ref<WaitProbe> self, float seconds) {
        co_await WaitSeconds(seconds);
        if (self) self->endedAt = Time::FrameCount();
    }
};

TEST_F(TweenTest, EndsInTheFrameThatAWaitOfTheSameLengthEnds) {
    Transform& t = Make();
    auto& probe = t.Owner().AddComponent<WaitProbe>();
    // Three frames pass first, so the start is at frame 3 and the end of 0.5 s is expected 30
    // frames later, at 33.
    h.Step(3);
    int64_t completedAt = -1;
    Tween tween = TweenPosition(t, {3, 0, 0}, 0.5f).SetEase(Ease::Linear).OnComplete([&] {
        completedAt = Time::FrameCount();
    });
    probe.StartRoutine(WaitProbe::Wait(&probe, 0.5f));
    h.Step(15);
    EXPECT_NEAR(X(t), 1.5f, 1e-4);
    // 29 of 30 frames have now run: the tween must not end one frame early through rounding.
    h.Step(14);
    EXPECT_LT(X(t), 3);
    EXPECT_TRUE(tween.IsActive());
    h.Step(1);
    EXPECT_FLOAT_EQ(X(t), 3);
    // Ending in the same frame keeps a routine that waits for a tween's length in step with the
    // tween.
    EXPECT_EQ(completedAt, probe.endedAt);
    EXPECT_EQ(completedAt, 33);
    EXPECT_FALSE(tween.IsActive());
    EXPECT_FALSE(tween);
    EXPECT_EQ(System().ActiveCount(), 0u);
}

TEST_F(TweenTest, NewTweensTakeTheDefaultEase) {
    Transform& a = Make("a");
    TweenPosition(a, {1, 0, 0}, 1);
    h.StepSeconds(0.5);
    EXPECT_NEAR(X(a), 0.75f, 1e-4);  // OutQuad at one half

    // Changes the ease for tweens started from now on, so b is linear and stands at 0.5 where a
    // stood at 0.75.
    SetDefaultEase(Ease::Linear);
    EXPECT_EQ(DefaultEase(), Ease::Linear);
    Transform& b = Make("b");
    TweenPosition(b, {1, 0, 0}, 1);
    h.StepSeconds(0.5);
    EXPECT_NEAR(X(b), 0.5f, 1e-4);
}

TEST_F(TweenTest, TakesItsStartValueWhenTheDelayIsOver) {
    Transform& t = Make();
    Tween tween = TweenPosition(t, {10, 0, 0}, 1).SetEase(Ease::Linear).SetDelay(0.5f);
    h.StepSeconds(0.25);
    EXPECT_FLOAT_EQ(X(t), 0);
    t.SetPosition({4, 0, 0});  // moved during the delay: the tween starts from here
    h.StepSeconds(0.25);
    EXPECT_NEAR(X(t), 4, 1e-4);
    h.StepSeconds(0.5);
    // Halfway from 4 to 10 is 7. A start value taken when the tween was made would give 5.
    EXPECT_NEAR(X(t), 7, 1e-4);
    EXPECT_FLOAT_EQ(tween.Delay(), 0.5f);
    h.StepSeconds(0.5);
    EXPECT_FLOAT_EQ(X(t), 10);
}

TEST_F(TweenTest, LoopsRestartOrGoBackAndForth) {
    struct Case {
        LoopType type;
        float atOneAndAHalf, atEnd;
    };
    // At 1.5 s both kinds stand at 5, since halfway is the same in either direction. Only the Yoyo
    // check at 1.75 s and the end values, 10 and 0, tell them apart.
    for (Case c : {Case{LoopType::Restart, 5, 10}, Case{LoopType::Yoyo, 5, 0}}) {
        Transform& t = Make();
        int completions = 0;
        TweenPosition(t, {10, 0, 0}, 1).SetEase(Ease::Linear).SetLoops(2, c.type).OnComplete([&] {
            ++completions;
        });
        h.StepSeconds(0.25);
        EXPECT_NEAR(X(t), 2.5f, 1e-3);
        h.StepSeconds(1.25);
        EXPECT_NEAR(X(t), c.atOneAndAHalf, 1e-3);
        if (c.type == LoopType::Yoyo) {
            h.StepSeconds(0.25);
            EXPECT_NEAR(X(t), 2.5f, 1e-3);  // on the way back
            h.StepSeconds(0.25);
        } else {
            h.StepSeconds(0.5);
        }
        EXPECT_FLOAT_EQ(X(t), c.atEnd);
        // Two loops give one completion: the action runs after the last loop, not after each.
        EXPECT_EQ(completions, 1);
        h.Step(5);
        EXPECT_EQ(completions, 1);
    }
}

TEST_F(TweenTest, EndlessLoopsNeverComplete) {
    Transform& t = Make();
    bool completed = false;
    Tween tween = TweenLocalScale(t, 2.0f, 0.5f).SetLoops(-1).OnComplete([&] { completed = true; });
    // 10.25 s is twenty and a half loops of 0.5 s. Stopping in mid-loop puts the scale strictly
    // between 1 and 2, while at a loop's end it could equal either.
    h.StepSeconds(10.25);
    EXPECT_TRUE(tween.IsPlaying());
    EXPECT_FALSE(completed);
    EXPECT_GT(t.LocalScale().x, 1);
    EXPECT_LT(t.LocalScale().x, 2);
}

TEST_F(TweenTest, KeptAliveTweenRestartsFromItsBeginningDelayIncluded) {
    Transform& t = Make();
    int completions = 0;
    // Without SetAutoKill(false) the tween would be gone once it ended, and there would be nothing
    // to restart.
    Tween tween = TweenLocalScale(t, 0.5f, 0.5f)
                      .SetEase(Ease::Linear)
                      .SetDelay(0.25f)
                      .SetAutoKill(false)
                      .OnComplete([&] { ++completions; });
    h.StepSeconds(0.75);
    EXPECT_FLOAT_EQ(t.LocalScale().x, 0.5f);
    EXPECT_EQ(completions, 1);
    // A tween kept alive is active and complete but not playing, three states that a handle
    // reports separately.
    EXPECT_TRUE(tween.IsActive());
    EXPECT_TRUE(tween.IsComplete());
    EXPECT_FALSE(tween.IsPlaying());
    h.Step(10);
    EXPECT_EQ(completions, 1);

    tween.Restart();
    // No step has run since Restart, so the start value is written by the call itself.
    EXPECT_FLOAT_EQ(t.LocalScale().x, 1);  // back at the start value taken at the first start
    EXPECT_TRUE(tween.IsPlaying());
    h.StepSeconds(0.25);
    EXPECT_FLOAT_EQ(t.LocalScale().x, 1);  // the delay again
    h.StepSeconds(0.25);
    // Half of the 0.5 s duration after the delay: 1 - 0.5 * 0.5 = 0.75.
    EXPECT_NEAR(t.LocalScale().x, 0.75f, 1e-4);
    h.StepSeconds(0.25);
    EXPECT_FLOAT_EQ(t.LocalScale().x, 0.5f);
    EXPECT_EQ(completions, 2);
}

TEST_F(TweenTest, RestartingMidwayGoesBackToTheStartValue) {
    Transform& t = Make();
    Tween tween = TweenPosition(t, {8, 0, 0}, 1).SetEase(Ease::Linear);
    h.StepSeconds(0.5);
    tween.Restart();
    EXPECT_FLOAT_EQ(X(t), 0);
    h.StepSeconds(0.25);
    // A quarter of the way from 0 to 8. Had the restart begun from the 4 reached before it, this
    // would be 5.
    EXPECT_NEAR(X(t), 2, 1e-4);
}

TEST_F(TweenTest, StopWithoutCompletingLeavesTheValueAndRunsNoAction) {
    Transform& t = Make();
    bool completed = false;
    Tween tween = TweenPosition(t, {8, 0, 0}, 1).SetEase(Ease::Linear).OnComplete([&] { completed = true; });
    h.StepSeconds(0.5);
    tween.Stop();
    EXPECT_FALSE(tween.IsActive());
    h.StepSeconds(1);
    EXPECT_NEAR(X(t), 4, 1e-4);
    EXPECT_FALSE(completed);
}

TEST_F(TweenTest, StopWithCompletingJumpsToTheEnd) {
    Transform& t = Make();
    int completions = 0;
    Tween tween = TweenPosition(t, {8, 0, 0}, 1).SetDelay(2).OnComplete([&] { ++completions; });
    h.StepSeconds(0.5);  // still in its delay
    // The tween has not yet taken its start value, but completing must still write the end value
    // and run the action.
    tween.Stop(true);
    EXPECT_FLOAT_EQ(X(t), 8);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(tween.IsActive());
    // The handle is inactive by now, so a second stop must not run the action again.
    tween.Stop(true);
    h.StepSeconds(3);
    EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, StopsTheTweensOfOneTargetOrAll) {
    Transform& a = Make("a");
    Transform& b = Make("b");
    int completions = 0;
    // Each tween gets its own copy of this action, but all copies add to the same counter.
    auto count = [&] { ++completions; };
    TweenPosition(a, {1, 0, 0}, 1).OnComplete(count);
    TweenLocalScale(a, 2.0f, 1).OnComplete(count);
    Tween other = TweenPosition(b, {1, 0, 0}, 1).OnComplete(count);
    h.Step(5);
    // The result is the number of tweens stopped, here the position and the scale of a. The tween
    // on b goes on.
    EXPECT_EQ(StopTweensOf(a), 2);
    EXPECT_TRUE(other.IsActive());
    EXPECT_EQ(System().ActiveCount(), 1u);
    Vec3 aWhere = a.Position();
    h.Step(5);
    EXPECT_EQ(a.Position(), aWhere);

    TweenPosition(a, {5, 0, 0}, 1).OnComplete(count);
    // One new tween on a and the one still running on b.
    EXPECT_EQ(StopAllTweens(), 2);
    EXPECT_EQ(System().ActiveCount(), 0u);
    h.StepSeconds(2);
    EXPECT_EQ(completions, 0);
    EXPECT_FALSE(other.IsActive());
}

TEST_F(TweenTest, StoppingATargetWithCompletingRunsEachAction) {
    Transform& a = Make("a");
    int completions = 0;
    TweenPosition(a, {1, 0, 0}, 1).OnComplete([&] { ++completions; });
    TweenLocalScale(a, {3, 3, 3}, 1).OnComplete([&] { ++completions; });
    // No frame has run yet, so the end values and both actions come from the stop alone.
    EXPECT_EQ(StopTweensOf(a, true), 2);
    EXPECT_EQ(completions, 2);
    EXPECT_EQ(a.Position(), Vec3(1, 0, 0));
    EXPECT_EQ(a.LocalScale(), Vec3(3, 3, 3));
}

TEST_F(TweenTest, ATweenWhoseTargetIsDestroyedStopsSilently) {
    Transform& t = Make();
    SpriteRenderer& sr = Make("sprite").Owner().AddComponent<SpriteRenderer>();
    bool completed = false;
    int sets = 0;
    Tween moving = TweenPosition(t, {1, 0, 0}, 1).OnComplete([&] { completed = true; });
    // The first argument ties the tween to the sprite renderer. The getter and setter do not touch
    // it, so the count of sets shows directly whether the tween still runs.
    Tween fading = TweenFloat(
                       &sr, [] { return 0.0f; }, [&](float) { ++sets; }, 1, 1)
                       .OnComplete([&] { completed = true; });
    h.Step(2);
    EXPECT_EQ(sets, 2);
    DestroyImmediate(&t.Owner());
    DestroyImmediate(&sr.Owner());
    // Cleared after the destruction, so the counts below cover only what the tweens themselves
    // log.
    h.Log().Clear();
    h.StepSeconds(2);
    EXPECT_EQ(sets, 2);
    EXPECT_FALSE(completed);
    EXPECT_FALSE(moving.IsActive());
    EXPECT_FALSE(fading.IsActive());
    EXPECT_EQ(h.Log().Count(LogLevel::Error), 0);
    EXPECT_EQ(h.Log().Count(LogLevel::Warning), 0);
}

// The z angle, unwrapped frame by frame: how far the object has turned in all.
TEST_F(TweenTest, EulerRotationBeyond360MakesExtraTurns) {
    Transform& t = Make();
    TweenRotation(t, Vec3{0, 0, 720}, 1, RotateMode::Euler).SetEase(Ease::Linear);
    // A turn of 720 degrees ends at the angle it began with, so the end angle alone cannot prove
    // it. The small turns of each frame are added up instead.
    float turned = 0, last = 0;
    for (int i = 0; i < 60; ++i) {
        h.Step();
        float now = t.EulerAngles().z;
        // DeltaAngle gives the shortest signed difference. Each frame turns 720 / 60 = 12 degrees,
        // far below 180, so the direction is never in doubt.
        turned += DeltaAngle(last, now);
        last = now;
        // The fifteenth frame is a quarter of the second: 720 / 4 = 180.
        if (i == 14) {
            EXPECT_NEAR(turned, 180, 0.05);
        }
    }
    EXPECT_NEAR(turned, 720, 0.05);
}

TEST_F(TweenTest, ShortestRotationTakesTheShortWay) {
    Transform& t = Make();
    TweenRotation(t, Vec3{0, 0, 270}, 1).SetEase(Ease::Linear);
    h.StepSeconds(0.5);
    EXPECT_NEAR(t.EulerAngles().z, 315, 0.05);  // -45: a quarter turn back, not three forward
    h.StepSeconds(0.5);
    EXPECT_NEAR(t.EulerAngles().z, 270, 0.05);
    Transform& u = Make("u");
    // The same tween with a quaternion as its end value.
    TweenRotation(u, Quat::Euler(0, 0, 90), 1).SetEase(Ease::Linear);
    h.StepSeconds(0.5);
    EXPECT_NEAR(u.EulerAngles().z, 45, 0.05);
}

TEST_F(TweenTest, SnappingWritesWholeUnitsOnlyWhenAsked) {
    Transform& snapped = Make("snapped");
    Transform& smooth = Make("smooth");
    TweenLocalPosition(snapped, {10, -10, 0}, 1).SetEase(Ease::Linear).SetSnapping();
    TweenLocalPosition(smooth, {10, -10, 0}, 1).SetEase(Ease::Linear);
    bool sawFraction = false;
    for (int i = 0; i < 60; ++i) {
        h.Step();
        Vec3 p = snapped.LocalPosition();
        EXPECT_EQ(p.x, std::round(p.x));
        EXPECT_EQ(p.y, std::round(p.y));
        // The twin without snapping, run through the same frames, proves that there were fractions
        // to round: after the first frame it is at 10 / 60.
        sawFraction |= smooth.LocalPosition().x != std::round(smooth.LocalPosition().x);
    }
    EXPECT_TRUE(sawFraction);
    EXPECT_EQ(snapped.LocalPosition(), Vec3(10, -10, 0));
}

TEST_F(TweenTest, UnscaledTweensIgnoreTheTimeScale) {
    Transform& scaled = Make("scaled");
    Transform& unscaled = Make("unscaled");
    TweenPosition(scaled, {1, 0, 0}, 0.5f);
    TweenPosition(unscaled, {1, 0, 0}, 0.5f).SetUnscaledTime();
    // At scale 0 the scaled tween stands still, while 30 frames of real time are the whole 0.5 s
    // of the other.
    Time::SetScale(0);
    h.Step(30);
    EXPECT_FLOAT_EQ(X(scaled), 0);
    EXPECT_FLOAT_EQ(X(unscaled), 1);
    Time::SetScale(2);
    // At scale 2, 15 frames count as 0.5 s, so the tween that stood still now runs its full
    // length.
    h.Step(15);
    EXPECT_FLOAT_EQ(X(scaled), 1);
}

TEST_F(TweenTest, ACurveMapsNormalisedTimeToProgress) {
    // Rises to the end value and falls back: a press and release.
    AnimationCurve press({{0, 0, 0, 0}, {0.5f, 1, 0, 0}, {1, 0, 0, 0}});
    Transform& t = Make();
    // Kept alive so that IsComplete can still be asked after the end.
    Tween tween = TweenLocalScale(t, 0.9f, 0.25f).SetEase(press).SetAutoKill(false);
    h.Step(8);  // 8 of 15 frames: just past the middle
    EXPECT_NEAR(t.LocalScale().x, 0.9f, 0.01f);
    h.Step(7);
    // The curve ends at 0, so the finished tween rests at its start scale and is not forced to
    // 0.9.
    EXPECT_FLOAT_EQ(t.LocalScale().x, 1);
    EXPECT_TRUE(tween.IsComplete());

    // A curve over another time span is stretched over the duration.
    AnimationCurve slow = AnimationCurve::Linear(0, 0, 4, 1);
    Transform& u = Make("u");
    TweenPosition(u, {2, 0, 0}, 1).SetEase(slow);
    // Halfway through the duration the curve is read at time 2 of 4, where it is 0.5, and 0.5 * 2
    // = 1.
    h.StepSeconds(0.5);
    EXPECT_NEAR(X(u), 1, 1e-3);
}

TEST_F(TweenTest, UpdateActionRunsAfterEveryStepAndFaultsAreLogged) {
    Transform& t = Make();
    std::vector<float> seen;
    // 0.05 s is three frames, so x goes through 1/3 and 2/3 to 1.
    Tween tween = TweenPosition(t, {1, 0, 0}, 0.05f).SetEase(Ease::Linear);
    // The update action reads the position, so it must run after the value is written. The
    // completion throws on purpose: the exception has to end in the log and the tween still has to
    // end.
    tween.OnUpdate([&] { seen.push_back(X(t)); }).OnComplete([] { throw std::runtime_error("boom"); });
    h.Step(3);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_NEAR(seen[0], 1.0f / 3, 1e-3);
    EXPECT_FLOAT_EQ(seen[2], 1);
    EXPECT_TRUE(h.Log().ContainsSubstring("boom"));
    EXPECT_FALSE(tween.IsActive());
}

TEST_F(TweenTest, ActionsMayStopRestartOrStartTweens) {
    Transform& t = Make();
    int rounds = 0;
    Tween tween = TweenPosition(t, {1, 0, 0}, 0.1f);
    // The handle is captured by reference, so the action restarts the very tween it belongs to. It
    // does so after the first and second completions and lets the third stand.
    tween.OnComplete([&rounds, &tween] {
        if (++rounds < 3) tween.Restart();
    });
    Transform& u = Make("u");
    Tween self = TweenPosition(u, {5, 0, 0}, 1);
    // Stops the tween from inside its own step, so u moves for a single frame and stays well below
    // 1.
    self.OnUpdate([&self] { self.Stop(); });
    bool chained = false;
    // The second tween is started while the system is still running the first one's completion,
    // and must be picked up in later frames.
    TweenLocalScale(u, 2.0f, 0.1f).OnComplete([&] {
        TweenLocalScale(u, 3.0f, 0.1f).OnComplete([&] { chained = true; });
    });
    h.StepSeconds(1);
    EXPECT_EQ(rounds, 3);
    EXPECT_FALSE(tween.IsActive());
    EXPECT_FALSE(self.IsActive());
    EXPECT_LT(X(u), 1);
    EXPECT_TRUE(chained);
    EXPECT_FLOAT_EQ(u.LocalScale().x, 3);
}

TEST_F(TweenTest, SpriteAlphaAndFloatValues) {
    SpriteRenderer& sr = Make().Owner().AddComponent<SpriteRenderer>();
    sr.color = {0.2f, 0.4f, 0.6f, 1};
    TweenAlpha(sr, 0, 0.5f).SetEase(Ease::Linear);
    float value = 10;
    // With a null target the tween is tied to no object. Its start value is what the getter
    // returns, 10, so halfway to 20 is 15.
    TweenFloat(
        nullptr, [&] { return value; }, [&](float v) { value = v; }, 20, 0.5f)
        .SetEase(Ease::Linear);
    h.StepSeconds(0.25);
    EXPECT_NEAR(sr.color.a, 0.5f, 1e-4);
    EXPECT_NEAR(value, 15, 1e-4);
    h.StepSeconds(0.25);
    // Only the alpha was animated, so the other three channels must be exactly as set.
    EXPECT_EQ(sr.color, Color(0.2f, 0.4f, 0.6f, 0));
    EXPECT_FLOAT_EQ(value, 20);
}

TEST_F(TweenTest, HandlesOfAnotherEngineReadAsInactive) {
    Transform& t = Make();
    Tween tween = TweenPosition(t, {1, 0, 0}, 10);
    EXPECT_TRUE(tween.IsActive());
    h.Restart();
    Transform& u = Make();
    // A tween started first thing in the new engine is the one an old handle would most easily be
    // mistaken for.
    Tween fresh = TweenPosition(u, {1, 0, 0}, 10);
    EXPECT_FALSE(tween.IsActive());
    tween.Stop(true);  // does nothing to the new engine's tweens
    EXPECT_TRUE(fresh.IsActive());
    EXPECT_FALSE(Tween{}.IsActive());
}

TEST_F(TweenTest, ZeroDurationEndsAtTheNextStep) {
    Transform& t = Make();
    bool done = false;
    TweenPosition(t, {2, 2, 0}, 0).OnComplete([&] { done = true; });
    // Even with no duration the call itself does not complete the tween, which leaves time to
    // attach OnComplete after it.
    EXPECT_FALSE(done);
    h.Step();
    EXPECT_TRUE(done);
    EXPECT_EQ(t.Position(), Vec3(2, 2, 0));
}

}  // namespace
}  // namespace engine
