/*
 * These tests pin down how an orthographic camera maps between screen pixels and world units, on a
 * portrait screen of 1080 x 1920 set through the harness. A screen point counts from the bottom
 * left, and its z is the distance in front of the camera. Each test builds its cameras as
 * components of scene objects, then compares conversions with values worked out by hand. The later
 * tests cover what rests on that mapping: picking rays, the choice of main camera, aiming at a
 * named object and reading a camera from JSON.
 */
#include "engine/render/camera.h"

#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/device/device.h"
#include "engine/testing/testing.h"
#include "engine/ui/object_screen_point.h"

namespace engine {
namespace {

class CameraTest : public ::testing::Test {
  protected:
    static testing::HarnessOptions Options() {
        testing::HarnessOptions o;
        o.openStore = false;
        o.screenWidth = 1080;
        o.screenHeight = 1920;
        return o;
    }
    // The size is half the visible height, so the default of 5 shows 10 units vertically and 10 *
    // 1080 / 1920 = 5.625 across.
    Camera& MakeCamera(const char* name = "Main Camera", Vec3 at = {0, 0, -10}, float size = 5) {
        SceneObject* o = SceneObject::Create(name);
        o->GetTransform().SetPosition(at);
        Camera& c = o->AddComponent<Camera>();
        c.orthographicSize = size;
        return c;
    }
    testing::Harness h{Options()};
};

TEST_F(CameraTest, ScreenCornersSpanTheVisibleArea) {
    Camera& c = MakeCamera("cam", {1, 2, -10}, 8);
    // 1080 x 1920: the visible height is 16 units, the width 9.
    EXPECT_TRUE(NearlyEqual(c.ScreenToWorldPoint({540, 960, 10}), Vec3(1, 2, 0)));
    EXPECT_TRUE(NearlyEqual(c.ScreenToWorldPoint({0, 0, 10}), Vec3(1 - 4.5f, 2 - 8, 0)));
    // A screen z of 0 lands at the camera's own depth, here -10, where the 10 above reached world
    // depth 0.
    EXPECT_TRUE(NearlyEqual(c.ScreenToWorldPoint({1080, 1920, 0}), Vec3(1 + 4.5f, 2 + 8, -10)));
    EXPECT_TRUE(NearlyEqual(c.WorldToScreenPoint({1 + 4.5f, 2, 5}), Vec3(1080, 960, 15), 1e-3f));
    EXPECT_FLOAT_EQ(Camera::Aspect(), 1080.0f / 1920.0f);
}

TEST_F(CameraTest, ScreenAndWorldRoundTrip) {
    Camera& plain = MakeCamera("plain");
    Camera& turned = MakeCamera("turned", {3, -1, -5}, 2.5f);
    turned.GetTransform().SetEulerAngles({0, 0, 30});
    for (Camera* c : {&plain, &turned}) {
        // The last point lies outside the screen on purpose: conversions must extrapolate, not
        // clamp to the edges.
        for (Vec3 screen : {Vec3{0, 0, 0}, Vec3{123, 1777, 4}, Vec3{1080, 960, 10}, Vec3{-50, 2500, 1}}) {
            Vec3 world = c->ScreenToWorldPoint(screen);
            EXPECT_TRUE(NearlyEqual(c->WorldToScreenPoint(world), screen, 1e-2f)) << c->Name();
        }
        for (Vec3 world : {Vec3{0, 0, 0}, Vec3{-2.5f, 4, 3}}) {
            EXPECT_TRUE(NearlyEqual(c->ScreenToWorldPoint(c->WorldToScreenPoint(world)), world, 1e-4f))
                << c->Name();
        }
    }
    // A camera turned by 30 degrees sees the screen's right as a direction turned by 30 degrees.
    Vec3 right = turned.ScreenToWorldPoint({1080, 960, 0}) - turned.ScreenToWorldPoint({540, 960, 0});
    // Dividing y by x cancels the half width of the view, leaving only the tangent of the turn.
    EXPECT_NEAR(right.y / right.x, std::tan(30 * kDegToRad), 1e-4);
}

TEST_F(CameraTest, TheScreenSizeComesFromTheDevice) {
    Camera& c = MakeCamera();
    Vec3 corner = c.ScreenToWorldPoint({1080, 1920, 10});
    // Resized after the camera exists, so a size cached at creation would fail here. The height
    // stays 10 units while the width falls from 5.625 to 4.5.
    h.GetEngine().GetDevice().SetScreenSize(1080, 2400);  // a 9:20 screen: narrower view
    Vec3 tall = c.ScreenToWorldPoint({1080, 2400, 10});
    EXPECT_FLOAT_EQ(corner.y, tall.y);
    EXPECT_LT(tall.x, corner.x);
    EXPECT_NEAR(c.ViewSize().x, 10 * 1080.0f / 2400.0f, 1e-5);
}

TEST_F(CameraTest, RayStartsOnTheNearPlaneAlongTheViewAxis) {
    Camera& c = MakeCamera("cam", {0, 0, -10});
    c.nearClip = 0.5f;
    Ray r = c.ScreenPointToRay({540, 960, 0});
    EXPECT_TRUE(NearlyEqual(r.origin, Vec3(0, 0, -9.5f)));
    EXPECT_TRUE(NearlyEqual(r.direction, Vec3(0, 0, 1)));
    // Looking straight along depth, the ray's 2D direction is zero.
    EXPECT_EQ(r.direction.XY(), Vec2(0, 0));
}

TEST_F(CameraTest, MainIsTheFirstActiveEnabledCamera) {
    EXPECT_EQ(Camera::Main(), nullptr);
    Camera& off = MakeCamera("off");
    off.Owner().SetActive(false);
    Camera& disabled = MakeCamera("disabled");
    disabled.SetEnabled(false);
    EXPECT_EQ(Camera::Main(), nullptr);
    Camera& second = MakeCamera("second");
    EXPECT_EQ(Camera::Main(), &second);
    // The camera made earlier takes over again once active, even though another was main in the
    // meantime.
    off.Owner().SetActive(true);
    EXPECT_EQ(Camera::Main(), &off);
}

TEST_F(CameraTest, ObjectScreenPointAimsThroughTheMainCamera) {
    MakeCamera();
    SceneObject* target = SceneObject::Create("target");
    target->GetTransform().SetPosition({2.25f, -5, 0});
    SceneObject* child = SceneObject::Create("child", &target->GetTransform());
    // Local to the target at y -5, so the child's world y is 5, the top edge of the view.
    child->GetTransform().SetLocalPosition({0, 10, 0});
    Vec2 at;
    std::string error;
    ASSERT_TRUE(ObjectScreenPoint("target", at, error)) << error;
    EXPECT_NEAR(at.x, 972, 1e-2);  // the view is 5.625 wide: 2.25 is 0.4 of it right of the centre
    EXPECT_NEAR(at.y, 0, 1e-2);
    ASSERT_TRUE(ObjectScreenPoint("target/child", at, error)) << error;
    EXPECT_NEAR(at.y, 1920, 1e-2);
    EXPECT_FALSE(ObjectScreenPoint("nobody", at, error));
    EXPECT_NE(error.find("nobody"), std::string::npos);
}

TEST_F(CameraTest, ReadFromContent) {
    SceneObject* o = h.Spawn(R"({"name": "cam", "components": [
        {"type": "Camera", "orthographicSize": 6.4, "nearClip": 0.1, "background": [0, 0, 1, 1]}]})");
    ASSERT_NE(o, nullptr);
    Camera* c = o->GetComponent<Camera>();
    ASSERT_NE(c, nullptr);
    EXPECT_FLOAT_EQ(c->OrthographicSize(), 6.4f);
    EXPECT_FLOAT_EQ(c->NearClipPlane(), 0.1f);
    EXPECT_EQ(c->background, Color(0, 0, 1, 1));
}

}  // namespace
}  // namespace engine
