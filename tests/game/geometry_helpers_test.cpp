// The common library's geometry, transform and rendering helpers: point sequences, single-axis
// setters, children destruction, UI rectangle offsets, transparent borders, canvas conversions,
// the over-UI test, the debug table and the routine helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite.h"
#include "engine/scene/scene_manager.h"
#include "engine/testing/testing.h"
#include "engine/testing/testing_input.h"
#include "engine/ui/ui_rect.h"
#include "game/common/extensions/async_operation_extensions.h"
#include "game/common/extensions/routine_extensions.h"
#include "game/common/extensions/scene_object_extensions.h"
#include "game/common/extensions/texture2d_extensions.h"
#include "game/common/extensions/transform_extensions.h"
#include "game/common/extensions/ui_rect_extensions.h"
#include "game/common/utils/gizmos_utils.h"
#include "game/common/utils/path_utils.h"
#include "game/common/utils/pointer_utils.h"
#include "game/common/utils/vector_utils.h"
#include "support/pixels.h"
#include "support/ui_fixtures.h"

using namespace engine;
using game::PathUtils;
namespace et = engine::testing;

namespace {

::testing::AssertionResult Near(Vec3 got, Vec3 want, float eps = 1e-5f) {
    // On failure the message carries both vectors, which a plain true-or-false check would not
    // show.
    if (NearlyEqual(got, want, eps)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << got.x << ", " << got.y << ", " << got.z << "), want ("
                                         << want.x << ", " << want.y << ", " << want.z << ")";
}
::testing::AssertionResult Near(Vec2 got, Vec2 want, float eps = 1e-5f) {
    return Near(Vec3(got), Vec3(want), eps);
}

// Harness options for tests that need no store; devRun matters only to the debug line tests, which
// compare a development run with a shipped one.
et::HarnessOptions Options(bool devRun = false) {
    et::HarnessOptions o;
    o.openStore = false;
    o.devRun = devRun;
    return o;
}

// The point of a quadratic curve at t, worked out by hand.
Vec3 Quadratic(Vec3 p0, Vec3 p1, Vec3 p2, float t) {
    // The weights (1-t)^2, 2t(1-t) and t^2 add up to 1; at t = 0.5 they are 0.25, 0.5 and 0.25, so
    // the middle point lies halfway between the control point and the midpoint of the ends.
    return p0 * ((1 - t) * (1 - t)) + p1 * (2 * t * (1 - t)) + p2 * (t * t);
}

// The last argument works as the circle's full width: 2 puts the points at distance 1 from the
// centre, and 4 puts them at distance 2.
TEST(PathUtils, CirclesStartOnTheXSideAndRunCounterClockwiseAtHalfTheRadius) {
    const Vec2 ring[] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    std::vector<Vec2> flat = PathUtils::Circle({0, 0}, 4, 2);
    ASSERT_EQ(flat.size(), 4u);
    for (size_t i = 0; i < 4; ++i) EXPECT_TRUE(Near(flat[i], ring[i])) << i;
    // Around another centre, in each plane of space: the third coordinate is the centre's.
    const Vec3 c{10, 20, 30};
    std::vector<Vec3> xy = PathUtils::CircleXY(c, 4, 2), yz = PathUtils::CircleYZ(c, 4, 2),
                      zx = PathUtils::CircleZX(c, 4, 2);
    ASSERT_EQ(xy.size(), 4u);
    ASSERT_EQ(yz.size(), 4u);
    ASSERT_EQ(zx.size(), 4u);
    // The first axis in each function's name takes the cosine part and the second the sine part.
    // For ZX that means z gets r.x and x gets r.y, so its first point lies on the z side.
    for (size_t i = 0; i < 4; ++i) {
        Vec2 r = ring[i];
        EXPECT_TRUE(Near(xy[i], {c.x + r.x, c.y + r.y, c.z})) << i;
        EXPECT_TRUE(Near(yz[i], {c.x, c.y + r.x, c.z + r.y})) << i;
        EXPECT_TRUE(Near(zx[i], {c.x + r.y, c.y, c.z + r.x})) << i;
    }
    // Evenly spaced: 6 points are 60 degrees apart.
    std::vector<Vec2> six = PathUtils::Circle({0, 0}, 6, 4);
    // The second of six points lies at 60 degrees and distance 2, about (1, 1.732).
    EXPECT_TRUE(Near(six[1], {std::cos(kPi / 3) * 2, std::sin(kPi / 3) * 2}));
    EXPECT_TRUE(PathUtils::Circle({1, 1}, 0, 2).empty());
}

// The points are spread evenly over t with both ends included: three points sit at t = 0, 0.5 and
// 1, and five are 0.25 apart. The end points are compared exactly, the ones between with a
// tolerance.
TEST(PathUtils, BezierCurvesRunFromTheFirstControlPointToTheLast) {
    const Vec3 q[] = {{0, 0, 0}, {1, 2, 0}, {2, 0, 4}};
    std::vector<Vec3> three = PathUtils::QuadraticBezier(3, q);
    ASSERT_EQ(three.size(), 3u);
    EXPECT_EQ(three[0], q[0]);
    EXPECT_TRUE(Near(three[1], {1, 1, 1}));  // t = 0.5
    EXPECT_EQ(three[2], q[2]);
    std::vector<Vec3> five = PathUtils::QuadraticBezier(5, q);
    EXPECT_TRUE(Near(five[1], Quadratic(q[0], q[1], q[2], 0.25f)));

    const Vec3 c[] = {{0, 0, 0}, {0, 3, 0}, {3, 3, 0}, {3, 0, 0}, {99, 99, 99}};  // the fifth is not used
    std::vector<Vec3> cubic = PathUtils::CubicBezier(3, c);
    ASSERT_EQ(cubic.size(), 3u);
    EXPECT_EQ(cubic[0], c[0]);
    // At t = 0.5 the cubic weights are 1/8, 3/8, 3/8 and 1/8: x = 3 * 3/8 + 3 * 1/8 = 1.5 and y =
    // 3 * 3/8 + 3 * 3/8 = 2.25.
    EXPECT_TRUE(Near(cubic[1], {1.5f, 2.25f, 0}));
    EXPECT_EQ(cubic[2], c[3]);

    // One point is the start; none is none.
    EXPECT_EQ(PathUtils::QuadraticBezier(1, q), std::vector<Vec3>{q[0]});
    EXPECT_EQ(PathUtils::CubicBezier(1, c), std::vector<Vec3>{c[0]});
    EXPECT_TRUE(PathUtils::QuadraticBezier(0, q).empty());
}

// Too few control points and negative amounts are errors, unlike an amount of 0, which is a valid
// request for an empty list. The harness is here for its log.
TEST(PathUtils, ArgumentErrorsAreLoggedAndGiveNoPoints) {
    et::Harness h(Options());
    const Vec3 two[] = {{0, 0, 0}, {1, 1, 1}};
    EXPECT_TRUE(PathUtils::QuadraticBezier(5, two).empty());
    EXPECT_TRUE(PathUtils::CubicBezier(5, std::vector<Vec3>(3)).empty());
    EXPECT_TRUE(PathUtils::Circle({0, 0}, -1, 1).empty());
    EXPECT_TRUE(PathUtils::CircleXY({0, 0, 0}, -4, 1).empty());
    // One error for each of the four calls above: two points where the quadratic curve needs
    // three, three where the cubic needs four, and two negative amounts.
    EXPECT_EQ(h.Log().Count(LogLevel::Error), 4);
    EXPECT_TRUE(h.Log().ContainsSubstring("QuadraticBezier needs 3 control points, not 2"));
}

TEST(PathUtils, SideCurvesBowToTheRightOfTheirDirectionAndToTheLeftForANegativeSide) {
    et::Harness h(Options());
    // From (0,0) to (2,0): right of travel is -y. With centerWeight 0.5 the control point sits on
    // the midpoint pushed by sideWeight; the curve's middle point lies halfway to it.
    std::vector<Vec3> right = PathUtils::SideCurveXY({0, 0, 0}, {2, 0, 0}, 3, 1, 2, 0.5f);
    std::vector<Vec3> left = PathUtils::SideCurveXY({0, 0, 0}, {2, 0, 0}, 3, -1, 2, 0.5f);
    ASSERT_EQ(right.size(), 3u);
    // The control point is (1, -2), so the curve's middle is 0.5 * (1, -2) + 0.25 * (2, 0) = (1,
    // -1). The left curve mirrors it to (1, 1).
    EXPECT_TRUE(Near(right[1], Quadratic({0, 0, 0}, {1, -2, 0}, {2, 0, 0}, 0.5f)));
    EXPECT_TRUE(Near(left[1], Quadratic({0, 0, 0}, {1, 2, 0}, {2, 0, 0}, 0.5f)));
    EXPECT_EQ(right.front(), (Vec3{0, 0, 0}));
    EXPECT_EQ(right.back(), (Vec3{2, 0, 0}));
    // Side 0 counts as the right; equal ends have no direction, so no push.
    EXPECT_EQ(PathUtils::SideCurveXY({0, 0, 0}, {2, 0, 0}, 3, 0, 2, 0.5f), right);
    EXPECT_TRUE(Near(PathUtils::SideCurveXY({1, 1, 0}, {1, 1, 0}, 3, 1, 5, 0.5f)[1], {1, 1, 0}));
    // Checked before the call with too few points, so that the warning found below can only come
    // from that call.
    EXPECT_EQ(h.Log().Count(LogLevel::Warning), 0);

    // An amount below 3 is raised to 3 with a warning instead of being refused, so the result
    // equals the curve asked for with 3.
    std::vector<Vec3> tooFew = PathUtils::SideCurveXY({0, 0, 0}, {2, 0, 0}, 2, 1, 2, 0.5f);
    EXPECT_EQ(tooFew.size(), 3u);
    EXPECT_EQ(tooFew, right);
    EXPECT_TRUE(h.Log().Contains(LogLevel::Warning, "The minimum value of amount must be 3"));
}

// The sinking depends on the horizontal direction alone: an end to the right lowers the control
// point, an end to the left raises it, and no horizontal distance leaves it unmoved.
TEST(PathUtils, SankCurvesSinkTowardsARightEndAndRiseTowardsALeftOne) {
    et::Harness h(Options());
    struct Case {
        // The control point takes its x from halfway between the ends, but its y from the start: 0
        // - 1 = -1 in the first case, 1 + 1 = 2 in the second, and an unchanged 1 in the third.
        Vec3 start, end, control;
    } cases[] = {
        {{0, 0, 0}, {2, 1, 0}, {1, -1, 0}},
        {{2, 1, 0}, {0, 0, 0}, {1, 2, 0}},
        {{1, 1, 0}, {1, 5, 0}, {1, 1, 0}},  // straight up: no offset
    };
    for (const Case& c : cases) {
        std::vector<Vec3> points = PathUtils::SankCurveXY(c.start, c.end, 3, 1, 0.5f);
        ASSERT_EQ(points.size(), 3u);
        EXPECT_EQ(points.front(), c.start);
        EXPECT_EQ(points.back(), c.end);
        // For the first case the middle point is 0.5 * (1, -1) + 0.25 * (2, 1) = (1, -0.25).
        EXPECT_TRUE(Near(points[1], Quadratic(c.start, c.control, c.end, 0.5f)));
    }
    // A negative amount is raised to 3 as well, with one warning; the three curves above, asked
    // for with exactly 3, add none to the count.
    EXPECT_EQ(PathUtils::SankCurveXY({0, 0, 0}, {2, 1, 0}, -3, 1, 0.5f).size(), 3u);
    EXPECT_EQ(h.Log().Count(LogLevel::Warning, "The minimum value of amount must be 3"), 1);
}

// The parent is both moved by 10 and scaled by 2, so world and local values differ on each axis.
// The object starts at local (1, 2, 3), which is world (12, 14, 16).
TEST(TransformExtensions, EachSetterChangesOneAxisOfItsOwnVector) {
    et::Harness h(Options());
    SceneObject* parent = SceneObject::Create("parent");
    parent->GetTransform().SetPosition({10, 10, 10});
    parent->GetTransform().SetLocalScale({2, 2, 2});
    Transform& t = SceneObject::Create("o", &parent->GetTransform())->GetTransform();
    t.SetLocalPosition({1, 2, 3});
    t.SetLocalScale({1, 2, 3});
    namespace TE = game::TransformExtensions;

    TE::ChangePositionX(t, 0);  // world x 12 -> 0: local x -5
    EXPECT_TRUE(Near(t.Position(), {0, 14, 16}));
    TE::ChangePositionY(t, 4);
    TE::ChangePositionZ(t, 6);
    EXPECT_TRUE(Near(t.Position(), {0, 4, 6}));
    // World back to local is (world - 10) / 2 on each axis: (0 - 10) / 2 = -5, (4 - 10) / 2 = -3
    // and (6 - 10) / 2 = -2.
    EXPECT_TRUE(Near(t.LocalPosition(), {-5, -3, -2}));
    TE::ChangeLocalPositionZ(t, 7);
    EXPECT_TRUE(Near(t.LocalPosition(), {-5, -3, 7}));

    TE::ChangeScaleX(t, 4);
    TE::ChangeScaleZ(t, 5);
    // The scale setters write the local scale, so the parent's factor of 2 does not appear in
    // these numbers.
    EXPECT_EQ(t.LocalScale(), (Vec3{4, 2, 5}));
    TE::ChangeScaleY(t, 1);
    EXPECT_EQ(t.LocalScale(), (Vec3{4, 1, 5}));

    TE::ChangeRotationZ(t, 30);
    EXPECT_TRUE(Near(t.EulerAngles(), {0, 0, 30}, 1e-3f));
    // X and y are set after z and must leave its 30 degrees in place, so the last check sees all
    // three angles together.
    TE::ChangeRotationX(t, 20);
    TE::ChangeRotationY(t, 45);
    EXPECT_TRUE(Near(t.EulerAngles(), {20, 45, 30}, 1e-3f));
}

TEST(TransformExtensions, GlobalScaleDividesOutTheParentsScale) {
    et::Harness h(Options());
    SceneObject* root = SceneObject::Create("root");
    root->GetTransform().SetLocalScale({2, 4, 0.5f});
    SceneObject* mid = SceneObject::Create("mid", &root->GetTransform());
    mid->GetTransform().SetLocalScale({3, 1, 2});
    Transform& t = SceneObject::Create("o", &mid->GetTransform())->GetTransform();
    t.SetLocalScale({7, 7, 7});
    game::TransformExtensions::ChangeGlobalScale(t, {3, 2, 1});
    // The ancestors scale by (2 * 3, 4 * 1, 0.5 * 2) = (6, 4, 1), so the local scale must become
    // (3/6, 2/4, 1/1) = (0.5, 0.5, 1). The earlier 7s are replaced and do not enter the result.
    EXPECT_TRUE(Near(t.LossyScale(), {3, 2, 1}));
    EXPECT_TRUE(Near(t.LocalScale(), {0.5f, 0.5f, 1}));
}

TEST(TransformExtensions, ChildrenGoAtTheFrameEndOrAtOnce) {
    et::Harness h(Options());
    Transform& parent = SceneObject::Create("parent")->GetTransform();
    // Four children, each with a child of its own, so that a loop that skips entries while the
    // list shrinks would leave some behind. The returned references turn false once their objects
    // are destroyed.
    auto addChildren = [&] {
        std::vector<Ref<SceneObject>> children;
        for (int i = 0; i < 4; ++i) {
            SceneObject* c = SceneObject::Create("child" + std::to_string(i), &parent);
            SceneObject::Create("grandchild", &c->GetTransform());
            children.emplace_back(c);
        }
        return children;
    };
    std::vector<Ref<SceneObject>> later = addChildren();
    game::TransformExtensions::DestroyChildren(parent);
    EXPECT_EQ(parent.ChildCount(), 4u);  // still there during this frame
    h.Step();
    EXPECT_EQ(parent.ChildCount(), 0u);
    for (const auto& c : later) EXPECT_FALSE(c);

    std::vector<Ref<SceneObject>> now = addChildren();
    // No step follows: both the child list and the references must already be empty when the call
    // returns.
    game::TransformExtensions::DestroyChildrenImmediate(parent);
    EXPECT_EQ(parent.ChildCount(), 0u);
    for (const auto& c : now) EXPECT_FALSE(c);
    // Only the children go; the parent itself stays alive.
    EXPECT_TRUE(parent.Owner().IsAlive());
}

class UiRectExtensionsTest : public ::testing::Test {
  protected:
    UiRectExtensionsTest() : h(Options()) {
        // A 400 x 200 panel in the middle of the canvas, with a stretched child inside it.
        h.Spawn(uitest::Canvas(uitest::Box("Panel", 0, 0, 400, 200, "", uitest::Box("Child", 0, 0, 0, 0))));
        child = h.Find("Canvas/Panel/Child")->GetComponent<UIRect>();
        // The anchors sit on the panel's opposite corners and the box has no size of its own, so
        // the child fills the 400 x 200 panel with all its offsets at zero.
        child->anchorMin = {0, 0};
        child->anchorMax = {1, 1};
        h.Step();
    }
    et::Harness h;
    UIRect* child = nullptr;
};

TEST_F(UiRectExtensionsTest, OffsetsAreSetFromTheEdgesWithRightAndTopAsInsets) {
    namespace UE = game::UiRectExtensions;
    UE::ChangeLeft(*child, 10);
    UE::ChangeBottom(*child, 20);
    UE::ChangeRight(*child, 10);
    UE::ChangeTop(*child, 30);
    EXPECT_EQ(child->OffsetMin(), (Vec2{10, 20}));
    // Right and top are given as distances inwards from the panel's edge but stored negated, as
    // the offset of the upper right corner.
    EXPECT_EQ(child->OffsetMax(), (Vec2{-10, -30}));
    // The width is 400 - 10 - 10 = 380 and the height 200 - 20 - 30 = 150.
    EXPECT_TRUE(Near(child->Size(), {380, 150}));
    // Changing one offset keeps the other corner where it was.
    UE::ChangeRight(*child, 50);
    EXPECT_EQ(child->OffsetMin(), (Vec2{10, 20}));
    EXPECT_EQ(child->OffsetMax(), (Vec2{-50, -30}));
}

TEST_F(UiRectExtensionsTest, AnchorsMoveTheRectangleAndAnchoredPositionsKeepTheOtherAxis) {
    namespace UE = game::UiRectExtensions;
    UE::ChangeAnchorMinX(*child, 0.5f);
    UE::ChangeAnchorMaxY(*child, 0.5f);
    EXPECT_EQ(child->anchorMin, (Vec2{0.5f, 0}));
    EXPECT_EQ(child->anchorMax, (Vec2{1, 0.5f}));
    // The anchors now span x from 0.5 to 1 of 400 and y from 0 to 0.5 of 200, and with zero
    // offsets the child is exactly that large.
    EXPECT_TRUE(Near(child->Size(), {200, 100}));
    // The pivot (the centre) sits at the centre of the right half's lower half: (100, -50).
    EXPECT_TRUE(Near(child->GetTransform().LocalPosition(), {100, -50, 0}));
    UE::ChangeAnchorMaxX(*child, 0.5f);
    UE::ChangeAnchorMinY(*child, 0.5f);
    // All the anchors meet at the panel's centre, and a rectangle with zero offsets shrinks to
    // that point.
    EXPECT_TRUE(Near(child->Size(), {0, 0}));
    EXPECT_TRUE(Near(child->GetTransform().LocalPosition(), {0, 0, 0}));

    UE::ChangeAnchorPosX(*child, 15);
    UE::ChangeAnchorPosY(*child, -5);
    // The second x replaces the 15 rather than adding to it, and the y set in between has to
    // survive.
    UE::ChangeAnchorPosX(*child, 25);
    EXPECT_EQ(child->AnchoredPosition(), (Vec2{25, -5}));
    // With both anchors on the panel's centre, the anchored position and the local position are
    // the same.
    EXPECT_TRUE(Near(child->GetTransform().LocalPosition(), {25, -5, 0}));
}

// A picture of the given size with opaque pixels at the given places.
SpritePixels Picture(int w, int h, std::initializer_list<std::pair<int, int>> opaque, uint8_t alpha = 255) {
    SpritePixels p;
    p.width = w;
    p.height = h;
    p.argb.assign(static_cast<size_t>(w * h), 0x00FFFFFFu);  // white, but fully transparent
    // Pixels lie row by row, with row 0 as the bottom one: (3, 1) in a picture 10 wide is index
    // 13. Alpha is the top byte.
    for (auto [x, y] : opaque) p.argb[static_cast<size_t>(y * w + x)] = (uint32_t{alpha} << 24) | 0x102030u;
    return p;
}

// Only alpha decides whether a line is transparent, so the white of the empty pixels must not
// count as content, while an alpha of 1 already ends a border.
TEST(Texture2DExtensions, BordersCountTheFullyTransparentLinesAtEachEdge) {
    namespace TX = game::Texture2DExtensions;
    struct Case {
        const char* what;
        SpritePixels picture;
        // The expected values follow from the outermost opaque pixels. For (3, 1) in 10 x 4 they
        // are left 3, right 10 - 1 - 3 = 6, bottom 1 and top 4 - 1 - 1 = 2. With no opaque pixel
        // at all, each border is the full width or height.
        int left, right, bottom, top;
    } cases[] = {
        {"one pixel at column 3 of 10, row 1 of 4", Picture(10, 4, {{3, 1}}), 3, 6, 1, 2},
        {"an alpha of 1 is not transparent", Picture(10, 4, {{3, 1}}, 1), 3, 6, 1, 2},
        {"fully transparent 8 x 8", Picture(8, 8, {}), 8, 8, 8, 8},
        {"the corners", Picture(5, 6, {{0, 0}, {4, 5}}), 0, 0, 0, 0},
        {"two pixels span the rows and columns between them", Picture(9, 9, {{2, 6}, {5, 3}}), 2, 3, 3, 2},
        {"empty", Picture(0, 0, {}), 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(TX::GetTransparentBorderLeftSize(c.picture), c.left);
        EXPECT_EQ(TX::GetTransparentBorderRightSize(c.picture), c.right);
        EXPECT_EQ(TX::GetTransparentBorderBottomSize(c.picture), c.bottom);
        EXPECT_EQ(TX::GetTransparentBorderTopSize(c.picture), c.top);
    }
}

TEST(Texture2DExtensions, BordersOfASpritesReadPixels) {
    et::TempDir dir;
    // A 40 x 20 picture whose drawing fills the columns 10..29 and, counted from the top, the rows 4..13.
    std::filesystem::path file =
        dir.Write("framed.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="20">)"
                                R"(<rect x="10" y="4" width="20" height="10" fill="#000"/></svg>)");
    std::string error;
    auto sprite = Sprite::FromFile(file.string(), &error);
    ASSERT_TRUE(sprite) << error;
    SpritePixels pixels;
    ASSERT_TRUE(sprite->ReadPixels(pixels, &error)) << error;
    EXPECT_EQ(game::Texture2DExtensions::GetTransparentBorderLeftSize(pixels), 10);
    EXPECT_EQ(game::Texture2DExtensions::GetTransparentBorderRightSize(pixels), 10);
    // The picture's 20 rows leave 4 above the drawing and 20 - 14 = 6 below it. The two differ on
    // purpose, so rows read upside down would swap them and fail.
    EXPECT_EQ(game::Texture2DExtensions::GetTransparentBorderTopSize(pixels), 4);
    EXPECT_EQ(game::Texture2DExtensions::GetTransparentBorderBottomSize(pixels), 6);
}

struct Marker : Component {};

TEST(SceneObjectExtensions, GetOrAddComponentAddsOnlyWhenMissing) {
    et::Harness h(Options());
    SceneObject* o = SceneObject::Create("o");
    Marker& added = game::SceneObjectExtensions::GetOrAddComponent<Marker>(*o);
    Marker& again = game::SceneObjectExtensions::GetOrAddComponent<Marker>(*o);
    // The same address twice, and a single component on the object, show that the second call
    // found the first one's component.
    EXPECT_EQ(&added, &again);
    EXPECT_EQ(o->GetComponents<Marker>().size(), 1u);
}

// The canvas keeps its reference size on one axis and grows on the other until it has the screen's
// aspect. World points are then given relative to the canvas centre.
TEST(VectorUtils, CanvasPositionsGrowTheReferenceToTheScreensAspect) {
    // A 1000 x 1000 screen and a camera of size 5 at the origin: 100 pixels to a unit.
    et::HarnessOptions o = Options();
    o.screenWidth = o.screenHeight = 1000;
    et::Harness h(o);
    SceneObject* cam = SceneObject::Create("Camera");
    cam->GetTransform().SetPosition({0, 0, -10});
    cam->AddComponent<Camera>();
    using game::VectorUtils;
    // A screen wider than 1080 x 1920: the canvas widens to 1920 x 1920, 1.92 canvas units a pixel.
    EXPECT_TRUE(Near(VectorUtils::WorldToCanvasCameraExpand({0, 0, 0}, 1080, 1920), {0, 0}, 1e-3f));
    // The point (1, 2) is 100 and 200 pixels from the screen's centre; times 1.92 that makes 192
    // and 384 canvas units.
    EXPECT_TRUE(Near(VectorUtils::WorldToCanvasCameraExpand({1, 2, 0}, 1080, 1920), {192, 384}, 1e-3f));
    // A screen narrower than 2000 x 1000: the canvas grows taller, to 2000 x 2000.
    EXPECT_TRUE(Near(VectorUtils::WorldToCanvasCameraExpand({-5, 5, 0}, 2000, 1000), {-1000, 1000}, 1e-2f));
    // The same aspect: the reference as it is.
    EXPECT_TRUE(Near(VectorUtils::WorldToCanvasCameraExpand({5, 0, 0}, 500, 500), {250, 0}, 1e-3f));

    // Back: a screen point at depth -5 in front of the camera.
    EXPECT_TRUE(Near(VectorUtils::CanvasCameraToWorld({600, 300}), {1, -2, -15}, 1e-4f));
    SceneObject* other = SceneObject::Create("Other");
    other->GetTransform().SetPosition({100, 0, 0});
    Camera& second = other->AddComponent<Camera>();
    // A size of 10 shows 20 units over 1000 pixels. The top centre pixel (500, 1000) is therefore
    // 10 units above this camera, at x = 100, and the depth of -5 counts from its z of 0.
    second.orthographicSize = 10;
    EXPECT_TRUE(Near(VectorUtils::CanvasCameraToWorld({500, 1000}, &second), {100, 10, -5}, 1e-4f));
}

TEST(VectorUtils, LookRotationTurnsTheForwardAxisAndKeepsUpUpright) {
    // Covers both ways along z and x, slanted directions, and straight up and down, where the
    // world's up is parallel to the direction and gives no sideways axis. Lengths vary because
    // only the direction should count.
    const Vec3 directions[] = {{0, 0, 1}, {0, 0, -1},  {1, 0, 0}, {-1, 0, 0},
                               {1, 2, 3}, {-3, 1, -2}, {0, 1, 0}, {0, -2, 0}};
    for (Vec3 d : directions) {
        SCOPED_TRACE(::testing::PrintToString(std::vector<float>{d.x, d.y, d.z}));
        Quat q = game::VectorUtils::LookRotation(d);
        EXPECT_TRUE(Near(q * Vec3{0, 0, 1}, d.Normalized(), 1e-4f));
        Vec3 up = q * Vec3{0, 1, 0};
        // Up stays in the plane of the world's up and the direction (no roll), and above the horizon.
        if (std::fabs(d.Normalized().y) < 0.999f) {
            // The cross product is the horizontal axis perpendicular to the upright plane through
            // d; a zero dot product means that the rotated up has not tilted out of that plane.
            EXPECT_NEAR(Vec3::Dot(Vec3::Cross({0, 1, 0}, d), up), 0, 1e-4f);
            EXPECT_GT(up.y, 0);
        }
    }
    // A zero vector has no direction to turn to, so the result is no rotation instead of NaNs from
    // normalizing it.
    EXPECT_EQ(game::VectorUtils::LookRotation({0, 0, 0}), Quat::Identity());
}

class OverUiTest : public ::testing::Test {
  protected:
    OverUiTest() : h(Options()) {
        // A 200 x 200 image in the middle of the 1080 x 1920 screen.
        h.Spawn(uitest::Canvas(uitest::Box("Button", 0, 0, 200, 200, uitest::Image(1, 1, 1))));
        h.Step();
    }
    // Sends one touch event and runs a frame so that it takes effect. The finger number ties the
    // down, move and up events of one touch together.
    void Touch(InputEvent::Kind kind, Vec2 at, int64_t finger) {
        InputEvent e;
        e.kind = kind;
        e.position = at;
        e.finger = finger;
        input::Push(e);
        h.Step();
    }
    et::Harness h;
};

// The image covers x 440 to 640 and y 860 to 1060, so (540, 960) and (560, 950) are on it while
// (100, 100) and (100, 1800) are off it.
TEST_F(OverUiTest, OnlyTheFirstTouchCountsAndAMouseNever) {
    EXPECT_FALSE(game::PointerUtils::IsOverUI());
    et::Press(h, {540, 960});  // the mouse over the image
    EXPECT_FALSE(game::PointerUtils::IsOverUI());
    et::Release(h, {540, 960});

    Touch(InputEvent::Kind::TouchDown, {540, 960}, 7);
    EXPECT_TRUE(game::PointerUtils::IsOverUI());
    Touch(InputEvent::Kind::TouchDown, {100, 100}, 8);  // a second finger off the UI
    EXPECT_TRUE(game::PointerUtils::IsOverUI());
    // The first finger leaves the image while still down. The answer follows its present position,
    // not the place where it was pressed.
    Touch(InputEvent::Kind::TouchMove, {100, 1800}, 7);
    EXPECT_FALSE(game::PointerUtils::IsOverUI());
    Touch(InputEvent::Kind::TouchUp, {100, 1800}, 7);
    h.Step();  // the first finger is gone: the second one is first now
    EXPECT_FALSE(game::PointerUtils::IsOverUI());
    // Finger 8 now counts as the first touch, so moving it onto the image changes the answer.
    Touch(InputEvent::Kind::TouchMove, {560, 950}, 8);
    EXPECT_TRUE(game::PointerUtils::IsOverUI());
}

TEST(GizmosUtils, ATableIsWidthPlusOneAndHeightPlusOneLinesInTheCentresPlane) {
    et::Harness h(Options(/*devRun=*/true));
    game::GizmosUtils::DrawTable(3, 2, {10, 20, 5}, {2, 1, 0}, Color{1, 0, 0});
    const std::vector<game::DebugLine>& lines = game::GizmosUtils::Lines();
    // Three cells across need four vertical lines and two cells up need three horizontal ones; the
    // vertical lines come first in the list.
    ASSERT_EQ(lines.size(), 4u + 3u);
    // Three cells of width 2 around x = 10 run from 7 to 13, and two cells of height 1 around y =
    // 20 run from 19 to 21.
    const float xs[] = {7, 9, 11, 13};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(lines[i].from, (Vec3{xs[i], 19, 5})) << i;
        EXPECT_EQ(lines[i].to, (Vec3{xs[i], 21, 5})) << i;
    }
    const float ys[] = {19, 20, 21};
    for (int j = 0; j < 3; ++j) {
        EXPECT_EQ(lines[4 + j].from, (Vec3{7, ys[j], 5})) << j;
        EXPECT_EQ(lines[4 + j].to, (Vec3{13, ys[j], 5})) << j;
    }
    EXPECT_EQ(lines[0].color, (Color{1, 0, 0}));
    h.Step();
    EXPECT_TRUE(game::GizmosUtils::Lines().empty());  // a frame's lines go with it

    // One cell over the limit refuses the whole table: no lines are added, and a single error is
    // logged.
    game::GizmosUtils::DrawTable(game::GizmosUtils::kMaxTableCells + 1, 1, {}, {1, 1, 1});
    EXPECT_TRUE(game::GizmosUtils::Lines().empty());
    EXPECT_EQ(h.Log().Count(LogLevel::Error), 1);
}

TEST(GizmosUtils, LinesAreDrawnOverTheWorldInDevelopmentRunsOnly) {
    for (bool dev : {true, false}) {
        SCOPED_TRACE(dev ? "development run" : "shipped run");
        et::Harness h(Options(dev));
        SceneObject* cam = SceneObject::Create("Camera");
        cam->GetTransform().SetPosition({0, 0, -10});
        cam->AddComponent<Camera>().background = Color::Black();
        h.Step();
        // A vertical line through x = 1 world unit: 192 pixels right of the centre.
        game::GizmosUtils::DrawLine({1, -2, 0}, {1, 2, 0}, Color{0, 1, 0});
        // A shipped run does not even collect the line, so the list is empty there and the pixel
        // below stays black.
        EXPECT_EQ(game::GizmosUtils::Lines().size(), dev ? 1u : 0u);
        Renderer* r = Renderer::Current();
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(testpixels::Near(r->PixelAt(540 + 192, 960), {0, 1, 0}), dev);
        // Five pixels beside the line the background shows, in both kinds of run, so the line is
        // thin and has not filled the picture.
        EXPECT_TRUE(testpixels::Near(r->PixelAt(540 + 192 + 5, 960), {0, 0, 0}));
    }
}

// Never ends by itself, so the count stands still only once the routine is stopped. The counter is
// shared and passed by value, which keeps it alive as long as the routine.
Routine CountFrames(std::shared_ptr<int> count) {
    for (;;) {
        ++*count;
        co_await NextFrame();
    }
}

TEST(RoutineExtensions, StartingAgainReplacesTheRunningRoutineAndAGoneHostDoesNothing) {
    et::Harness h(Options());
    Marker& host = SceneObject::Create("host")->AddComponent<Marker>();
    auto first = std::make_shared<int>(0), second = std::make_shared<int>(0);
    RoutineHandle running;
    game::RoutineExtensions::Start(running, CountFrames(first), &host);
    h.Step(2);
    // Starting runs the routine at once up to its first wait, which counts 1; the two steps add 2
    // more.
    EXPECT_EQ(*first, 3);
    game::RoutineExtensions::Start(running, CountFrames(second), &host);
    h.Step(2);
    EXPECT_EQ(*first, 3);  // stopped when the second started
    EXPECT_EQ(*second, 3);
    game::RoutineExtensions::Stop(running, &host);
    h.Step(2);
    EXPECT_EQ(*second, 3);
    EXPECT_FALSE(running.IsRunning());

    // A destroyed host: nothing runs, nothing is logged; stopping through it does nothing.
    Ref<Component> gone(&SceneObject::Create("gone")->AddComponent<Marker>());
    // The reference to the component turns null with its object, so the calls below see a missing
    // host, just like the explicit nullptr.
    DestroyImmediate(&gone->Owner());
    auto never = std::make_shared<int>(0);
    RoutineHandle none;
    game::RoutineExtensions::Start(none, CountFrames(never), gone);
    game::RoutineExtensions::Start(none, CountFrames(never), nullptr);
    game::RoutineExtensions::Stop(none, gone);
    h.Step();
    // A started routine would have counted immediately, so 0 shows that its body was never
    // entered.
    EXPECT_EQ(*never, 0);
    EXPECT_FALSE(none);
    // The log is checked as a whole, so a mere warning about the missing host would fail too.
    EXPECT_TRUE(h.Log().Entries().empty());
}

// Takes both pointers by value, because the routine outlives the call that creates it and sets the
// flag some frames later.
Routine AwaitLoad(std::shared_ptr<SceneLoad> load, std::shared_ptr<bool> done) {
    co_await game::AsyncOperationExtensions::ToTask(std::move(load));
    *done = true;
}

TEST(AsyncOperationExtensions, ASceneLoadCanBeAwaitedUntilItIsActive) {
    et::TempDir content;
    content.Write("scenes/Next.json", R"({ "objects": [ { "name": "Here" } ] })");
    et::HarnessOptions o = Options();
    o.contentDirs = {content.Path()};
    et::Harness h(o);
    Marker& host = SceneObject::Create("host")->AddComponent<Marker>();
    // The new scene replaces the current one, and the waiting routine runs on this host, so the
    // host has to survive the switch for the flag to be set.
    KeepAcrossSceneLoads(&host.Owner());
    auto done = std::make_shared<bool>(false);
    std::shared_ptr<SceneLoad> load = h.GetEngine().Scenes().LoadAsync("Next");
    ASSERT_TRUE(load);
    host.StartRoutine(AwaitLoad(load, done));
    EXPECT_FALSE(*done);
    // The load may take several frames; the limit of 100 turns one that never finishes into a
    // failed check instead of an endless loop.
    for (int i = 0; i < 100 && !*done; ++i) h.Step();
    EXPECT_TRUE(*done);
    EXPECT_TRUE(load->IsDone());
    EXPECT_NE(h.Find("Here"), nullptr);
    // An absent load is over at once.
    auto absent = std::make_shared<bool>(false);
    host.StartRoutine(AwaitLoad(nullptr, absent));
    // No step is run in between: awaiting a null load must not cost a frame.
    EXPECT_TRUE(*absent);
}

}  // namespace
