/*
 * Checks the ways a UI element's opacity is changed over time: tweens started from code on a
 * graphic or a canvas group, and tracks of an animation clip. The tests start a fade, step the
 * harness to its middle, where a straight line gives an easy number, and then past its end, where
 * the value must be exact. They also cover a fade cut short, by stopping it or by destroying its
 * target, and which component takes a clip's opacity when an object has two candidates.
 */
#include "engine/ui/ui_tweens.h"

#include <gtest/gtest.h>

#include "engine/animation/animation.h"
#include "engine/core/world.h"
#include "engine/testing/testing.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/ui_graphic.h"
#include "support/ui_fixtures.h"

namespace {

TEST(UITweens, FadeAGraphicAndACanvasGroup) {
    engine::testing::Harness h;
    ASSERT_NE(
        h.Spawn(uitest::Canvas(uitest::Box("Panel", 0, 0, 100, 100, R"({"type": "CanvasGroup"})",
                                           uitest::Box("Image", 0, 0, 50, 50, uitest::Image(1, 0, 0, 0))))),
        nullptr);
    auto* image = h.Find("Canvas/Panel/Image")->GetComponent<engine::UIImage>();
    auto* group = h.Find("Canvas/Panel")->GetComponent<engine::CanvasGroup>();
    engine::TweenAlpha(*image, 1, 0.5f).SetEase(engine::Ease::Linear);
    engine::TweenAlpha(*group, 0.2f, 0.5f).SetEase(engine::Ease::Linear);
    // Half of the 0.5 seconds: with linear easing the image is halfway from 0 to 1 and the group
    // halfway from 1 to 0.2, at 0.6. The tolerance leaves room for whole frames.
    h.StepSeconds(0.25);
    EXPECT_NEAR(image->color.a, 0.5f, 0.05f);
    EXPECT_NEAR(group->alpha, 0.6f, 0.05f);
    EXPECT_EQ(image->color.r, 1.0f);  // only the alpha moves
    h.StepSeconds(0.3);
    EXPECT_FLOAT_EQ(image->color.a, 1);
    EXPECT_FLOAT_EQ(group->alpha, 0.2f);
}

TEST(UITweens, StopWithTheirComponent) {
    engine::testing::Harness h;
    ASSERT_NE(h.Spawn(uitest::Canvas(uitest::Box("Image", 0, 0, 50, 50, uitest::Image(1, 1, 1)))), nullptr);
    auto* image = h.Find("Canvas/Image")->GetComponent<engine::UIImage>();
    engine::Tween fade = engine::TweenAlpha(*image, 0, 1);
    h.StepSeconds(0.2);
    // The return value is the number of tweens stopped on this component.
    EXPECT_EQ(engine::StopTweensOf(*image), 1);
    EXPECT_FALSE(fade.IsActive());
    // Stopping leaves the alpha where the fade had brought it; it neither jumps to the end value
    // nor returns to the start.
    float kept = image->color.a;
    h.StepSeconds(0.5);
    EXPECT_EQ(image->color.a, kept);
    fade = engine::TweenAlpha(*image, 0, 1);
    h.Step();
    // From here on the image pointer is no longer valid, so only the tween handle and the log are
    // read.
    engine::DestroyImmediate(h.Find("Canvas/Image"));
    h.StepSeconds(0.5);  // the target is gone: the tween ends without touching it
    EXPECT_FALSE(fade.IsActive());
    EXPECT_EQ(h.Log().Count(engine::LogLevel::Error), 0);
}

}  // namespace

namespace {

TEST(UIAnimation, ClipsDriveTheOpacityOfCanvasGroupsAndGraphics) {
    engine::testing::TempDir dir;
    // Both tracks fall from 1 to 0 in a straight line, as the slope -2 is (0 - 1) / 0.5, so the
    // value at 0.25 seconds is 0.5. The empty path is the animator's own object, the other one its
    // child.
    dir.Write("resources/Fade.json", R"({"type": "AnimatorController",
        "states": [{"name": "Out", "clip": "out"}],
        "clips": [{"name": "out", "length": 0.5, "tracks": [
            {"path": "", "property": "opacity", "curve": [[0, 1, -2, -2], [0.5, 0, -2, -2]]},
            {"path": "Label", "property": "opacity", "curve": [[0, 1, -2, -2], [0.5, 0, -2, -2]]}]}]})");
    engine::testing::HarnessOptions o;
    o.contentDirs = {dir.Path()};
    // The harness is declared after the directory and so is destroyed before it; the content
    // directory exists for the harness's whole life.
    engine::testing::Harness h(o);
    // The group and the image sit on the same object, so the clip's opacity could go to either of
    // them.
    std::string components = R"({"type": "CanvasGroup"}, {"type": "UIImage"},
                                {"type": "Animator", "controller": "resources/Fade.json"})";
    ASSERT_NE(
        h.Spawn(uitest::Canvas(uitest::Box("Overlay", 0, 0, 100, 100, components,
                                           uitest::Box("Label", 0, 0, 50, 50, uitest::Image(1, 1, 1))))),
        nullptr);
    h.Find("Canvas/Overlay")->GetComponent<engine::Animator>()->Play("Out");
    h.StepSeconds(0.25);
    auto* group = h.Find("Canvas/Overlay")->GetComponent<engine::CanvasGroup>();
    EXPECT_NEAR(group->alpha, 0.5f, 0.05f);
    // The group takes the opacity; the graphic on the same object keeps its own alpha.
    EXPECT_EQ(h.Find("Canvas/Overlay")->GetComponent<engine::UIImage>()->color.a, 1.0f);
    // Without a group, the object's graphic fades.
    EXPECT_NEAR(h.Find("Canvas/Overlay/Label")->GetComponent<engine::UIImage>()->color.a, 0.5f, 0.05f);
    // Now 0.55 seconds in, past the clip's 0.5: the last value is held and the clip does not start
    // over.
    h.StepSeconds(0.3);
    EXPECT_FLOAT_EQ(group->alpha, 0);
    EXPECT_EQ(h.Log().Count(engine::LogLevel::Error), 0);
}

}  // namespace
