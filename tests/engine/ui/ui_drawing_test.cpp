#include <gtest/gtest.h>

#include "engine/content/resources.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/render/labels.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite.h"
#include "engine/testing/testing.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/ui_graphic.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_text.h"
#include "support/pixels.h"
#include "support/ui_fixtures.h"

namespace {

using testpixels::Near;

using engine::Color;

// Half the reference resolution: canvas scale 0.5, the screen centre at (270, 480).
engine::testing::HarnessOptions HalfScreen(std::vector<std::filesystem::path> content = {}) {
    engine::testing::HarnessOptions o;
    o.screenWidth = 540;
    o.screenHeight = 960;
    o.contentDirs = std::move(content);
    return o;
}

Color Pixel(int x, int y) {
    return engine::Renderer::Current()->PixelAt(x, y);
}

const Color kRed{1, 0, 0}, kGreen{0, 1, 0}, kBlack{0, 0, 0}, kWhite{1, 1, 1};

TEST(UIDrawing, ElementsDrawInHierarchyOrderOverTheBackground) {
    engine::testing::Harness h(HalfScreen());
    ASSERT_NE(h.Spawn(uitest::Canvas(uitest::Box("Red", 0, 0, 200, 200, uitest::Image(1, 0, 0)) + "," +
                                     uitest::Box("Green", 100, 0, 200, 200, uitest::Image(0, 1, 0)))),
              nullptr);
    h.Step();
    // Red spans x 220..320 and green 270..370 (pixels); green is later, so on top where they overlap.
    EXPECT_TRUE(Near(Pixel(240, 480), kRed));
    EXPECT_TRUE(Near(Pixel(300, 480), kGreen));
    EXPECT_TRUE(Near(Pixel(360, 480), kGreen));
    EXPECT_TRUE(Near(Pixel(200, 480), kBlack));
    EXPECT_TRUE(Near(Pixel(300, 540), kBlack));  // above both
    h.Find("Canvas/Red")->GetTransform().SetAsLastSibling();
    h.Step();
    EXPECT_TRUE(Near(Pixel(300, 480), kRed));
    // Children draw over their parent.
    engine::SceneObject* child =
        engine::SceneObject::Create("Child", &h.Find("Canvas/Green")->GetTransform());
    child->AddComponent<engine::UIRect>().sizeDelta = {40, 40};
    child->AddComponent<engine::UIImage>().color = {0, 0, 1};
    h.Step();
    EXPECT_TRUE(Near(Pixel(320, 480), {0, 0, 1}));
}

TEST(UIDrawing, CanvasGroupOpacityCarriesDownTheTree) {
    engine::testing::Harness h(HalfScreen());
    ASSERT_NE(h.Spawn(uitest::Canvas(
                  uitest::Box("Outer", 0, 0, 400, 400, R"({"type": "CanvasGroup", "alpha": 0.5})",
                              uitest::Box("Inner", 0, 0, 400, 400, R"({"type": "CanvasGroup", "alpha": 0.5})",
                                          uitest::Box("White", 0, 0, 200, 200, uitest::Image(1, 1, 1)))))),
              nullptr);
    h.Step();
    EXPECT_TRUE(Near(Pixel(270, 480), {0.25f, 0.25f, 0.25f}));
    h.Find("Canvas/Outer")->GetComponent<engine::CanvasGroup>()->SetAlpha(0);
    h.Step();
    EXPECT_TRUE(Near(Pixel(270, 480), kBlack));
    // An element's own alpha multiplies in too.
    h.Find("Canvas/Outer")->GetComponent<engine::CanvasGroup>()->SetAlpha(1);
    h.Find("Canvas/Outer/Inner/White")->GetComponent<engine::UIImage>()->SetAlpha(0.5f);
    h.Step();
    EXPECT_TRUE(Near(Pixel(270, 480), {0.25f, 0.25f, 0.25f}));
}

TEST(UIDrawing, FillAmountShowsThePictureFromTheLeft) {
    engine::testing::Harness h(HalfScreen());
    ASSERT_NE(h.Spawn(uitest::Canvas(uitest::Box("Bar", 0, 0, 400, 100, uitest::Image(0, 1, 0)))), nullptr);
    auto* image = h.Find("Canvas/Bar")->GetComponent<engine::UIImage>();
    struct Case {
        float fill;
        float width;  // of the drawn part, canvas units
    };
    for (auto [fill, width] : {Case{1, 400}, Case{0.25f, 100}, Case{0, 0}, Case{1.5f, 400}}) {
        image->fillAmount = fill;
        engine::Rect2 rect, uv;
        image->DrawnArea(rect, uv);
        EXPECT_FLOAT_EQ(rect.x, -200) << fill;
        EXPECT_FLOAT_EQ(rect.width, width) << fill;
        EXPECT_FLOAT_EQ(uv.width, width / 400) << fill;
        EXPECT_FLOAT_EQ(rect.height, 100) << fill;
    }
    image->SetFillAmount(0.25f);
    h.Step();
    // The bar spans x 170..370 pixels: a quarter is 170..220.
    EXPECT_TRUE(Near(Pixel(175, 480), kGreen));
    EXPECT_TRUE(Near(Pixel(215, 480), kGreen));
    EXPECT_TRUE(Near(Pixel(225, 480), kBlack));
    EXPECT_TRUE(Near(Pixel(360, 480), kBlack));
}

TEST(UIDrawing, PreservedAspectCentresThePictureInItsRectangle) {
    engine::testing::Harness h(HalfScreen());
    ASSERT_NE(h.Spawn(uitest::Canvas(uitest::Box("Pic", 0, 0, 400, 100, uitest::Image(1, 1, 1)))), nullptr);
    auto* image = h.Find("Canvas/Pic")->GetComponent<engine::UIImage>();
    image->sprite = engine::Sprite::Make(200, 200);
    image->preserveAspect = true;
    engine::Rect2 rect, uv;
    image->DrawnArea(rect, uv);
    EXPECT_EQ(rect, (engine::Rect2{-50, -50, 100, 100}));
    image->fillAmount = 0.5f;
    image->DrawnArea(rect, uv);
    EXPECT_EQ(rect, (engine::Rect2{-50, -50, 50, 100}));
    EXPECT_EQ(uv, (engine::Rect2{0, 0, 0.5f, 1}));
    // Native size: the sprite's pixels at 100 pixels per unit.
    image->sprite = engine::Sprite::Make(300, 120, 50);
    image->SetNativeSize();
    EXPECT_EQ(image->Rect()->Size(), (engine::Vec2{600, 240}));
}

TEST(UIDrawing, TextIsDrawnInsideItsRectangle) {
    engine::testing::Harness h(HalfScreen());
    std::string text = R"({"type": "UIText", "text": "WWWW WWWW WWWW", "fontSize": 60, "color": [0, 0, 0, 1],
                           "alignment": "TopLeft", "wrap": true})";
    ASSERT_NE(h.Spawn(uitest::Canvas(uitest::Box("Paper", 0, 0, 600, 600, uitest::Image(1, 1, 1)) + "," +
                                     uitest::Box("Label", 0, 0, 400, 400, text))),
              nullptr);
    h.Step();
    // The label's rectangle spans pixels x 170..370 and y 380..580; the paper 120..420 by 330..630.
    auto countDark = [](int x0, int x1, int y0, int y1) {
        int dark = 0;
        for (int y = y0; y < y1; y += 2)
            for (int x = x0; x < x1; x += 2) dark += Pixel(x, y).r < 0.5f;
        return dark;
    };
    int inside = countDark(170, 370, 380, 580);
    EXPECT_GT(inside, 100);
    EXPECT_EQ(countDark(120, 168, 330, 630), 0);  // left of the label
    EXPECT_EQ(countDark(372, 420, 330, 630), 0);  // right of it: the words wrapped
    EXPECT_EQ(countDark(170, 370, 330, 378), 0);  // below it (three short lines from the top)
    // The top-left alignment puts ink near the top-left corner and none at the bottom.
    EXPECT_GT(countDark(170, 260, 530, 580), 0);
    EXPECT_EQ(countDark(170, 370, 380, 430), 0);
    // Centred, the block moves down and to the middle.
    h.Find("Canvas/Label")->GetComponent<engine::UIText>()->alignment = engine::TextAlignment::BottomCenter;
    h.Step();
    EXPECT_GT(countDark(170, 370, 380, 430), 0);
    EXPECT_EQ(countDark(170, 370, 540, 580), 0);
}

class ReadOut : public engine::Component, public engine::LabelSource {
  public:
    std::string text = "MMMM";
    int depth = 0;
    Color color = Color::White();
    void OnDrawLabels(engine::LabelList& labels) override {
        engine::Label l;
        l.rect = engine::Rect2::FromTopLeft(5, 5, 200, 50, 960);
        l.text = text;
        l.fontSize = 30;
        l.color = color;
        l.style = engine::FontStyle::Bold;
        l.depth = depth;
        labels.Add(l);
    }
};

TEST(UIDrawing, LabelsDrawOverEverythingAndLowerDepthOnTop) {
    engine::testing::Harness h(HalfScreen());
    ASSERT_NE(
        h.Spawn(uitest::Canvas(R"({"name": "Cover", "components": [{"type": "UIRect", "anchorMin": [0, 0],
                                         "anchorMax": [1, 1], "size": [0, 0]}, {"type": "UIImage", "color": [0, 0, 1, 1]}]})")),
        nullptr);
    engine::SceneObject* o = engine::SceneObject::Create("Debug");
    auto& white = o->AddComponent<ReadOut>();
    h.Step();
    auto countColour = [](Color c) {
        int n = 0;
        for (int y = 905; y < 955; ++y)
            for (int x = 5; x < 205; ++x) n += Near(Pixel(x, y), c, 0.1f) ? 1 : 0;
        return n;
    };
    EXPECT_GT(countColour(kWhite), 50);  // the label, over the full-screen UI
    EXPECT_TRUE(Near(Pixel(300, 700), {0, 0, 1}));
    // A second label of the same text in red at a lower depth covers the white one.
    auto& red = o->AddComponent<ReadOut>();
    red.color = kRed;
    red.depth = -1;
    h.Step();
    EXPECT_EQ(countColour(kWhite), 0);
    EXPECT_GT(countColour(kRed), 50);
    white.SetEnabled(false);
    red.SetEnabled(false);
    h.Step();
    EXPECT_EQ(countColour(kRed), 0);
}

TEST(UIDrawing, SvgAndPngSpritesAreRasterisedAndDrawn) {
    engine::testing::TempDir content;
    content.Write("sprites/half.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100">)"
                                      R"(<rect x="0" y="0" width="50" height="100" fill="#ff0000"/>)"
                                      R"(<rect x="50" y="0" width="50" height="100" fill="#00ff00"/></svg>)");
    // A PNG whose header is whole but whose pixels are missing.
    content.Write("sprites/broken.png",
                  std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x10\0\0\0\x10", 24));
    engine::testing::Harness h(HalfScreen({content.Path()}));
    std::string image = R"({"type": "UIImage", "sprite": "sprites/half.svg"})";
    ASSERT_NE(h.Spawn(uitest::Canvas(uitest::Box("Pic", 0, 0, 400, 400, image))), nullptr);
    h.Step();
    // 200 x 200 pixels at the centre: red left half, green right half.
    EXPECT_TRUE(Near(Pixel(200, 480), kRed));
    EXPECT_TRUE(Near(Pixel(340, 480), kGreen));
    // Tinted by the image colour.
    h.Find("Canvas/Pic")->GetComponent<engine::UIImage>()->color = {0.5f, 1, 1};
    h.Step();
    EXPECT_TRUE(Near(Pixel(200, 480), {0.5f, 0, 0}));

    // Shifted by half its width, the picture wraps around: green on the left, red on the right.
    h.Find("Canvas/Pic")->GetComponent<engine::UIImage>()->color = kWhite;
    h.Find("Canvas/Pic")->GetComponent<engine::UIImage>()->textureOffset = {0.5f, 0};
    h.Step();
    EXPECT_TRUE(Near(Pixel(200, 480), kGreen));
    EXPECT_TRUE(Near(Pixel(340, 480), kRed));
    h.Find("Canvas/Pic")->GetComponent<engine::UIImage>()->textureOffset = {3.25f,
                                                                            0.4f};  // whole turns do nothing
    h.Step();
    EXPECT_TRUE(Near(Pixel(190, 480), kRed));    // a quarter in: still the red half
    EXPECT_TRUE(Near(Pixel(260, 480), kGreen));  // the middle third: green
    EXPECT_TRUE(Near(Pixel(350, 480), kRed));    // the last quarter: red again
    EXPECT_TRUE(Near(Pixel(260, 570), kGreen));  // and the shift up leaves the rectangle covered
    h.Find("Canvas/Pic")->GetComponent<engine::UIImage>()->textureOffset = {0, 0};
    h.Find("Canvas/Pic")->GetComponent<engine::UIImage>()->color = {0.5f, 1, 1};

    // A screenshot is a PNG of the frame; drawn as a sprite it shows the same picture again.
    std::filesystem::path shot = content.Path() / "sprites" / "shot.png";
    std::string error;
    ASSERT_TRUE(engine::Renderer::Current()->SaveScreenshot(shot, &error)) << error;
    auto png = h.GetEngine().GetResources().Load<engine::Sprite>("sprites/shot.png");
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(png->PixelWidth(), 540);
    EXPECT_EQ(png->PixelHeight(), 960);
    auto* pic = h.Find("Canvas/Pic")->GetComponent<engine::UIImage>();
    pic->sprite = png;
    pic->color = kWhite;
    pic->Rect()->sizeDelta = {1080, 1920};  // the whole screen, one to one
    h.Step();
    EXPECT_TRUE(Near(Pixel(200, 480), {0.5f, 0, 0}));
    EXPECT_TRUE(Near(Pixel(340, 480), kGreen));
    EXPECT_TRUE(Near(Pixel(10, 10), kBlack));

    // A picture that cannot be read is reported once and not drawn.
    pic->sprite = h.GetEngine().GetResources().Load<engine::Sprite>("sprites/broken.png");
    ASSERT_NE(pic->sprite, nullptr);
    h.Step();
    EXPECT_TRUE(Near(Pixel(200, 480), kBlack));
    h.Step();
    EXPECT_TRUE(Near(Pixel(200, 480), kBlack));
    int errors = 0;
    for (const auto& line : h.Log().Lines(engine::LogLevel::Error))
        errors += line.find("broken.png") != std::string::npos;
    EXPECT_EQ(errors, 1);
}

}  // namespace
