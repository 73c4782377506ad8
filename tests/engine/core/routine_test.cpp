// Routines: waits in game and real time, nesting, handles, stopping with the host, failures.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/routine.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/testing/testing.h"

using namespace engine;
namespace et = engine::testing;

namespace {

class Host : public Component {};

struct Trace {
    std::vector<int64_t> frames;  // frame numbers at which a step happened
    bool done = false;
};

Routine WaitThenMark(Trace* t, float seconds, int times) {
    for (int i = 0; i < times; ++i) {
        co_await WaitSeconds(seconds);
        t->frames.push_back(Time::FrameCount());
    }
    t->done = true;
}

Routine Child(Trace* t) {
    t->frames.push_back(Time::FrameCount());
    co_await NextFrame();
    t->frames.push_back(Time::FrameCount());
}

Routine Parent(Trace* t) {
    co_await Child(t);
    t->frames.push_back(Time::FrameCount());  // same frame as the child's end
    co_await Child(t);
    t->done = true;
}

Routine Until(Trace* t, const bool* flag) {
    co_await WaitUntil([flag] { return *flag; });
    t->frames.push_back(Time::FrameCount());
    t->done = true;
}

Routine Forever(Trace* t) {
    for (;;) {
        t->frames.push_back(Time::FrameCount());
        co_await NextFrame();
    }
}

Routine Fails(Trace* t) {
    co_await NextFrame();
    t->frames.push_back(Time::FrameCount());
    throw std::runtime_error("routine broke");
}

Routine Inner() {
    co_await NextFrame();
    throw std::runtime_error("inner broke");
}

Routine Outer(Trace* t) {
    co_await Inner();
    t->done = true;  // never reached
}

Routine WaitFor(Trace* t, RoutineHandle other) {
    co_await other;
    t->frames.push_back(Time::FrameCount());
    t->done = true;
}

Routine RealTime(Trace* t) {
    co_await WaitRealSeconds(0.5f);
    t->frames.push_back(Time::FrameCount());
}

class RoutineTest : public ::testing::Test {
protected:
    RoutineTest() {
        object = SceneObject::Create("host");
        host = &object->AddComponent<Host>();
    }
    et::Harness h;
    SceneObject* object;
    Host* host;
};

TEST_F(RoutineTest, SecondsWaitsCountScaledGameTimeFromTheAwait) {
    Trace t;
    h.Step(3);
    int64_t start = Time::FrameCount();
    host->StartRoutine(WaitThenMark(&t, 0.25f, 3));
    h.Step(60);
    // 0.25 s is 15 frames of 1/60 s: each step lands on its exact frame, with no drift.
    EXPECT_EQ(t.frames, (std::vector<int64_t>{start + 15, start + 30, start + 45}));
    EXPECT_TRUE(t.done);
}

TEST_F(RoutineTest, ZeroSecondWaitStillWaitsOneFrameAndTimeScaleSlowsWaits) {
    Trace zero;
    int64_t start = Time::FrameCount();
    host->StartRoutine(WaitThenMark(&zero, 0, 1));
    EXPECT_TRUE(zero.frames.empty());
    h.Step();
    EXPECT_EQ(zero.frames, (std::vector<int64_t>{start + 1}));

    Trace slow;
    Time::SetScale(0.5f);
    start = Time::FrameCount();
    host->StartRoutine(WaitThenMark(&slow, 0.25f, 1));
    h.Step(40);
    EXPECT_EQ(slow.frames, (std::vector<int64_t>{start + 30}));
    Time::SetScale(1);
}

TEST_F(RoutineTest, RealSecondWaitsIgnoreTheTimeScale) {
    Trace t;
    Time::SetScale(0);
    int64_t start = Time::FrameCount();
    host->StartRoutine(RealTime(&t));
    h.Step(40);
    EXPECT_EQ(t.frames, (std::vector<int64_t>{start + 30}));
    Time::SetScale(1);
}

TEST_F(RoutineTest, AwaitedRoutineRunsInsideAndContinuesItsParentAtOnce) {
    Trace t;
    int64_t start = Time::FrameCount();
    host->StartRoutine(Parent(&t));
    h.Step(3);
    EXPECT_EQ(t.frames, (std::vector<int64_t>{start, start + 1, start + 1, start + 1, start + 2}));
    EXPECT_TRUE(t.done);
}

TEST_F(RoutineTest, WaitUntilGoesOnAtOnceWhenTrueAndChecksEveryFrameOtherwise) {
    bool flag = true;
    Trace at;
    host->StartRoutine(Until(&at, &flag));
    EXPECT_TRUE(at.done);  // no frame passed

    flag = false;
    Trace later;
    host->StartRoutine(Until(&later, &flag));
    h.Step(5);
    EXPECT_FALSE(later.done);
    flag = true;
    int64_t frame = Time::FrameCount() + 1;
    h.Step();
    EXPECT_EQ(later.frames, (std::vector<int64_t>{frame}));
}

TEST_F(RoutineTest, HandlesStopAndReportWhetherTheRoutineRuns) {
    Trace a, b, waiter;
    RoutineHandle ha = host->StartRoutine(Forever(&a));
    RoutineHandle hb = host->StartRoutine(WaitThenMark(&b, 0.1f, 1));
    host->StartRoutine(WaitFor(&waiter, hb));
    EXPECT_TRUE(ha.IsRunning());
    h.Step(2);
    host->StopRoutine(ha);
    EXPECT_FALSE(ha.IsRunning());
    size_t steps = a.frames.size();
    h.Step(10);
    EXPECT_EQ(a.frames.size(), steps);
    EXPECT_TRUE(b.done);
    EXPECT_FALSE(hb.IsRunning());
    ASSERT_EQ(waiter.frames.size(), 1u);
    EXPECT_EQ(waiter.frames[0], b.frames[0]);  // started after it, so it sees the end in the same pass
}

TEST_F(RoutineTest, RoutinesEndWhenTheHostObjectGoesInactiveOrIsDestroyedButNotWhenDisabled) {
    Trace t, u, w;
    host->StartRoutine(Forever(&t));
    host->SetEnabled(false);
    h.Step();
    EXPECT_EQ(t.frames.size(), 2u);  // a disabled component keeps its routines
    object->SetActive(false);
    h.Step(3);
    EXPECT_EQ(t.frames.size(), 2u);
    object->SetActive(true);
    h.Step(3);
    EXPECT_EQ(t.frames.size(), 2u);  // stopped for good

    RoutineHandle hu = host->StartRoutine(Forever(&u));
    host->StartRoutine(Forever(&w));
    host->StopAllRoutines();
    EXPECT_FALSE(hu.IsRunning());
    host->StartRoutine(Forever(&u));
    DestroyImmediate(object);
    h.Step(2);
    EXPECT_EQ(u.frames.size(), 2u);
    EXPECT_EQ(w.frames.size(), 1u);
}

TEST_F(RoutineTest, StartingOnAnInactiveObjectIsAnErrorAndRunsNothing) {
    object->SetActive(false);
    Trace t;
    RoutineHandle handle = host->StartRoutine(Forever(&t));
    EXPECT_FALSE(handle.IsRunning());
    EXPECT_TRUE(t.frames.empty());
    EXPECT_TRUE(h.Log().ContainsSubstring("Routine could not be started"));
}

TEST_F(RoutineTest, AFailingRoutineIsLoggedAndEndsAlsoFromANestedOne) {
    Trace t, o;
    RoutineHandle a = host->StartRoutine(Fails(&t));
    RoutineHandle b = host->StartRoutine(Outer(&o));
    h.Step(3);
    EXPECT_FALSE(a.IsRunning());
    EXPECT_FALSE(b.IsRunning());
    EXPECT_FALSE(o.done);
    EXPECT_TRUE(h.Log().Contains(LogLevel::Error, "routine: routine broke"));
    EXPECT_TRUE(h.Log().Contains(LogLevel::Error, "routine: inner broke"));
}

TEST_F(RoutineTest, ARoutineMayStopItselfAndStartOthers) {
    struct Self : Component {
        Trace trace;
        RoutineHandle mine;
        Routine Run() {
            trace.frames.push_back(Time::FrameCount());
            co_await NextFrame();
            StopAllRoutines();  // stops this very routine
            trace.frames.push_back(-1);
            co_await NextFrame();
            trace.frames.push_back(-2);
        }
    };
    Self& s = object->AddComponent<Self>();
    s.mine = s.StartRoutine(s.Run());
    h.Step(3);
    EXPECT_FALSE(s.mine.IsRunning());
    ASSERT_EQ(s.trace.frames.size(), 2u);  // the code after the stop runs up to its next wait
    EXPECT_EQ(s.trace.frames[1], -1);
}

}  // namespace
