// The generic components a scene may carry: camera shake, swipe and zoom, billboarding, grid
// snapping in development runs, the scrolling background, the tween restart on activation, the
// keep-alive marker and the frame-rate and memory read-outs.
#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <string>

#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/device/device.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/render/labels.h"
#include "engine/render/sprite.h"
#include "engine/testing/testing.h"
#include "engine/testing/testing_input.h"
#include "engine/ui/ui_graphic.h"
#include "game/components/camera_shake.h"
#include "game/components/camera_swipe.h"
#include "game/components/camera_zoom.h"
#include "game/components/debug_readout.h"
#include "game/components/look_at_camera.h"
#include "game/components/parallax_background.h"
#include "game/components/persistent_object.h"
#include "game/components/restart_tween_on_enable.h"
#include "game/components/snap_position.h"
#include "game/components/tween_animation.h"
#include "game/core/data/game_data.h"
#include "game/gameplay/interactable/multiple_win_condition.h"
#include "game/load/run_start.h"
#include "support/ui_fixtures.h"

using namespace engine;
using namespace game;
namespace et = engine::testing;

namespace {

// Starts from the harness defaults with the store closed. The read-out test at the end opens the
// store again on its own copy, because there the game's start-up code runs.
et::HarnessOptions Options(bool devRun = false) {
    et::HarnessOptions o;
    o.openStore = false;
    o.devRun = devRun;
    return o;
}

bool Near(Vec3 a, Vec3 b, float eps = 1e-4f) {
    return NearlyEqual(a, b, eps);
}

// A camera object at (0, 0, -10) with a component of type C on it.
template <class C>
C& CameraWith(Vec3 at = {0, 0, -10}) {
    // The Camera goes on before C, so a component that looks for a camera on its own object when
    // it is added can find one. The reference returned points into an object of the current world,
    // so it is good only as long as the harness that was created first.
    SceneObject* o = SceneObject::Create("Camera");
    o->GetTransform().SetPosition(at);
    o->AddComponent<Camera>();
    return o->AddComponent<C>();
}

class CameraShakeTest : public ::testing::Test {
  protected:
    CameraShakeTest() : h(Options()), shake(CameraWith<CameraShake>({1, 2, -10})) {
        shake.cameraTransform = &shake.GetTransform();
        // A fixed seed gives the same offsets on every run. The tests need that, because they
        // assert that an offset is not zero and that two frames in a row differ, which a random
        // draw alone would not promise.
        Random::SetSeed(7);
        h.Step();
    }
    Transform& Placed() { return shake.GetTransform(); }
    // Whether the camera stands off `rest` by at most `magnitude` in x and y, and not at all in z.
    bool ShakenAround(Vec3 rest, float magnitude) {
        // The comparisons with rest are exact, so a shake that has not begun, or has already put
        // the camera back, gives false. The camera has no parent in this fixture, so its local
        // position is also its world position.
        Vec3 p = Placed().LocalPosition();
        return !(p == rest) && std::fabs(p.x - rest.x) <= magnitude && std::fabs(p.y - rest.y) <= magnitude &&
               p.z == rest.z;
    }
    // Members are built in the order they are declared and destroyed in the reverse order.
    // CameraWith creates scene objects, so the harness must stay above the reference to have its
    // world ready when the constructor's initialisers run.
    et::Harness h;
    CameraShake& shake;
};

TEST_F(CameraShakeTest, APositionShakeMovesAtOnceEveryFrameAndComesBackWhenItsTimeIsUp) {
    const Vec3 rest{1, 2, -10};
    // A duration of zero or below starts nothing: there is no offset in the call itself and none
    // after a frame.
    shake.ShakePosition(0, 3);
    shake.ShakePosition(-1, 3);
    h.Step();
    EXPECT_EQ(Placed().LocalPosition(), rest);

    shake.ShakePosition(0.1f, 0.5f);
    EXPECT_TRUE(ShakenAround(rest, 0.5f));  // in the call itself
    Vec3 last = Placed().LocalPosition();
    // At 1/60 s a frame, 0.1 s is six frames. The loop looks at the first five, which all lie
    // inside the shake; the sixth ends it, and one more step after that keeps the check clear of
    // rounding in the summed time.
    for (int frame = 1; frame <= 5; ++frame) {
        h.Step();
        EXPECT_TRUE(ShakenAround(rest, 0.5f)) << frame;
        EXPECT_FALSE(Placed().LocalPosition() == last) << frame;  // a new offset every frame
        last = Placed().LocalPosition();
    }
    h.StepSeconds(1.0 / 60);
    h.Step();
    EXPECT_EQ(Placed().LocalPosition(), rest);
}

// Level data starts shakes through callback lists, with both arguments written in the action.
TEST(CameraShake, LevelDataShakesTheCameraThroughACallbackList) {
    et::Harness h(Options());
    SceneObject* rig = h.Spawn(R"({ "name": "Rig", "children": [
        { "name": "Camera", "transform": { "position": [1, 2, -10] },
          "components": [ { "type": "Camera" }, { "type": "CameraShake", "cameraTransform": "Camera" } ] },
        { "name": "trigger", "components": [ { "type": "MultipleWinCondition", "amount": 1, "onAllSatisfy": [
            { "target": "Camera", "call": "CameraShake.ShakePosition", "args": [0.1, 0.5] },
            { "target": "Camera", "call": "CameraShake.ShakeRotation", "args": [0.1, 5] } ] } ] } ] })");
    ASSERT_TRUE(rig);
    Transform& camera = h.Find("Rig/Camera")->GetTransform();
    const Vec3 rest = camera.LocalPosition();
    // With an amount of 1 a single OnSatisfy runs the list, so both shakes start inside this call
    // and the checks below need no step. The position and the roll are shaken side by side, and
    // neither stops the other.
    h.Find("Rig/trigger")->GetComponent<MultipleWinCondition>()->OnSatisfy();
    EXPECT_FALSE(camera.LocalPosition() == rest);
    EXPECT_LE(std::fabs(camera.LocalPosition().x - rest.x), 0.5f);
    EXPECT_GT(std::fabs(camera.LocalRotation().z), 0.0f);  // rolled
    // Longer than both shakes of 0.1 s. The position is compared exactly, since the shake writes
    // back the value it stored and does not undo its offsets one by one.
    h.StepSeconds(0.2);
    EXPECT_EQ(camera.LocalPosition(), rest);
}

TEST_F(CameraShakeTest, EachShakePutsBackWhatItFoundSoAnOverlappingLongerOneLeavesAShakenValue) {
    const Vec3 rest{1, 2, -10};
    // Three frames long, so it is still running when the second shake starts one frame later. The
    // second stores the shaken position as its own rest. The first ends and writes back (1, 2,
    // -10), then the second goes on and at its end writes back what it found, which is off the
    // true rest by up to 1 unit.
    shake.ShakePosition(0.05f, 1);
    h.Step();
    const Vec3 found = Placed().LocalPosition();  // what the second shake starts from
    shake.ShakePosition(0.3f, 0.01f);
    h.StepSeconds(0.5);
    EXPECT_TRUE(Near(Placed().LocalPosition(), found, 1e-6f));
    EXPECT_FALSE(Placed().LocalPosition() == rest);

    // The other way round: the long one ends last and puts back the true rest.
    Placed().SetLocalPosition(rest);
    // Here the long shake stores the true rest. The short one stores a shaken value and writes it
    // back after 0.05 s, but the long one keeps setting the position and has the last word at 0.3
    // s.
    shake.ShakePosition(0.3f, 1);
    h.Step();
    shake.ShakePosition(0.05f, 1);
    h.StepSeconds(0.5);
    EXPECT_EQ(Placed().LocalPosition(), rest);
}

TEST_F(CameraShakeTest, ARollShakeTurnsOnlyAboutTheViewAxisWithinItsMagnitude) {
    // A tilt of 10 degrees makes the view axis differ from the world's z axis. With an identity
    // rest, a roll about the wrong one of the two would pass unseen.
    Placed().SetLocalRotation(Quat::Euler(10, 0, 0));
    const Quat rest = Placed().LocalRotation();
    shake.ShakeRotation(0.2f, 5);
    // The first pass runs before any step, so it checks the roll made in the call itself. The
    // tenth comes after nine frames, 0.15 s, which is still inside the 0.2 s shake.
    for (int frame = 0; frame < 10; ++frame) {
        // Taking the rest rotation off from the left leaves the shake's own turn in the camera's
        // frame. If that turn maps the z axis to itself, it is a pure roll; the angle is then
        // measured against the rest separately.
        Quat roll = rest.Inverse() * Placed().LocalRotation();
        Vec3 forward = roll * Vec3{0, 0, 1};
        EXPECT_TRUE(Near(forward, {0, 0, 1}, 1e-4f)) << frame;  // the view axis stays
        // The extra 0.001 degree leaves room for float rounding in the angle of a roll at full
        // magnitude.
        EXPECT_LE(Quat::Angle(rest, Placed().LocalRotation()), 5.001f) << frame;
        EXPECT_GT(Quat::Angle(rest, Placed().LocalRotation()), 0) << frame;
        h.Step();
    }
    h.StepSeconds(0.2);
    EXPECT_LT(Quat::Angle(rest, Placed().LocalRotation()), 1e-3f);
    EXPECT_EQ(Placed().LocalPosition(), (Vec3{1, 2, -10}));
}

TEST_F(CameraShakeTest, WithoutACameraAShakeIsAnErrorAndNothingRuns) {
    shake.cameraTransform = nullptr;
    shake.ShakePosition(1, 1);
    shake.ShakeRotation(1, 1);
    h.Step();
    // One error for each of the two calls, and none added by the frame that follows.
    EXPECT_EQ(h.Log().Count(LogLevel::Error), 2);
    EXPECT_EQ(Placed().LocalPosition(), (Vec3{1, 2, -10}));
}

// The bounds are 1 unit either way in x and 2 in y, small enough for a long drag to reach them in
// one frame. The button is 200 pixels square about (540, 960), so it covers x from 440 to 640 and
// y from 860 to 1060; the tests choose their starting points by that.
class CameraSwipeTest : public ::testing::Test {
  protected:
    CameraSwipeTest() : h(Options()), swipe(CameraWith<CameraSwipe>()) {
        swipe.cameraTransform = &swipe.GetTransform();
        swipe.minBounds = {-1, -2};
        swipe.maxBounds = {1, 2};
        // A button-sized image in the middle of the screen.
        h.Spawn(uitest::Canvas(uitest::Box("Button", 0, 0, 200, 200, uitest::Image(1, 1, 1))));
        h.Step();
    }
    Vec3 CameraAt() { return swipe.GetTransform().Position(); }
    // Sends one touch event and runs one frame for it, so that a press and the moves after it are
    // seen in separate frames. The finger number stays the same through a gesture, which is what
    // ties its events together.
    void Touch(InputEvent::Kind kind, Vec2 at) {
        InputEvent e;
        e.kind = kind;
        e.position = at;
        e.finger = 3;
        input::Push(e);
        h.Step();
    }
    et::Harness h;
    CameraSwipe& swipe;
};

TEST_F(CameraSwipeTest, TheCameraMovesAgainstTheDragByPixelsTimesSpeedAndFrameTime) {
    et::Press(h, {100, 300});
    EXPECT_TRUE(swipe.isDragging);
    EXPECT_EQ(CameraAt(), (Vec3{0, 0, -10}));
    et::Move(h, {160, 330});  // 60 and 30 pixels in one frame of 1/60 s at speed 0.5
    // 60 × 0.5 / 60 = 0.5 and 30 × 0.5 / 60 = 0.25, both with the sign turned round because the
    // camera goes against the drag.
    EXPECT_TRUE(Near(CameraAt(), {-0.5f, -0.25f, -10}));
    // The pointer rests where it was. The drag is measured from the last frame and not from the
    // press, so the camera does not move a second time.
    et::Move(h, {160, 330});
    EXPECT_TRUE(Near(CameraAt(), {-0.5f, -0.25f, -10}));
    // The release comes 120 pixels to the left of the last move, which would be worth 1 unit to
    // the right. The camera must stay at -0.5, so motion that arrives together with the release
    // does not count.
    et::Release(h, {40, 330});
    EXPECT_FALSE(swipe.isDragging);
    et::Move(h, {400, 600});
    EXPECT_TRUE(Near(CameraAt(), {-0.5f, -0.25f, -10}));
}

TEST_F(CameraSwipeTest, TheCameraStaysWithinItsBoundsAndKeepsItsDepth) {
    et::Press(h, {500, 500});
    et::Move(h, {900, 100});  // far to the right and down: the camera goes left and up
    // 400 pixels are worth 400 × 0.5 / 60 = 3.3 units on each axis, so both are cut off at the
    // bounds.
    EXPECT_EQ(CameraAt(), (Vec3{-1, 2, -10}));
    et::Move(h, {-900, 2000});
    EXPECT_EQ(CameraAt(), (Vec3{1, -2, -10}));
    et::Move(h, {-960, 2000});  // further on: still held at the bound
    EXPECT_TRUE(Near(CameraAt(), {1, -2, -10}));
    et::Move(h, {-900, 2000});  // back a little: inside again at once
    // The way back is counted from the held position: 60 pixels to the right take 0.5 off the
    // bound of 1. If the distance dragged past the bound were remembered, the camera would still
    // be stuck there.
    EXPECT_TRUE(Near(CameraAt(), {0.5f, -2, -10}));
}

TEST_F(CameraSwipeTest, ADragThatStartsOnTheUiNeverMovesTheCamera) {
    et::Press(h, {540, 960});  // on the button
    EXPECT_FALSE(swipe.isDragging);
    et::Move(h, {700, 1500});  // off the button, still held
    // Where the press began decides for the whole gesture, so further moves away from the button
    // do not turn it into a drag.
    et::Move(h, {900, 1800});
    EXPECT_EQ(CameraAt(), (Vec3{0, 0, -10}));
    et::Release(h, {900, 1800});

    // The same with a finger; a finger that starts off the UI drags, also across it.
    Touch(InputEvent::Kind::TouchDown, {540, 960});
    Touch(InputEvent::Kind::TouchMove, {700, 1500});
    EXPECT_EQ(CameraAt(), (Vec3{0, 0, -10}));
    Touch(InputEvent::Kind::TouchUp, {700, 1500});
    h.Step();
    Touch(InputEvent::Kind::TouchDown, {300, 960});
    EXPECT_TRUE(swipe.isDragging);
    Touch(InputEvent::Kind::TouchMove, {540, 960});
    // 240 pixels to the right would be 2 units to the left, held at the bound of -1. That the
    // finger now lies on the button makes no difference.
    EXPECT_TRUE(Near(CameraAt(), {-1, 0, -10}));
    Touch(InputEvent::Kind::TouchUp, {540, 960});
    EXPECT_FALSE(swipe.isDragging);
}

class CameraZoomTest : public ::testing::Test {
  protected:
    CameraZoomTest() : h(Options()), zoom(CameraWith<CameraZoom>()) {
        camera = zoom.Owner().GetComponent<Camera>();
        zoom.myCamera = camera;
        camera->orthographicSize = 5;
        h.Step();
    }
    // Only queues the event and leaves the step to the caller. That lets Pinch put the moves of
    // two fingers into a single frame.
    void Push(InputEvent::Kind kind, Vec2 at, int64_t finger, float scroll = 0) {
        InputEvent e;
        e.kind = kind;
        e.position = at;
        e.finger = finger;
        e.scroll = scroll;
        input::Push(e);
    }
    // Both fingers move in the same frame, to `gap` pixels apart around the centre.
    void Pinch(float gap) {
        // Both fingers keep the same height, so their distance is exactly the gap: 480 puts them
        // at x = 300 and x = 780. With a step between the two moves, the zoom would see the change
        // in two parts.
        Push(InputEvent::Kind::TouchMove, {540 - gap / 2, 960}, 1);
        Push(InputEvent::Kind::TouchMove, {540 + gap / 2, 960}, 2);
        h.Step();
    }
    et::Harness h;
    CameraZoom& zoom;
    Camera* camera = nullptr;
};

TEST_F(CameraZoomTest, SpreadingTwoFingersZoomsInAndPinchingZoomsOutWithinTheLimits) {
    Push(InputEvent::Kind::TouchDown, {400, 960}, 1);
    h.Step();
    Push(InputEvent::Kind::TouchDown, {680, 960}, 2);
    h.Step();
    EXPECT_FLOAT_EQ(camera->orthographicSize, 5);  // 280 pixels apart, not yet moved
    Pinch(480);                                    // 200 pixels wider × 0.01
    EXPECT_NEAR(camera->orthographicSize, 3, 1e-4);
    h.Step();  // resting fingers change nothing
    EXPECT_NEAR(camera->orthographicSize, 3, 1e-4);
    Pinch(1000);
    // 520 pixels wider would give 3 - 5.2 = -2.2, so the size is held at its lower limit of 1. One
    // pixel more, just below, leaves it there.
    EXPECT_FLOAT_EQ(camera->orthographicSize, 1);
    Pinch(1001);
    EXPECT_FLOAT_EQ(camera->orthographicSize, 1);
    Pinch(100);  // 900 pixels closer
    // Without the upper limit the size would go from 1 to about 10.
    EXPECT_FLOAT_EQ(camera->orthographicSize, 8);
    Pinch(50);
    EXPECT_FLOAT_EQ(camera->orthographicSize, 8);
    Pinch(250);
    // 200 pixels wider than the last gap of 50: 8 - 2 = 6. The change counts from the limit
    // itself, so what was cut off before does not have to be undone first.
    EXPECT_NEAR(camera->orthographicSize, 6, 1e-4);
}

TEST_F(CameraZoomTest, TheScrollWheelZoomsWhileEnabledAndWithinTheLimits) {
    Push(InputEvent::Kind::Scroll, {}, 0, 1.5f);
    h.Step();
    // The scroll amount is taken straight off the size, 5 - 1.5 = 3.5, without the factor of 0.01
    // that pixels get.
    EXPECT_FLOAT_EQ(camera->orthographicSize, 3.5f);
    Push(InputEvent::Kind::Scroll, {}, 0, -100);
    h.Step();
    EXPECT_FLOAT_EQ(camera->orthographicSize, 8);
    zoom.Disable();
    Push(InputEvent::Kind::Scroll, {}, 0, 2);
    h.Step();
    EXPECT_FLOAT_EQ(camera->orthographicSize, 8);
    zoom.Enable();
    Push(InputEvent::Kind::Scroll, {}, 0, 2);
    h.Step();
    // 8 - 2 = 6. The scroll sent while the component was disabled is lost and not saved up, or the
    // size would now be 4.
    EXPECT_FLOAT_EQ(camera->orthographicSize, 6);
    Push(InputEvent::Kind::Scroll, {}, 0, 100);
    h.Step();
    EXPECT_FLOAT_EQ(camera->orthographicSize, 1);
    // One finger neither pinches nor scrolls.
    Push(InputEvent::Kind::TouchDown, {400, 960}, 1);
    h.Step();
    Push(InputEvent::Kind::TouchMove, {900, 100}, 1);
    h.Step();
    EXPECT_FLOAT_EQ(camera->orthographicSize, 1);
}

TEST(LookAtCamera, TheForwardAxisPointsAtTheCameraOrAwayFromIt) {
    et::Harness h(Options());
    Transform& camera = SceneObject::Create("Camera")->GetTransform();
    camera.SetPosition({3, 4, -10});
    SceneObject* o = SceneObject::Create("Billboard");
    o->GetTransform().SetPosition({3, 0, 0});
    LookAtCamera& look = o->AddComponent<LookAtCamera>();
    look.myTransform = &o->GetTransform();
    look.cameraTransform = &camera;
    h.Step();
    // The camera's position less the object's: (3, 4, -10) - (3, 0, 0). The shared x of 3 drops
    // out, so the expected direction lies in the y-z plane.
    Vec3 toCamera = Vec3{0, 4, -10}.Normalized();
    EXPECT_TRUE(Near(o->GetTransform().Rotation() * Vec3{0, 0, 1}, toCamera));
    look.mode = LookAtCamera::Mode::LookAtInverted;
    h.Step();
    EXPECT_TRUE(Near(o->GetTransform().Rotation() * Vec3{0, 0, 1}, -toCamera));
    // The stored direction keeps its full length and points from the camera to the object; only
    // the rotation made from it is independent of the distance.
    EXPECT_TRUE(Near(look.direction, {0, -4, 10}));
    // It follows the camera, after the frame's updates have moved it.
    camera.SetPosition({3, 0, 10});
    h.Step();
    // The camera is now at (0, 0, 10) as seen from the object, and the mode is still the inverted
    // one, so the forward axis points along negative z.
    EXPECT_TRUE(Near(o->GetTransform().Rotation() * Vec3{0, 0, 1}, {0, 0, -1}));
}

TEST(SnapPosition, LocalCoordinatesSnapToTheirStepButNoRunMovesThem) {
    // A step of 0 leaves its axis alone, as in y of the first row. Elsewhere the coordinate is
    // divided by the step, rounded and multiplied back: 0.26 / 0.5 = 0.52 goes to 1 and gives 0.5,
    // while 0.75 / 0.5 = 1.5 goes to 2 and gives 1.
    struct Case {
        Vec3 position, snap, snapped;
    } cases[] = {
        {{0.26f, 0.26f, 2.5f}, {0.5f, 0, 1}, {0.5f, 0.26f, 2}},
        {{0.25f, 0.75f, -2.5f}, {0.5f, 0.5f, 1}, {0, 1, -2}},  // halves go to the even multiple
        {{3.4f, -3.6f, 7}, {1, 1, 0}, {3, -4, 7}},
        {{1.1f, 2.2f, 3.3f}, {0, 0, 0}, {1.1f, 2.2f, 3.3f}},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(Near(SnapPosition::Snapped(c.position, c.snap), c.snapped, 1e-6f));

    for (bool dev : {true, false}) {
        et::Harness h(Options(dev));
        SceneObject* parent = SceneObject::Create("parent");
        // An offset that is no multiple of the step makes local and world coordinates differ, so
        // the check below really speaks of the local ones.
        parent->GetTransform().SetPosition({0.3f, 0, 0});
        SceneObject* o = SceneObject::Create("o", &parent->GetTransform());
        o->GetTransform().SetLocalPosition({0.26f, 0.26f, 2.5f});
        o->AddComponent<SnapPosition>().snap = {0.5f, 0, 1};
        h.Step();
        // What players get, in development runs too.
        EXPECT_TRUE(Near(o->GetTransform().LocalPosition(), Vec3{0.26f, 0.26f, 2.5f}, 1e-6f))
            << (dev ? "development run" : "shipped run");
    }
}

TEST(ParallaxBackground, TheImagesOwnOffsetGrowsBySpeedTimesFrameTime) {
    et::Harness h(Options());
    h.Spawn(uitest::Canvas(uitest::Box("Back", 0, 0, 1080, 1920, uitest::Image(1, 1, 1)) + "," +
                           uitest::Box("Other", 0, 0, 100, 100, uitest::Image(1, 1, 1))));
    UIImage* back = h.Find("Canvas/Back")->GetComponent<UIImage>();
    UIImage* other = h.Find("Canvas/Other")->GetComponent<UIImage>();
    auto sprite = Sprite::Make(64, 64);
    // Both images share one sprite on purpose. If the offset were kept on the sprite, scrolling
    // one image would move the other with it.
    back->sprite = other->sprite = sprite;
    ParallaxBackground& parallax = back->Owner().AddComponent<ParallaxBackground>();
    parallax.image = back;
    parallax.speed = {0.6f, -1.2f};
    // 30 frames of 1/60 s are half a second: 0.6 × 0.5 = 0.3 and -1.2 × 0.5 = -0.6.
    h.Step(30);
    EXPECT_NEAR(back->textureOffset.x, 0.3f, 1e-4);
    EXPECT_NEAR(back->textureOffset.y, -0.6f, 1e-4);
    EXPECT_EQ(other->textureOffset, (Vec2{0, 0}));
    // With time stopped nothing scrolls.
    h.GetEngine().GetClock().SetScale(0);
    h.Step(10);
    EXPECT_NEAR(back->textureOffset.x, 0.3f, 1e-4);
}

TEST(RestartTweenOnEnable, ActivationPlaysTheTweenFromItsStartAgain) {
    et::Harness h(Options());
    // The move is relative and linear, from x = 1 to 1 + 2 = 3 in 0.5 s, so after 0.25 s x is 2.
    // These three values serve as marks through the whole test.
    SceneObject* o = h.Spawn(R"({ "name": "Mover", "transform": { "position": [1, 0, 0] },
        "components": [ { "type": "TweenAnimation", "animationType": "LocalMove", "endValue": [2, 0, 0],
                          "isRelative": true, "duration": 0.5, "ease": "Linear" },
                        { "type": "RestartTweenOnEnable" } ] })");
    ASSERT_NE(o, nullptr);
    ASSERT_TRUE(o->GetComponent<RestartTweenOnEnable>()->tweenAnimation);  // taken from its object
    Transform& t = o->GetTransform();
    h.StepSeconds(0.25);
    EXPECT_NEAR(t.LocalPosition().x, 2, 1e-3);
    h.StepSeconds(0.5);
    EXPECT_NEAR(t.LocalPosition().x, 3, 1e-4);
    // Made inactive after its end: active again, it starts over from where it first started.
    o->SetActive(false);
    h.Step();
    o->SetActive(true);
    // Read without a step in between: activation itself puts the object back at its start, so no
    // frame can show it at the old end.
    EXPECT_NEAR(t.LocalPosition().x, 1, 1e-4);
    h.StepSeconds(0.25);
    EXPECT_NEAR(t.LocalPosition().x, 2, 1e-3);
    // And in the middle of a run, too.
    o->SetActive(false);
    o->SetActive(true);
    EXPECT_NEAR(t.LocalPosition().x, 1, 1e-4);
    h.StepSeconds(0.5);
    // The end is still 3. A restart that took its relative end from where it found the object, at
    // x = 2, would finish at 4.
    EXPECT_NEAR(t.LocalPosition().x, 3, 1e-4);
    EXPECT_EQ(h.Log().Count(LogLevel::Error), 0);
}

TEST(TweenAnimation, FadesScalesAndTurnsFromContent) {
    et::Harness h(Options());
    SceneObject* fade = h.Spawn(R"({ "name": "Fade", "components": [
        { "type": "SpriteRenderer", "color": [1, 0.5, 0.25, 1] },
        { "type": "TweenAnimation", "animationType": "Fade", "endAlpha": 0.2, "duration": 0.5, "ease": "Linear" } ] })");
    SceneObject* grow = h.Spawn(R"({ "name": "Grow", "components": [
        { "type": "TweenAnimation", "animationType": "Scale", "endValue": [3, 3, 1], "duration": 0.5,
          "delay": 0.25, "ease": "Linear", "loops": 2, "loopType": "Yoyo" } ] })");
    SceneObject* turn = h.Spawn(R"({ "name": "Turn", "components": [
        { "type": "TweenAnimation", "animationType": "Rotate", "endValue": [0, 0, 90], "duration": 0.5,
          "ease": "Linear", "autoPlay": false } ] })");
    ASSERT_TRUE(fade && grow && turn);
    h.StepSeconds(0.5);
    Color faded = fade->GetComponent<SpriteRenderer>()->color;
    // The alpha is set to 0 on both sides so that only red, green and blue are compared: a fade
    // must leave them as the content wrote them.
    EXPECT_EQ((Color{faded.r, faded.g, faded.b, 0}), (Color{1, 0.5f, 0.25f, 0}));
    EXPECT_NEAR(faded.a, 0.2f, 1e-5);
    EXPECT_TRUE(Near(grow->GetTransform().LocalScale(), {2, 2, 1}, 1e-3f));  // half way after the delay
    EXPECT_EQ(turn->GetTransform().Rotation(), Quat::Identity());            // not played yet
    turn->GetComponent<TweenAnimation>()->Play();
    h.StepSeconds(0.5);
    // One second in, less the delay of 0.25 s, is 0.75 s: the first loop of 0.5 s is over and the
    // second, which runs backwards, is half done, so the scale is 2 again.
    EXPECT_TRUE(Near(grow->GetTransform().LocalScale(), {2, 2, 1}, 1e-3f));  // on its way back
    EXPECT_TRUE(Near(turn->GetTransform().EulerAngles(), {0, 0, 90}, 1e-2f));
    h.StepSeconds(0.5);
    // Two loops after the delay end at 1.25 s. An even number of yoyo loops finishes where it
    // started, at scale 1 and not at the end value of 3.
    EXPECT_TRUE(Near(grow->GetTransform().LocalScale(), {1, 1, 1}, 1e-4f));
    EXPECT_FALSE(grow->GetComponent<TweenAnimation>()->IsPlaying());
}

TEST(PersistentObject, ItsObjectOutlivesTheSceneItWasMadeIn) {
    et::TempDir content;
    content.Write("scenes/A.json",
                  R"({ "objects": [ { "name": "Kept", "components": [ { "type": "PersistentObject" } ] },
                                                       { "name": "Gone" } ] })");
    content.Write("scenes/B.json", R"({ "objects": [] })");
    et::HarnessOptions o = Options();
    o.contentDirs = {content.Path()};
    et::Harness h(o);
    ASSERT_TRUE(h.LoadScene("A"));
    // Held as Ref and not as plain pointers, because a Ref turns false once its object is
    // destroyed. That makes it possible to ask about both objects after the scene has changed.
    Ref<SceneObject> kept = h.Find("Kept"), gone = h.Find("Gone");
    ASSERT_TRUE(kept && gone);
    ASSERT_TRUE(h.LoadScene("B"));
    h.Step();
    EXPECT_TRUE(kept);
    EXPECT_FALSE(gone);
    EXPECT_TRUE(kept->GetScene()->IsPersistent());
}

// The labels a read-out gives in one drawn frame.
std::vector<Label> LabelsOf(LabelSource& source) {
    // Asks the source directly, without a frame. The text is made from the fields as they stand at
    // that moment, so a test can write a value into a read-out and see at once how it is
    // formatted.
    LabelList list;
    source.OnDrawLabels(list);
    return list.All();
}

TEST(DebugReadouts, TheFrameRateShowsTheLastFrameRoundedAndMeasuresTwiceASecond) {
    et::Harness h(Options());
    FPSCounter& fps = SceneObject::Create("Readouts")->AddComponent<FPSCounter>();
    h.Step();
    std::vector<Label> labels = LabelsOf(fps);
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels[0].text, "FPS: 60");
    // The y axis runs upwards here, so the label's lower edge is at 1920 - 5 - 50 = 1865 and its
    // upper edge 5 pixels below the top of the screen.
    EXPECT_EQ(labels[0].rect, (Rect2{5, 1920 - 5 - 50, 200, 50}));  // 5 pixels from the top-left corner
    EXPECT_EQ(labels[0].fontSize, 25);
    EXPECT_EQ(labels[0].color, Color::Black());
    EXPECT_EQ(labels[0].style, FontStyle::Bold);
    EXPECT_EQ(labels[0].depth, 2);

    h.GetEngine().GetClock().SetFixedStep(1.0 / 24);
    // Five frames of 1/24 s are about 0.21 s. The half second after them is sure to take in a new
    // measurement, made wholly at the slower rate.
    h.Step(5);  // under half a second: the last measurement stands
    EXPECT_EQ(LabelsOf(fps)[0].text, "FPS: 60");
    h.StepSeconds(0.5);
    EXPECT_EQ(LabelsOf(fps)[0].text, "FPS: 24");
    // Halves go to the even whole number.
    for (auto [value, text] : {std::pair{60.5f, "FPS: 60"}, {61.5f, "FPS: 62"}, {59.49f, "FPS: 59"}}) {
        // Written straight into the field to test the rounding alone; no step follows that could
        // measure again and overwrite it.
        fps.fps = value;
        EXPECT_EQ(LabelsOf(fps)[0].text, text);
    }
}

TEST(DebugReadouts, TheMemoryShowsTheHeapInMegabytesWithOneDecimalBelowTheFrameRate) {
    et::Harness h(Options());
    MemoryUsageCounter& memory = SceneObject::Create("Readouts")->AddComponent<MemoryUsageCounter>();
    h.Step();
    double megabytes = static_cast<double>(Device::HeapInUse()) / (1 << 20);
    // The heap can change between the component's measurement and the one made here, so the two
    // need to agree only to within a megabyte.
    EXPECT_NEAR(memory.memoryUsage, megabytes, 1);
    std::vector<Label> labels = LabelsOf(memory);
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_TRUE(std::regex_match(labels[0].text, std::regex(R"(RAM: \d+\.\d MB)"))) << labels[0].text;
    // 1920 - 35 - 50 = 1835, which is 30 pixels lower than the frame-rate label.
    EXPECT_EQ(labels[0].rect, (Rect2{5, 1920 - 35 - 50, 200, 50}));
    // A made-up value also serves as a marker: as long as it stands, no new measurement has been
    // made. It is still there after 0.9 s and gone after 1.1 s.
    memory.memoryUsage = 123.44f;
    EXPECT_EQ(LabelsOf(memory)[0].text, "RAM: 123.4 MB");
    // Measured again once a second.
    h.StepSeconds(0.9);
    EXPECT_FLOAT_EQ(memory.memoryUsage, 123.44f);
    h.StepSeconds(0.2);
    EXPECT_NEAR(memory.memoryUsage, megabytes, 1);
}

TEST(DebugReadouts, ADevelopmentRunPlacesBothReadoutsForTheWholeRunAndAShippedRunNone) {
    for (bool dev : {true, false}) {
        SCOPED_TRACE(dev ? "development run" : "shipped run");
        et::TempDir scratch;
        scratch.Write("scenes/Load.json", R"({ "objects": [] })");
        scratch.Write("scenes/Game.json", R"({ "objects": [] })");
        scratch.Write("scenes/Home.json", R"({ "objects": [] })");
        et::HarnessOptions o = Options(dev);
        o.contentDirs = {scratch.Path(), TRINKIT_SOURCE_CONTENT};
        o.openStore = true;
        // The instance is static and outlives a harness. It is cleared before each run, so that
        // the shipped run does not find what the development run made, and once more after the
        // loop for the tests that follow.
        GameData::SetInstance(nullptr);
        et::Harness h(o);
        ASSERT_TRUE(h.LoadScene("Load"));  // where a shipped app's core may be made
        BeforeFirstScene({dev, "Game"});
        // Two more scenes are loaded after the start. The count over all objects then shows that
        // the read-outs survive a change of scene and that no scene adds a second pair.
        ASSERT_TRUE(h.LoadScene("Game"));
        ASSERT_TRUE(h.LoadScene("Home"));
        h.Step();
        int fps = 0, memory = 0;
        h.GetWorld().ForEachObject([&](SceneObject& object) {
            fps += static_cast<int>(object.GetComponents<FPSCounter>().size());
            memory += static_cast<int>(object.GetComponents<MemoryUsageCounter>().size());
            return true;
        });
        EXPECT_EQ(fps, dev ? 1 : 0);
        EXPECT_EQ(memory, dev ? 1 : 0);
        EXPECT_EQ(h.Log().Count(LogLevel::Error), 0);
    }
    GameData::SetInstance(nullptr);
}

}  // namespace
