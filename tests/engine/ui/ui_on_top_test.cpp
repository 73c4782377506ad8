// A canvas on top lies over what a later system draws over the UI (as the services draw their ads)
// and takes the presses that land on it before that system's pointer capture does; the other
// canvases lie under both. One on top below another canvas, as a popup of a screen is, is drawn on
// its own and left out of the outer canvas's tree.
#include <gtest/gtest.h>

#include "engine/input/pointer_capture.h"
#include "engine/render/draw_layer.h"
#include "engine/render/painter.h"
#include "engine/render/renderer.h"
#include "engine/testing/testing.h"
#include "engine/testing/testing_input.h"
#include "engine/ui/ui_event_system.h"
#include "engine/ui/ui_events.h"
#include "engine/ui/ui_graphic.h"
#include "support/pixels.h"
#include "support/ui_fixtures.h"

namespace {

using engine::Color;
using engine::Rect2;
using engine::Vec2;
using testpixels::Near;

const Color kRed{1, 0, 0}, kGreen{0, 1, 0}, kBlue{0, 0, 1};

// What a service puts over the UI: a red area, drawn after the canvases and taking the presses on it.
struct AdArea final : engine::EngineSystem, engine::DrawLayer, engine::PointerCapture {
    Rect2 area{340, 260, 400, 900};  // screen pixels
    int presses = 0;
    void DrawOver(engine::Painter& painter) override { painter.DrawSprite(nullptr, area, engine::Affine2{}, kRed); }
    bool TakesPress(Vec2 p) const override { return area.Contains(p); }
    void CapturedPress(Vec2) override { ++presses; }
    void CapturedRelease(Vec2, bool) override {}
};

struct Clicks final : engine::Component, engine::ClickReceiver {
    int count = 0;
    void OnPointerClick(const engine::PointerEventData&) override { ++count; }
};

TEST(UIOnTop, ACanvasOnTopLiesOverTheAdsAndTakesItsPressesFromThem) {
    engine::testing::Harness h;
    AdArea& ad = h.GetEngine().AddSystem(std::make_unique<AdArea>());
    // On the 1080 x 1920 screen the canvas's centre is (540, 960). The button lies under the ad;
    // the popup, a canvas on top inside the screen's canvas, shows its notice over the ad.
    ASSERT_NE(h.Spawn(uitest::Canvas(
                  uitest::Box("Button", 0, 0, 300, 300, uitest::Image(0, 1, 0)) + "," +
                  uitest::Box("Popup", 0, 0, 1080, 1920, R"({"type": "Canvas", "onTop": true})",
                              uitest::Box("Notice", 0, -400, 300, 300, uitest::Image(0, 0, 1))))),
              nullptr);
    Clicks& button = h.Find("Canvas/Button")->AddComponent<Clicks>();
    Clicks& notice = h.Find("Canvas/Popup/Notice")->AddComponent<Clicks>();
    h.Step();
    engine::Renderer& r = *engine::Renderer::Current();
    EXPECT_TRUE(Near(r.PixelAt(540, 960), kRed)) << "the ad over the screen's button";
    EXPECT_TRUE(Near(r.PixelAt(540, 560), kBlue)) << "the notice over the ad";
    EXPECT_TRUE(Near(r.PixelAt(540, 1150), kRed)) << "the popup's empty part shows what lies below";

    engine::testing::Tap(h, {540, 960});
    EXPECT_EQ(ad.presses, 1);
    EXPECT_EQ(button.count, 0);
    engine::testing::Tap(h, {540, 560});
    EXPECT_EQ(ad.presses, 1) << "the press on the notice is not the ad's";
    EXPECT_EQ(notice.count, 1);

    // Hidden, the popup lets the ad have its place again, and the ad its presses.
    h.Find("Canvas/Popup")->SetActive(false);
    h.Step();
    EXPECT_TRUE(Near(r.PixelAt(540, 560), kRed));
    engine::testing::Tap(h, {540, 560});
    EXPECT_EQ(ad.presses, 2);
    EXPECT_EQ(notice.count, 1);
    // With the ad gone the screen's button is the screen's again.
    ad.area = {};
    engine::testing::Tap(h, {540, 960});
    EXPECT_EQ(button.count, 1);
    h.Step();
    EXPECT_TRUE(Near(r.PixelAt(540, 960), kGreen));
}

}  // namespace
