/*
 * Checks the geometry of canvases and UI rectangles by comparing computed numbers; no pixel is
 * read. The first tests call the canvas scale functions directly. The others spawn a canvas tree
 * from JSON, find elements by path and compare sizes, offsets, local positions and world corners
 * with values worked out by hand. Where a test calls Step, layout has run before the values are
 * read; where it reads right after a setter, the new value has to show without a step.
 */
#include <gtest/gtest.h>

#include "engine/content/content.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/device/device.h"
#include "engine/testing/testing.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_tree.h"
#include "support/ui_fixtures.h"

namespace {

using engine::Vec2;
using engine::Vec3;

// Returns a reference to the live component, so one taken before a resize can be read again after
// it. The path must lead to an object that has a UIRect, because both pointers are dereferenced.
engine::UIRect& RectOf(engine::testing::Harness& h, const std::string& path) {
    engine::SceneObject* o = h.Find(path);
    EXPECT_NE(o, nullptr) << path;
    return *o->GetComponent<engine::UIRect>();
}

TEST(Canvas, ScaleFactorMatchesWidthHeightOrBetween) {
    struct Case {
        Vec2 screen;
        float match;
        float scale;
    };
    // Match 0 takes the width ratio and 1 the height ratio: 1080 x 2400 gives 1080/1080 = 1 or
    // 2400/1920 = 1.25. Halfway is their geometric mean, not the average: ratios 2 and 1 give
    // sqrt(2), not 1.5.
    const Case cases[] = {
        {{1080, 1920}, 0, 1},     {{540, 960}, 0, 0.5f},
        {{540, 960}, 1, 0.5f},    {{1080, 2400}, 0, 1},
        {{1080, 2400}, 1, 1.25f}, {{2160, 1920}, 0, 2},
        {{2160, 1920}, 1, 1},     {{2160, 1920}, 0.5f, std::sqrt(2.0f)},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(engine::Canvas::ScaleFactorFor(c.screen, {1080, 1920}, c.match), c.scale, 1e-4f)
            << c.screen.x << "x" << c.screen.y << " match " << c.match;
}

// An expanding canvas fits its reference whole: a portrait layout keeps its size on a screen
// turned on its side, where matching the width would grow it with the width.
TEST(Canvas, AnExpandingCanvasFitsItsReferenceResolutionWhole) {
    struct Case {
        Vec2 screen;
        float scale;
    };
    // The smaller of the two ratios wins. 800 x 600 gives 800/1080 = 0.74 and 600/1920 = 0.3125,
    // so height decides; 1080 x 2400 gives 1 and 1.25, so width does.
    const Case cases[] = {{{540, 960}, 0.5f}, {{1080, 2400}, 1}, {{800, 600}, 0.3125f}, {{1536, 2048}, 2048.0f / 1920}};
    for (const auto& c : cases)
        EXPECT_NEAR(engine::Canvas::ExpandingScaleFactorFor(c.screen, {1080, 1920}), c.scale, 1e-4f)
            << c.screen.x << "x" << c.screen.y;
}

TEST(Canvas, CoversTheScreenSoElementPositionsArePixels) {
    engine::testing::Harness h({.screenWidth = 540, .screenHeight = 960});
    ASSERT_NE(h.Spawn(uitest::Canvas(uitest::Box("A", 100, -50, 200, 100))), nullptr);
    h.Step();
    auto* canvas = h.Find("Canvas")->GetComponent<engine::Canvas>();
    EXPECT_FLOAT_EQ(canvas->ScaleFactor(), 0.5f);
    // The canvas size is in canvas units, the screen divided by the scale: 540 / 0.5 = 1080 and
    // 960 / 0.5 = 1920.
    EXPECT_EQ(canvas->Size(), (Vec2{1080, 1920}));
    // The box's centre: screen centre + (100, -50) canvas units at half scale.
    EXPECT_TRUE(
        engine::NearlyEqual(h.Find("Canvas/A")->GetTransform().Position(), Vec3{270 + 50, 480 - 25, 0}));
    // Corner 0 is the bottom left and corner 2 the top right. At half scale the 200 x 100 box
    // covers 100 x 50 pixels around (320, 455).
    Vec3 corners[4];
    RectOf(h, "Canvas/A").WorldCorners(corners);
    EXPECT_TRUE(engine::NearlyEqual(corners[0], Vec3{270, 430, 0}));
    EXPECT_TRUE(engine::NearlyEqual(corners[2], Vec3{370, 480, 0}));
}

TEST(UIRect, LaysOutUnderItsParentByAnchorsPivotAndSize) {
    engine::testing::Harness h;
    // A 400 x 200 panel at the canvas centre with children anchored in different ways.
    std::string children =
        R"({"name": "TopRight", "components": [{"type": "UIRect", "anchorMin": [1, 1], "anchorMax": [1, 1],
             "pivot": [1, 1], "anchoredPosition": [-10, -20], "size": [50, 40]}]},
           {"name": "Stretch", "components": [{"type": "UIRect", "anchorMin": [0, 0], "anchorMax": [1, 1],
             "size": [-20, -40]}]},
           {"name": "BottomBand", "components": [{"type": "UIRect", "anchorMin": [0, 0], "anchorMax": [1, 0],
             "pivot": [0.5, 0], "anchoredPosition": [0, 5], "size": [0, 30]}]})";
    ASSERT_NE(h.Spawn(uitest::Canvas(uitest::Box("Panel", 0, 0, 400, 200, "", children))), nullptr);
    h.Step();
    auto& topRight = RectOf(h, "Canvas/Panel/TopRight");
    EXPECT_EQ(topRight.Size(), (Vec2{50, 40}));
    // The pivot (its top-right corner) sits 10 left of and 20 below the panel's top-right corner (200, 100).
    EXPECT_TRUE(engine::NearlyEqual(topRight.GetTransform().LocalPosition(), Vec3{190, 80, 0}));
    // With anchors on opposite edges the size is added to the parent's: 400 - 20 = 380 and 200 -
    // 40 = 160. The centred pivot splits the difference evenly, so the offsets are 10 and 20 on
    // each side, negative at the top right.
    auto& stretch = RectOf(h, "Canvas/Panel/Stretch");
    EXPECT_EQ(stretch.Size(), (Vec2{380, 160}));
    EXPECT_TRUE(engine::NearlyEqual(stretch.GetTransform().LocalPosition(), Vec3{0, 0, 0}));
    EXPECT_EQ(stretch.OffsetMin(), (Vec2{10, 20}));
    EXPECT_EQ(stretch.OffsetMax(), (Vec2{-10, -20}));
    // Stretched across but pinned to the bottom edge, the band takes the panel's width plus 0 and
    // its own height of 30. Its pivot is 5 above the edge at y -100, hence -95.
    auto& band = RectOf(h, "Canvas/Panel/BottomBand");
    EXPECT_EQ(band.Size(), (Vec2{400, 30}));
    EXPECT_TRUE(engine::NearlyEqual(band.GetTransform().LocalPosition(), Vec3{0, -95, 0}));

    // A bigger panel moves and stretches the children; their anchored positions stay.
    RectOf(h, "Canvas/Panel").SetSize({600, 300});
    h.Step();
    // The panel's top-right corner is now (300, 150), and the same (-10, -20) from it gives (290,
    // 130).
    EXPECT_TRUE(engine::NearlyEqual(topRight.GetTransform().LocalPosition(), Vec3{290, 130, 0}));
    EXPECT_EQ(topRight.AnchoredPosition(), (Vec2{-10, -20}));
    EXPECT_EQ(stretch.Size(), (Vec2{580, 260}));
    EXPECT_TRUE(engine::NearlyEqual(band.GetTransform().LocalPosition(), Vec3{0, -145, 0}));
}

TEST(UIRect, OffsetsMoveOneCornerAndKeepTheOther) {
    engine::testing::Harness h;
    std::string child =
        R"({"name": "C", "components": [{"type": "UIRect", "anchorMin": [0, 0], "anchorMax": [1, 1],
                             "size": [0, 0]}]})";
    ASSERT_NE(h.Spawn(uitest::Canvas(uitest::Box("P", 0, 0, 200, 100, "", child))), nullptr);
    // No step runs in this test, so each setter has to show in the offsets, size and corners at
    // once.
    auto& c = RectOf(h, "Canvas/P/C");
    c.SetOffsetMax({-10, 0});  // an inset of 10 from the right edge
    EXPECT_EQ(c.OffsetMax(), (Vec2{-10, 0}));
    EXPECT_EQ(c.OffsetMin(), (Vec2{0, 0}));
    EXPECT_EQ(c.Size(), (Vec2{190, 100}));
    // The right inset of 10 must survive this call: the width becomes 200 - 30 - 10 = 160 and the
    // height 100 - 5 = 95.
    c.SetOffsetMin({30, 5});
    EXPECT_EQ(c.OffsetMin(), (Vec2{30, 5}));
    EXPECT_EQ(c.OffsetMax(), (Vec2{-10, 0}));
    EXPECT_EQ(c.Size(), (Vec2{160, 95}));
    Vec3 corners[4];
    c.WorldCorners(corners);
    // The panel spans x -100..100 and y -50..50 around the screen centre (540, 960).
    EXPECT_TRUE(engine::NearlyEqual(corners[0], Vec3{540 - 100 + 30, 960 - 50 + 5, 0}));
    EXPECT_TRUE(engine::NearlyEqual(corners[2], Vec3{540 + 100 - 10, 960 + 50, 0}));
}

TEST(UIRect, MovingTheTransformMovesTheAnchoredPosition) {
    engine::testing::Harness h;
    ASSERT_NE(h.Spawn(uitest::Canvas(uitest::Box("A", 0, 0, 100, 100))), nullptr);
    h.Step();
    auto& a = RectOf(h, "Canvas/A");
    // Placing the object at a screen point (a dragged button) is seen as its anchored position.
    a.GetTransform().SetPosition({700, 1000, 0});
    // The canvas centre is at (540, 960) with scale 1, so the anchored position is (700 - 540,
    // 1000 - 960).
    EXPECT_EQ(a.AnchoredPosition(), (Vec2{160, 40}));
    // Layout must keep the moved place and not put the element back where it was spawned.
    h.Step();
    EXPECT_TRUE(engine::NearlyEqual(a.GetTransform().Position(), Vec3{700, 1000, 0}));
    // Only x changes: 540 - 40 = 500, while y stays at 1000.
    a.SetAnchoredPositionX(-40);
    EXPECT_TRUE(engine::NearlyEqual(a.GetTransform().Position(), Vec3{500, 1000, 0}));
    // Scale and rotation are the Transform's: the rectangle keeps its size, the corners follow.
    a.GetTransform().SetLocalScale({2, 2, 1});
    h.Step();
    EXPECT_EQ(a.Size(), (Vec2{100, 100}));
    Vec3 corners[4];
    a.WorldCorners(corners);
    // Doubled, the 100 x 100 box reaches 100 pixels each way from its centre (500, 1000).
    EXPECT_TRUE(engine::NearlyEqual(corners[0], Vec3{400, 900, 0}));
}

TEST(UIRect, AScreenResizeKeepsAnchoredElementsInTheirCorner) {
    engine::testing::Harness h;
    std::string corner = R"({"name": "Corner", "components": [{"type": "UIRect", "anchorMin": [1, 1],
                              "anchorMax": [1, 1], "pivot": [1, 1], "anchoredPosition": [-20, -20], "size": [100, 50]}]})";
    ASSERT_NE(h.Spawn(uitest::Canvas(corner)), nullptr);
    h.Step();
    EXPECT_TRUE(engine::NearlyEqual(h.Find("Canvas/Corner")->GetTransform().Position(), Vec3{1060, 1900, 0}));
    h.GetEngine().GetDevice().SetScreenSize(1080, 2400);  // a taller phone; width is matched
    h.Step();
    EXPECT_TRUE(engine::NearlyEqual(h.Find("Canvas/Corner")->GetTransform().Position(), Vec3{1060, 2380, 0}));
    h.GetEngine().GetDevice().SetScreenSize(540, 1200);  // half as wide: scale 0.5
    h.Step();
    // The canvas is still 1080 x 2400 units, but the margin of 20 units is now 10 pixels: 540 - 10
    // and 1200 - 10.
    EXPECT_TRUE(engine::NearlyEqual(h.Find("Canvas/Corner")->GetTransform().Position(), Vec3{530, 1190, 0}));
}

TEST(UIRect, ACopyOfALiveElementKeepsItsPlace) {
    engine::testing::Harness h;
    ASSERT_NE(h.Spawn(uitest::Canvas(uitest::Box("A", 10, 20, 100, 100))), nullptr);
    h.Step();
    auto& a = RectOf(h, "Canvas/A");
    // Moves the element away from its spawned (10, 20), so the copy below can only match if it
    // takes the current place and not the one in the content.
    a.GetTransform().SetLocalPosition({-100, 50, 0});
    h.Step();
    engine::SceneObject* copy = engine::Instantiate(a.Owner(), &h.Find("Canvas")->GetTransform());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetComponent<engine::UIRect>()->AnchoredPosition(), (Vec2{-100, 50}));
    EXPECT_TRUE(engine::NearlyEqual(copy->GetTransform().LocalPosition(), Vec3{-100, 50, 0}));
}

}  // namespace
