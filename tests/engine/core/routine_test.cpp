// Routines: waits in game and real time, nesting, handles, stopping with the host, failures, and
// the free lists that their memory comes from.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "engine/core/routine.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/testing/testing.h"

using namespace engine;
namespace et = engine::testing;

namespace {

class Host : public Component {};

// Routines keep a bare pointer to their trace, so it must stay alive for as long as one of them
// may still be resumed.
struct Trace {
    std::vector<int64_t> frames;  // frame numbers at which a step happened
    bool done = false;
};

// The mark comes after the wait, so a routine that was just started has an empty trace, and
// `times` waits give `times` marks.
Routine WaitThenMark(Trace* t, float seconds, int times) {
    for (int i = 0; i < times; ++i) {
        co_await WaitSeconds(seconds);
        t->frames.push_back(Time::FrameCount());
    }
    t->done = true;
}

// Leaves two marks, one at its start and one a frame later, which shows when a parent enters it
// and when it ends.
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

// The flag is passed by pointer so that a test can flip it between two steps while the routine is
// suspended.
Routine Until(Trace* t, const bool* flag) {
    co_await WaitUntil([flag] { return *flag; });
    t->frames.push_back(Time::FrameCount());
    t->done = true;
}

// Marks before it waits: one mark comes from StartRoutine itself and one from each frame after
// that. The counts expected in the tests below rest on this.
Routine Forever(Trace* t) {
    for (;;) {
        t->frames.push_back(Time::FrameCount());
        co_await NextFrame();
    }
}

// The throw comes after a wait, so it happens while a frame is being stepped and not inside
// StartRoutine.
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

// The harness is a member, so it is up before the constructor's body creates the object. `object`
// and `host` are bare pointers that the fixture does not free; after DestroyImmediate(object)
// neither may be used.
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
    // Some frames pass first, so that a wait counted from the start of the run instead of from the
    // await would miss the expected frames.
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
    // StartRoutine runs the body up to its first wait, and even a wait of zero seconds suspends
    // there.
    EXPECT_TRUE(zero.frames.empty());
    h.Step();
    EXPECT_EQ(zero.frames, (std::vector<int64_t>{start + 1}));

    Trace slow;
    // At half scale a frame of 1/60 s adds 1/120 s of game time, so 0.25 s takes 30 frames instead
    // of 15.
    Time::SetScale(0.5f);
    start = Time::FrameCount();
    host->StartRoutine(WaitThenMark(&slow, 0.25f, 1));
    h.Step(40);
    EXPECT_EQ(slow.frames, (std::vector<int64_t>{start + 30}));
    Time::SetScale(1);
}

TEST_F(RoutineTest, RealSecondWaitsIgnoreTheTimeScale) {
    Trace t;
    // With scale 0 game time stands still, yet 0.5 s must pass after 30 frames. The exact count
    // holds because real time here moves by 1/60 s with a harness step, not with the wall clock.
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
    // The first child marks `start` and `start + 1`. In that same frame the parent goes on and
    // marks, then enters the second child, which marks too, giving three marks at `start + 1`. The
    // second child ends at `start + 2`.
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
    // The flag changes between two steps, so the next frame is the first one whose check can see
    // it.
    int64_t frame = Time::FrameCount() + 1;
    h.Step();
    EXPECT_EQ(later.frames, (std::vector<int64_t>{frame}));
}

TEST_F(RoutineTest, HandlesStopAndReportWhetherTheRoutineRuns) {
    Trace a, b, waiter;
    RoutineHandle ha = host->StartRoutine(Forever(&a));
    // 0.1 s is 6 frames, so this routine still runs after the first 2 steps and has ended within
    // the 12 that the test takes altogether.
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
    // One mark from the start and one from the step taken while the component was disabled.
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
    // StopAllRoutines ends what runs now but does not bar the host from starting more. `u` gets
    // its second mark here, and the destruction right after keeps it at two; `w` stays at the
    // single mark of its start.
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
    // Forever marks before its first wait, so an empty trace proves that no part of the body ran.
    EXPECT_TRUE(t.frames.empty());
    EXPECT_TRUE(h.Log().ContainsSubstring("Routine could not be started"));
}

TEST_F(RoutineTest, AFailingRoutineIsLoggedAndEndsAlsoFromANestedOne) {
    Trace t, o;
    RoutineHandle a = host->StartRoutine(Fails(&t));
    // The exception rises in Inner, which Outer awaits. It has to end both, so `done` stays false,
    // and the log shows the inner message.
    RoutineHandle b = host->StartRoutine(Outer(&o));
    h.Step(3);
    EXPECT_FALSE(a.IsRunning());
    EXPECT_FALSE(b.IsRunning());
    EXPECT_FALSE(o.done);
    EXPECT_TRUE(h.Log().Contains(LogLevel::Error, "routine: routine broke"));
    EXPECT_TRUE(h.Log().Contains(LogLevel::Error, "routine: inner broke"));
}

TEST_F(RoutineTest, ARoutineMayStopItselfAndStartOthers) {
    // The routine reads and writes members of its own component. The marks -1 and -2 can't be
    // mistaken for frame numbers, so they tell how far the body got after the stop.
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

// Blocks of this thread's lists now held by somebody.
long long BlocksInUse() {
    detail::RoutinePoolCounts c = detail::RoutinePoolCountsOfThisThread();
    return c.heapBlocks - c.freeBlocks;
}

TEST_F(RoutineTest, ARoutineHoldsBlocksOfTheListsUntilItEndsAndItsLastHandleGoes) {
    Trace t;
    // The counts are compared with this starting value, since blocks may already be in use before
    // the test starts its routine.
    long long idle = BlocksInUse();
    RoutineHandle handle = host->StartRoutine(Parent(&t));
    // The parent's frame, the task and the handles' state; the child's frame too, unless the
    // optimiser has put it inside the parent's (clang does: the child ends within the co_await).
    EXPECT_GE(BlocksInUse() - idle, 3);
    h.Step(3);
    ASSERT_TRUE(t.done);
    EXPECT_EQ(BlocksInUse() - idle, 1);  // the state, for the handle
    EXPECT_FALSE(handle.IsRunning());
    // Dropping the handle lets go of the last block, the state that IsRunning was still reading
    // after the routine had ended.
    handle = {};
    EXPECT_EQ(BlocksInUse(), idle);

    // A routine stopped halfway gives back the frames of its nested routines too.
    Trace u;
    // The parent is stopped while it waits inside its first Child, so two nested bodies are
    // suspended at that moment.
    host->StartRoutine(Parent(&u));
    host->StopAllRoutines();
    h.Step();
    EXPECT_EQ(BlocksInUse(), idle);
}

TEST_F(RoutineTest, StartingRoutinesAgainTakesNoNewBlockFromTheHeap) {
    // One round starts 60 routines, two for each trace. The longer kind waits twice for 0.05 s,
    // that is 6 frames, so 10 steps let both kinds end. The handles go at the end of the round,
    // which frees the states as well.
    auto round = [&] {
        std::vector<Trace> traces(30);
        std::vector<RoutineHandle> handles;
        for (Trace& t : traces) {
            handles.push_back(host->StartRoutine(Parent(&t)));
            host->StartRoutine(WaitThenMark(&t, 0.05f, 2));
        }
        h.Step(10);
        for (const Trace& t : traces) ASSERT_TRUE(t.done);
    };
    round();
    // The first round may take blocks from the heap to fill the lists. From here on the same load
    // must be met from those lists alone, so the count has to stand still.
    long long heap = detail::RoutinePoolCountsOfThisThread().heapBlocks;
    for (int i = 0; i < 5; ++i) round();
    EXPECT_EQ(detail::RoutinePoolCountsOfThisThread().heapBlocks, heap);
}

TEST(RoutinePoolTest, AFreedBlockServesTheNextRequestOfItsSizeStepAndLargeOnesGoToTheHeap) {
    // Sizes are rounded up to a step: 1 and 16 share the 16 byte list, 17 and 32 the next. 16 then
    // 17 are one byte apart but in different steps, and 40 then 24 become 48 and 32. 1025 is the
    // first size past the lists.
    enum Served { SameBlock, OtherBlock, Heap };
    struct Case {
        size_t freed, asked;
        Served served;
    };
    // Steps of 16 bytes up to 1024.
    const Case cases[] = {{1, 16, SameBlock},   {17, 32, SameBlock},   {1010, 1024, SameBlock}, {16, 17, OtherBlock},
                          {40, 24, OtherBlock}, {1024, 1025, OtherBlock}, {1025, 1025, Heap},  {4000, 4000, Heap}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.freed) + " then " + std::to_string(c.asked));
        void* a = detail::RoutineAllocate(c.freed);
        detail::RoutineFree(a, c.freed);
        // Counted after `a` was freed, so the difference to `after` is the work of the second
        // request alone.
        detail::RoutinePoolCounts before = detail::RoutinePoolCountsOfThisThread();
        void* b = detail::RoutineAllocate(c.asked);
        detail::RoutinePoolCounts after = detail::RoutinePoolCountsOfThisThread();
        switch (c.served) {
            case SameBlock: EXPECT_EQ(b, a); break;
            case OtherBlock: EXPECT_NE(b, a); break;  // `a` waits in its own list
            // The heap may hand out the same address again, so comparing pointers would prove
            // nothing for large blocks. The counts do: one more block from the heap, and none
            // taken from a free list.
            case Heap:
                EXPECT_EQ(after.heapBlocks - before.heapBlocks, 1);
                EXPECT_EQ(after.freeBlocks, before.freeBlocks);
                break;
        }
        detail::RoutineFree(b, c.asked);
    }
}

TEST(RoutinePoolTest, ABlockFreedOnAnotherThreadJoinsThatThreadsLists) {
    void* block = detail::RoutineAllocate(48);
    // Read while the block is still held. The other thread frees it, so this thread's count must
    // not change.
    long long freeHere = detail::RoutinePoolCountsOfThisThread().freeBlocks;
    bool reused = false;
    std::thread([&] {
        detail::RoutineFree(block, 48);
        // A new thread begins with empty lists, so the block just freed is the only one in them.
        EXPECT_EQ(detail::RoutinePoolCountsOfThisThread().freeBlocks, 1);
        // 40 rounds up to 48, the step of the freed block, so the same memory must come back.
        void* again = detail::RoutineAllocate(40);
        reused = again == block;
        detail::RoutineFree(again, 40);
    }).join();  // the thread's lists go with it, its blocks back to the heap
    EXPECT_TRUE(reused);
    EXPECT_EQ(detail::RoutinePoolCountsOfThisThread().freeBlocks, freeHere);
}

}  // namespace
