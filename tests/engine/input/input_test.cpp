/*
 * Drives the input system through its queue and checks what a game's update sees of it. The tests
 * push events, by hand, as SDL events or through the harness helpers, and step frames; a probe
 * component records the input state once per update, and the checks read that record. Nothing
 * pushed is seen before the next step, and a press and its release queued together are spread over
 * two frames. The capture tests add a system that takes presses over part or all of the screen,
 * and compare what it heard with what the probe saw.
 */
#include "engine/input/input.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/device/device.h"
#include "engine/input/pointer_capture.h"
#include "engine/render/camera.h"
#include "engine/testing/testing.h"
#include "engine/testing/testing_input.h"

namespace engine {
namespace {

// What the game saw of the pointer in each frame's update.
struct Seen {
    bool pressed, released, held;
    Vec2 position;
    float scroll;
    std::vector<Touch> touches;
};
struct InputProbe : Component {
    std::vector<Seen> frames;
    // One entry per frame, so the size of the list counts the frames stepped and an index names a
    // frame.
    void OnUpdate() override {
        frames.push_back({input::PrimaryPressed(), input::PrimaryReleased(), input::PrimaryHeld(),
                          input::PointerPosition().XY(), input::ScrollDelta(), input::Touches()});
    }
    // Needs at least one step before it: with no frame recorded, back() on the empty vector is
    // undefined.
    const Seen& Last() const { return frames.back(); }
};

class InputTest : public ::testing::Test {
  protected:
    static testing::HarnessOptions Options() {
        testing::HarnessOptions o;
        o.openStore = false;
        return o;
    }
    InputTest() : probe(SceneObject::Create("probe")->AddComponent<InputProbe>()) {}
    void Queue(InputEvent::Kind kind, Vec2 at, int64_t finger = 0) {
        InputEvent e{kind, at};
        e.finger = finger;
        input::Push(e);
    }

    // Must stay above probe: members are initialised in the order they are declared, and the
    // probe's object is created in this harness's engine.
    testing::Harness h{Options()};
    InputProbe& probe;
};

TEST_F(InputTest, PressHoldAndReleaseAreSeenOncePerFrame) {
    Queue(InputEvent::Kind::PointerDown, {10, 20});
    h.Step();
    EXPECT_TRUE(probe.Last().pressed);
    EXPECT_TRUE(probe.Last().held);
    EXPECT_EQ(probe.Last().position, Vec2(10, 20));
    h.Step();
    EXPECT_FALSE(probe.Last().pressed);
    EXPECT_TRUE(probe.Last().held);
    Queue(InputEvent::Kind::PointerMove, {30, 40});
    Queue(InputEvent::Kind::PointerUp, {35, 45});
    h.Step();
    EXPECT_TRUE(probe.Last().released);
    EXPECT_FALSE(probe.Last().held);
    EXPECT_EQ(probe.Last().position, Vec2(35, 45));
    h.Step();
    EXPECT_FALSE(probe.Last().released);
}

TEST_F(InputTest, APressAndAReleaseQueuedTogetherTakeTwoFrames) {
    // Four events take four frames: the press, the move with the release, the second press, then a
    // hold with nothing new.
    Queue(InputEvent::Kind::PointerDown, {1, 1});
    Queue(InputEvent::Kind::PointerMove, {5, 5});
    Queue(InputEvent::Kind::PointerUp, {9, 9});
    Queue(InputEvent::Kind::PointerDown, {2, 2});
    h.Step(4);
    ASSERT_EQ(probe.frames.size(), 4u);
    // The move after the press waits, so that the press frame sees where the press was.
    EXPECT_TRUE(probe.frames[0].pressed);
    EXPECT_EQ(probe.frames[0].position, Vec2(1, 1));
    EXPECT_TRUE(probe.frames[1].released);
    EXPECT_EQ(probe.frames[1].position, Vec2(9, 9));
    EXPECT_TRUE(probe.frames[2].pressed);
    EXPECT_FALSE(probe.frames[3].pressed);
    EXPECT_TRUE(probe.frames[3].held);
}

TEST_F(InputTest, ScrollCountsForOneFrame) {
    InputEvent e{InputEvent::Kind::Scroll};
    e.scroll = 1.5f;
    input::Push(e);
    e.scroll = -0.5f;
    input::Push(e);
    h.Step(2);
    // Scrolls queued for the same frame add up: 1.5 - 0.5 is 1.
    EXPECT_FLOAT_EQ(probe.frames[0].scroll, 1);
    EXPECT_FLOAT_EQ(probe.frames[1].scroll, 0);
}

TEST_F(InputTest, TouchesHavePhasesAndTheFirstDrivesThePrimaryPointer) {
    Queue(InputEvent::Kind::TouchDown, {100, 100}, 7);
    h.Step();
    ASSERT_EQ(probe.Last().touches.size(), 1u);
    EXPECT_EQ(probe.Last().touches[0].phase, TouchPhase::Began);
    EXPECT_EQ(probe.Last().touches[0].fingerId, 7);
    EXPECT_TRUE(probe.Last().pressed);

    Queue(InputEvent::Kind::TouchDown, {300, 300}, 9);
    h.Step();
    ASSERT_EQ(probe.Last().touches.size(), 2u);
    EXPECT_EQ(probe.Last().touches[0].phase, TouchPhase::Stationary);
    EXPECT_EQ(probe.Last().touches[1].phase, TouchPhase::Began);
    EXPECT_FALSE(probe.Last().pressed);  // a second finger is not the primary pointer

    Queue(InputEvent::Kind::TouchMove, {110, 130}, 7);
    Queue(InputEvent::Kind::TouchMove, {290, 280}, 9);
    h.Step();
    EXPECT_EQ(probe.Last().touches[0].phase, TouchPhase::Moved);
    // Deltas are counted from the last frame's place: finger 7 from (100, 100) to (110, 130),
    // finger 9 from (300, 300) to (290, 280). The pointer follows finger 7, the first one down.
    EXPECT_EQ(probe.Last().touches[0].delta, Vec2(10, 30));
    EXPECT_EQ(probe.Last().touches[1].delta, Vec2(-10, -20));
    EXPECT_EQ(probe.Last().position, Vec2(110, 130));

    Queue(InputEvent::Kind::TouchUp, {110, 130}, 7);
    h.Step();
    // A lifted finger stays in the list for the frame that reports its end, which leaves finger 9
    // alone in the next.
    EXPECT_EQ(probe.Last().touches[0].phase, TouchPhase::Ended);
    EXPECT_TRUE(probe.Last().released);
    Queue(InputEvent::Kind::TouchCancel, {290, 280}, 9);
    h.Step();
    ASSERT_EQ(probe.Last().touches.size(), 1u);
    EXPECT_EQ(probe.Last().touches[0].phase, TouchPhase::Canceled);
    h.Step();
    EXPECT_TRUE(probe.Last().touches.empty());
    EXPECT_FALSE(probe.Last().held);
}

TEST_F(InputTest, UnmatchedReleasesAndMovesChangeNothingButThePosition) {
    Queue(InputEvent::Kind::PointerUp, {5, 5});
    Queue(InputEvent::Kind::TouchUp, {6, 6}, 3);
    Queue(InputEvent::Kind::TouchMove, {6, 6}, 3);
    h.Step();
    EXPECT_FALSE(probe.Last().released);
    EXPECT_TRUE(probe.Last().touches.empty());
    Queue(InputEvent::Kind::PointerMove, {50, 60});
    h.Step();
    EXPECT_EQ(probe.Last().position, Vec2(50, 60));
    EXPECT_FALSE(probe.Last().held);
}

TEST_F(InputTest, SdlEventsAreFlippedIntoScreenPixels) {
    // Headless there is no window: window coordinates are taken as screen pixels.
    SDL_Event down{};
    down.type = SDL_MOUSEBUTTONDOWN;
    down.button.button = SDL_BUTTON_LEFT;
    down.button.x = 100;
    down.button.y = 0;  // the top row
    HandleSdlEvent(down);
    SDL_Event copy = down;
    // SDL can make a mouse event of a touch under this id; taking both would count one finger
    // twice.
    copy.button.which = SDL_TOUCH_MOUSEID;  // a touch's mouse copy is ignored
    HandleSdlEvent(copy);
    h.Step();
    EXPECT_TRUE(probe.Last().pressed);
    // Positions are pixel centres counted from the bottom: x is 100 + 0.5, and the top row of 1920
    // is 1920 - 0 - 0.5 = 1919.5.
    EXPECT_NEAR(probe.Last().position.x, 100.5f, 1e-3);
    EXPECT_NEAR(probe.Last().position.y, 1919.5f, 1e-3);

    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.preciseY = 2;
    wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    HandleSdlEvent(wheel);
    SDL_Event finger{};
    finger.type = SDL_FINGERDOWN;
    finger.tfinger.fingerId = 4;
    // Finger places are fractions of the screen from the top left: 0.25 * 1080 is 270, and (1 -
    // 0.75) * 1920 is 480.
    finger.tfinger.x = 0.25f;
    finger.tfinger.y = 0.75f;
    HandleSdlEvent(finger);
    h.Step();
    ASSERT_EQ(probe.Last().touches.size(), 1u);
    EXPECT_EQ(probe.Last().touches[0].position, Vec2(270, 480));
    EXPECT_FLOAT_EQ(probe.Last().scroll, -2);
}

TEST_F(InputTest, HarnessHelpersPressAtWorldPointsAndObjects) {
    SceneObject* cam = SceneObject::Create("cam");
    // Ten units in front of the z = 0 plane, which is why depth 10 takes a screen point back to
    // that plane below.
    cam->GetTransform().SetPosition({0, 0, -10});
    cam->AddComponent<Camera>();
    SceneObject* target = SceneObject::Create("target");
    target->GetTransform().SetPosition({1, 2, 0});

    // The helper steps a frame itself. The origin lies straight ahead of the camera, so it lands
    // at the middle of the 1080 by 1920 screen.
    testing::PressWorld(h, {0, 0, 0});
    EXPECT_TRUE(probe.Last().pressed);
    EXPECT_TRUE(NearlyEqual(Vec3(probe.Last().position), Vec3(540, 960, 0), 1e-2f));
    testing::ReleaseWorld(h, {0, 0, 0});
    EXPECT_TRUE(probe.Last().released);

    size_t before = probe.frames.size();
    ASSERT_TRUE(testing::TapObject(h, "target"));
    // A tap is two frames, one for the press and one for the release, so that an update sees each.
    ASSERT_EQ(probe.frames.size(), before + 2);
    EXPECT_TRUE(probe.frames[before].pressed);
    EXPECT_TRUE(probe.frames[before + 1].released);
    Vec3 world = Camera::Main()->ScreenToWorldPoint(Vec3(probe.Last().position, 10));
    EXPECT_TRUE(NearlyEqual(world, Vec3(1, 2, 0), 1e-3f));

    EXPECT_FALSE(testing::TapObject(h, "missing"));
    EXPECT_TRUE(h.Log().ContainsSubstring("missing"));
}

TEST_F(InputTest, DragMovesThePointerEveryFrameUntilItsTimeIsUp) {
    testing::Drag(h, {0, 0}, {100, 50}, 0.5);
    // Press, 29 frames of moves, and the release frame.
    ASSERT_EQ(probe.frames.size(), 31u);
    EXPECT_TRUE(probe.frames.front().pressed);
    EXPECT_EQ(probe.frames.front().position, Vec2(0, 0));
    // Half a second is 30 steps, so frame 15 lies at 15/30 of the way: (50, 25).
    EXPECT_NEAR(probe.frames[15].position.x, 50, 1e-3);
    EXPECT_NEAR(probe.frames[15].position.y, 25, 1e-3);
    for (size_t i = 1; i + 1 < probe.frames.size(); ++i) {
        EXPECT_TRUE(probe.frames[i].held);
        EXPECT_GT(probe.frames[i].position.x, probe.frames[i - 1].position.x);
    }
    EXPECT_TRUE(probe.frames.back().released);
    EXPECT_EQ(probe.frames.back().position, Vec2(100, 50));
}


// A system over the game that takes presses inside its area, as the ads on screen do.
struct AreaCapture : EngineSystem, PointerCapture {
    std::vector<std::string> heard;
    // The square from (100, 100) to (300, 300), or the whole screen while it covers it.
    bool covers = false;
    bool TakesPress(Vec2 p) const override {
        // The square's edges count as inside; a cover takes a press anywhere.
        return covers || (p.x >= 100 && p.x <= 300 && p.y >= 100 && p.y <= 300);
    }
    bool CoversScreen() const override { return covers; }
    void CapturedPress(Vec2 p) override { heard.push_back("press " + Where(p)); }
    void CapturedRelease(Vec2 p, bool canceled) override {
        heard.push_back((canceled ? "cancel " : "release ") + Where(p));
    }
    static std::string Where(Vec2 p) {
        return std::to_string(static_cast<int>(p.x)) + "," + std::to_string(static_cast<int>(p.y));
    }
};

class CaptureTest : public InputTest {
  protected:
    // The engine owns the system, and the reference stays good while h lives; h is a member of the
    // base class, so it is built before this and goes after it.
    AreaCapture& capture = h.GetEngine().AddSystem(std::make_unique<AreaCapture>());
    // Looks through all frames so far, not just the last. Position and scroll don't count as
    // presses, so the tests check them apart.
    bool GameSawAnyPress() const {
        for (const Seen& s : probe.frames)
            if (s.pressed || s.released || s.held || !s.touches.empty()) return true;
        return false;
    }
};

TEST_F(CaptureTest, APressOnTheCaptureAndAllUntilItsReleaseNeverReachTheGame) {
    using K = InputEvent::Kind;
    Queue(K::PointerMove, {50, 50});
    h.Step();
    Queue(K::PointerDown, {150, 150});
    h.Step();
    Queue(K::PointerMove, {400, 400});  // dragged off the area: still the capture's
    h.Step();
    Queue(K::PointerUp, {400, 400});
    h.Step();
    EXPECT_FALSE(GameSawAnyPress());
    EXPECT_EQ(probe.Last().position, Vec2(50, 50));  // the game's pointer stayed where it was
    EXPECT_EQ(capture.heard, (std::vector<std::string>{"press 150,150", "release 400,400"}));

    // A press beside the area is the game's, and so is its release over the area.
    capture.heard.clear();
    // The press decides whose the whole gesture is; where the pointer goes later doesn't change
    // it.
    testing::Press(h, {50, 50});
    EXPECT_TRUE(probe.Last().pressed);
    testing::Release(h, {150, 150});
    EXPECT_TRUE(probe.Last().released);
    EXPECT_TRUE(capture.heard.empty());

    // The wheel scrolls nothing below the area; beside it, the game.
    Queue(K::PointerMove, {150, 150});
    InputEvent wheel{K::Scroll};
    wheel.scroll = 3;
    // Where the pointer is decides who gets the scroll: over the square the game sees 0, beside it
    // 3.
    input::Push(wheel);
    h.Step();
    EXPECT_EQ(probe.Last().scroll, 0);
    Queue(K::PointerMove, {50, 50});
    input::Push(wheel);
    h.Step();
    EXPECT_EQ(probe.Last().scroll, 3);
}

TEST_F(CaptureTest, FingersOnTheCaptureAreNoTouchesAndOnlyTheFirstOneActs) {
    using K = InputEvent::Kind;
    Queue(K::TouchDown, {150, 150}, 1);
    h.Step();
    Queue(K::TouchDown, {160, 160}, 2);  // a second finger while the first is down: held back, silent
    h.Step();
    Queue(K::TouchMove, {170, 170}, 1);
    Queue(K::TouchUp, {170, 170}, 2);
    h.Step();
    Queue(K::TouchCancel, {170, 170}, 1);
    h.Step();
    EXPECT_FALSE(GameSawAnyPress());
    // Finger 2 leaves no trace, neither its press nor its release; finger 1's cancel is heard as a
    // cancel at its last place.
    EXPECT_EQ(capture.heard, (std::vector<std::string>{"press 150,150", "cancel 170,170"}));

    // A finger beside the area is the game's touch while another rests on the area.
    capture.heard.clear();
    Queue(K::TouchDown, {150, 150}, 3);
    Queue(K::TouchDown, {50, 50}, 4);
    h.Step();
    h.Step();
    ASSERT_EQ(probe.Last().touches.size(), 1u);
    EXPECT_EQ(probe.Last().touches[0].fingerId, 4);
    // Finger 4 is the first the game gets, so it drives the primary pointer though finger 3 went
    // down before it.
    EXPECT_TRUE(probe.Last().held);
    EXPECT_EQ(capture.heard, (std::vector<std::string>{"press 150,150"}));
}

// Once a cover (a full-screen ad) goes, presses that no capture takes reach nothing for a
// quarter of a second, up to their release, a mouse's and a finger's alike; later ones are the game's.
TEST_F(CaptureTest, PressesJustAfterACoverWentReachNothingUpToTheirRelease) {
    using K = InputEvent::Kind;
    // The cover is a plain flag that the input system has to ask for, and nothing is pushed in
    // between, so these two steps are its chance to see the cover come and go.
    capture.covers = true;
    h.Step();
    capture.covers = false;
    h.Step();
    // (50, 50) is beside the square, so with the cover gone the capture doesn't take it either.
    Queue(K::PointerDown, {50, 50});
    h.Step();
    h.StepSeconds(InputSystem::kAfterCoverSeconds);  // held past the quarter second: still nobody's
    Queue(K::PointerMove, {60, 60});
    Queue(K::PointerUp, {60, 60});
    h.Step();
    h.Step();
    // A finger on a second cover is the cover's; the next one, just after it went, nobody's.
    capture.covers = true;
    Queue(K::TouchDown, {50, 50}, 1);
    h.Step();
    Queue(K::TouchUp, {50, 50}, 1);
    h.Step();
    capture.covers = false;
    // Queued before any frame has run without the cover: the quarter second holds for the very
    // first frame too.
    Queue(K::TouchDown, {70, 70}, 2);
    h.Step();
    h.StepSeconds(0.2);
    Queue(K::TouchUp, {70, 70}, 2);
    h.Step();
    EXPECT_FALSE(GameSawAnyPress());
    EXPECT_EQ(capture.heard, (std::vector<std::string>{"press 50,50", "release 50,50"}));

    // Lets the quarter second after the second cover run out, so that the next press is the game's
    // again.
    h.StepSeconds(InputSystem::kAfterCoverSeconds);
    testing::Press(h, {50, 50});
    EXPECT_TRUE(probe.Last().pressed);
    testing::Release(h, {50, 50});
    EXPECT_TRUE(probe.Last().released);
}

}  // namespace
}  // namespace engine
