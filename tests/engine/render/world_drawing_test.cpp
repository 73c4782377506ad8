/*
 * Checks what the renderer puts on screen by building small scenes from JSON and SVG text,
 * stepping a headless engine and comparing single pixels. Most tests share one path: a
 * WorldFixture writes its sprite files, starts the engine and spawns a camera, then the test adds
 * objects, calls Step and reads colours through At. Step alone draws nothing; the first pixel read
 * after it produces the frame, and further reads use that same frame. A change to an object
 * therefore needs another Step before its effect is checked. The remaining tests look at the
 * reported draw order, a saved screenshot and the raw pixels of sprites.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/content/resources.h"
#include "engine/core/runtime.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/draw_layer.h"
#include "engine/render/painter.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite.h"
#include "engine/render/world_text.h"
#include "engine/testing/testing.h"
#include "support/pixels.h"

namespace {

using testpixels::Near;

using engine::Color;
using engine::Vec2;
using engine::Vec3;

// kGrey has to equal the background given to the camera in WorldFixture's constructor, because the
// tests read it as "nothing is drawn here".
const Color kRed{1, 0, 0}, kGreen{0, 1, 0}, kBlue{0, 0, 1}, kGrey{0.2f, 0.2f, 0.2f};

// A 540 x 960 screen with a camera of size 5 at the origin: 96 pixels to a world unit, the world
// origin at the screen centre (270, 480). Sprites are 100 pixels to the unit.
struct WorldFixture {
    // Must stay declared before h: members are built in this order, and MakeHarness writes files
    // into content while h is being initialised. Destruction runs the other way, so the harness is
    // gone before its folder is.
    engine::testing::TempDir content;
    engine::testing::Harness h;

    // Static because it runs while h is still under construction. The height sets the scale the
    // tests count on: size 5 is half the view, so 960 pixels cover 10 units, 96 each.
    static engine::testing::HarnessOptions Options(const engine::testing::TempDir& dir) {
        engine::testing::HarnessOptions o;
        o.screenWidth = 540;
        o.screenHeight = 960;
        o.contentDirs = {dir.Path()};
        return o;
    }
    // 100 pixels at 100 to the unit make a square one world unit wide, so with a centred pivot it
    // reaches 0.5 to each side of its position.
    static std::string Square(const char* fill) {
        return std::string(R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100">)") +
               R"(<rect width="100" height="100" fill=")" + fill + R"("/></svg>)";
    }
    // The camera comes last because spawning needs a running harness. At relies on this camera
    // being present and active.
    WorldFixture() : content(), h(MakeHarness()) {
        h.Spawn(R"({"name": "Camera", "transform": {"position": [0, 0, -10]},
                    "components": [{"type": "Camera", "orthographicSize": 5, "background": [0.2, 0.2, 0.2, 1]}]})");
    }
    engine::testing::Harness MakeHarness();
    // The name and file go into the JSON unescaped, so they must not contain quotes or
    // backslashes. The position is written with six decimals, 0.5 becoming 0.500000.
    engine::SceneObject* Sprite(const std::string& name, const char* file, Vec2 at, int order = 0) {
        return h.Spawn(R"({"name": ")" + name + R"(", "transform": {"position": [)" + std::to_string(at.x) +
                       "," + std::to_string(at.y) +
                       R"(, 0]}, "components": [{"type": "SpriteRenderer", "sprite": ")" + file +
                       R"(", "sortingOrder": )" + std::to_string(order) + "}]}");
    }
    // Goes through the camera's projection and then drops the fraction, so (2, 3) reads pixel
    // (462, 768). Points should keep clear of a shape's edge, where one pixel decides the colour.
    // It dereferences Camera::Main(), so it can't be used once the camera is inactive.
    Color At(Vec2 world) {
        Vec3 s = engine::Camera::Main()->WorldToScreenPoint({world.x, world.y, 0});
        return engine::Renderer::Current()->PixelAt(static_cast<int>(s.x), static_cast<int>(s.y));
    }
};

// The sprite files are written before the Harness is created from the folder. The result is
// returned as a temporary, which C++17 builds directly in h without a copy or move.
engine::testing::Harness WorldFixture::MakeHarness() {
    content.Write("sprites/red.svg", Square("#ff0000"));
    content.Write("sprites/green.svg", Square("#00ff00"));
    content.Write("sprites/blue.svg", Square("#0000ff"));
    // 200 x 100: red left half, green right half.
    content.Write("sprites/halves.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="200" height="100">)"
                                        R"(<rect width="100" height="100" fill="#ff0000"/>)"
                                        R"(<rect x="100" width="100" height="100" fill="#00ff00"/></svg>)");
    // A separate blue file, so that the pivot set beside it leaves blue.svg centred.
    content.Write("sprites/corner.svg", Square("#0000ff"));
    content.Write("sprites/corner.svg.meta.json", R"({"pivot": [0, 0]})");
    return engine::testing::Harness(Options(content));
}

TEST(WorldDrawing, ARedSpriteShowsRedWhereItIsAndAHiddenOneDoesNot) {
    WorldFixture f;
    engine::SceneObject* red = f.Sprite("Red", "sprites/red.svg", {2, 3});
    ASSERT_NE(red, nullptr);
    f.h.Step();
    EXPECT_TRUE(Near(f.At({2, 3}), kRed));
    // The square spans 1.5 to 2.5 in x and 2.5 to 3.5 in y, so 2.4 falls inside and 2.6 outside.
    EXPECT_TRUE(Near(f.At({2.4f, 3.4f}), kRed));  // inside its unit square
    EXPECT_TRUE(Near(f.At({2.6f, 3}), kGrey));    // just outside: the camera's background
    EXPECT_TRUE(Near(f.At({0, 0}), kGrey));
    // The pixel is where the camera's own projection puts the point.
    Vec3 s = engine::Camera::Main()->WorldToScreenPoint({2, 3, 0});
    EXPECT_NEAR(s.x, 270 + 2 * 96, 0.01);
    EXPECT_NEAR(s.y, 480 + 3 * 96, 0.01);

    // One way of making the sprite vanish and the step that undoes it. The cases run in turn on
    // the same object, so each show must restore it completely.
    struct Hide {
        const char* name;
        std::function<void()> hide, show;
    };
    auto* sr = red->GetComponent<engine::SpriteRenderer>();
    const Hide hides[] = {
        {"an inactive object", [&] { red->SetActive(false); }, [&] { red->SetActive(true); }},
        {"a disabled renderer", [&] { sr->SetEnabled(false); }, [&] { sr->SetEnabled(true); }},
        {"a transparent colour", [&] { sr->color.a = 0; }, [&] { sr->color.a = 1; }},
        {"no sprite", [&] { sr->sprite.reset(); },
         [&] { sr->sprite = f.h.GetEngine().GetResources().Load<engine::Sprite>("sprites/red.svg"); }},
    };
    for (const auto& c : hides) {
        c.hide();
        f.h.Step();
        EXPECT_TRUE(Near(f.At({2, 3}), kGrey)) << c.name;
        // Seeing red again proves that the next case starts from a visible sprite, so its grey
        // can't be left over from this one.
        c.show();
        f.h.Step();
        EXPECT_TRUE(Near(f.At({2, 3}), kRed)) << c.name;
    }
    // Without a camera only the black background is left.
    f.h.Find("Camera")->SetActive(false);
    f.h.Step();
    // Pixel (462, 768) is where the sprite at (2, 3) was. It is given directly because At would
    // need the camera that was just switched off.
    EXPECT_TRUE(Near(engine::Renderer::Current()->PixelAt(462, 768), {0, 0, 0}));
}

TEST(WorldDrawing, SortingOrderFirstThenHierarchyOrder) {
    WorldFixture f;
    f.Sprite("A", "sprites/red.svg", {0, 0}, 5);
    f.Sprite("B", "sprites/green.svg", {0.5f, 0}, 1);
    f.Sprite("C", "sprites/blue.svg", {1, 0}, 1);
    // Spawned last but moved under B, so its place in the hierarchy, not its time of creation,
    // should put it ahead of C.
    engine::SceneObject* child = f.Sprite("D", "sprites/red.svg", {0, 0}, 1);
    child->GetTransform().SetParent(&f.h.Find("B")->GetTransform(), false);
    // Relative to B at (0.5, 0) this gives a world position of (0.5, -0.5), so D covers x from 0
    // to 1 and y from -1 to 0.
    child->GetTransform().SetLocalPosition({0, -0.5f, 0});
    f.h.Step();
    std::vector<std::string> order;
    for (const auto& item : engine::Renderer::Current()->WorldDrawOrder())
        order.push_back(item.component->Name());
    // B, its child D, then C (all order 1, in hierarchy order), then A (order 5).
    EXPECT_EQ(order, (std::vector<std::string>{"B", "D", "C", "A"}));
    EXPECT_TRUE(Near(f.At({0.25f, 0}), kRed));     // A over B though B is later in the hierarchy
    EXPECT_TRUE(Near(f.At({0.75f, 0}), kBlue));    // C over B: the same order, later
    EXPECT_TRUE(Near(f.At({0.4f, -0.3f}), kRed));  // D over its parent B
    f.h.Find("A")->GetComponent<engine::SpriteRenderer>()->SetSortingOrder(0);
    f.h.Step();
    // With order 0, A now lies beneath B. The point has y 0.3 to stay above D, which is red as
    // well and ends at y 0.
    EXPECT_TRUE(Near(f.At({0.25f, 0.3f}), kGreen));
}

// Components that draw nothing, of many types: more than the renderer keeps answers for by type.
template <int N>
struct Plain : engine::Component {};
// The fold adds Plain<0>, Plain<1> and so on in sequence. Each number makes a distinct component
// type, which is what puts pressure on answers kept by type.
template <int... N>
void AddPlainComponents(engine::SceneObject& o, std::integer_sequence<int, N...>) {
    (o.AddComponent<Plain<N>>(), ...);
}
// Adds nothing of its own, so it is drawn only if the renderer recognises it through its base
// class.
struct TintedRenderer : engine::SpriteRenderer {};
// A label source that isn't a sprite: it counts how often it is asked for labels and supplies
// none. The count is never reset, so it runs over all frames of the test.
struct Counted : engine::Component, engine::LabelSource {
    int asked = 0;
    void OnDrawLabels(engine::LabelList&) override { ++asked; }
};

TEST(WorldDrawing, ComponentsDrawAsWhatTheyAreWhateverTheirTypeAndTheOthersNever) {
    WorldFixture f;
    for (const char* name : {"A", "B", "C"}) {
        engine::SceneObject* o = f.Sprite(name, "sprites/red.svg", {0, 0}, 1);
        AddPlainComponents(*o, std::make_integer_sequence<int, 80>());
    }
    engine::SceneObject* tinted = engine::SceneObject::Create("Tinted");
    // Here the plain components come before the renderer, while on A, B and C they come after it.
    AddPlainComponents(*tinted, std::make_integer_sequence<int, 80>());
    auto& sr = tinted->AddComponent<TintedRenderer>();
    sr.sprite = f.h.GetEngine().GetResources().Load<engine::Sprite>("sprites/green.svg");
    sr.SetSortingOrder(2);
    auto& labels = f.h.Spawn(R"({"name": "Labels"})")->AddComponent<Counted>();
    f.h.Step();
    // The second pass has no Step between, so asking again must give the same list.
    for (int frame = 0; frame < 2; ++frame) {
        std::vector<std::string> order;
        for (const auto& item : engine::Renderer::Current()->WorldDrawOrder())
            order.push_back(item.component->Name());
        EXPECT_EQ(order, (std::vector<std::string>{"A", "B", "C", "Tinted"}));
    }
    EXPECT_TRUE(Near(f.At({0, 0}), kGreen));  // the subclass, drawn over the others
    EXPECT_EQ(labels.asked, 1);
    labels.SetEnabled(false);
    f.h.Step();
    // Forces a frame, since no pixel is read after this Step. Without it the unchanged count would
    // prove nothing about the disabled component.
    engine::Renderer::Current()->RenderFrame();
    EXPECT_EQ(labels.asked, 1);
}

TEST(WorldDrawing, RotationScaleFlipAndPivot) {
    WorldFixture f;
    engine::SceneObject* o = f.Sprite("Halves", "sprites/halves.svg", {0, 0});
    auto* sr = o->GetComponent<engine::SpriteRenderer>();
    engine::Transform& t = o->GetTransform();
    // A change made to the plain sprite and the colours expected at some world points afterwards.
    struct Case {
        const char* name;
        std::function<void()> set;
        std::vector<std::pair<Vec2, Color>> expect;
    };
    const Case cases[] = {
        {"as it is: 2 x 1 units, red on the left",
         [] {},
         {{{-0.8f, 0}, kRed}, {{0.8f, 0}, kGreen}, {{0, 0.7f}, kGrey}}},
        {"flipped in x", [&] { sr->flipX = true; }, {{{-0.8f, 0}, kGreen}, {{0.8f, 0}, kRed}}},
        {"a negative x scale mirrors too",
         [&] {
             t.SetLocalScale({-1, 1, 1});
         },
         {{{-0.8f, 0}, kGreen}, {{0.8f, 0}, kRed}}},
        {"turned 90 degrees: red below",
         [&] {
             // A positive angle turns counter-clockwise, so the red end at (-0.8, 0) moves to (0,
             // -0.8).
             t.SetLocalEulerAngles({0, 0, 90});
         },
         {{{0, -0.8f}, kRed}, {{0, 0.8f}, kGreen}, {{0.8f, 0}, kGrey}}},
        {"turned and mirrored",
         [&] {
             // The flip acts in the sprite's own frame before the turn: red goes to the right end
             // first, and the turn then carries it to the top.
             t.SetLocalEulerAngles({0, 0, 90});
             sr->flipX = true;
         },
         {{{0, -0.8f}, kGreen}, {{0, 0.8f}, kRed}}},
        {"scaled twice as tall",
         [&] {
             // The height grows from 1 to 2 units, so y 0.9 is inside now, where the unscaled
             // picture ended at 0.5.
             t.SetLocalScale({1, 2, 1});
         },
         {{{-0.8f, 0.9f}, kRed}, {{0.8f, -0.9f}, kGreen}}},
        {"tinted",
         [&] {
             // The tint multiplies channel by channel: red (1, 0, 0) times (0.5, 1, 1) gives (0.5,
             // 0, 0).
             sr->color = {0.5f, 1, 1, 1};
         },
         {{{-0.8f, 0}, {0.5f, 0, 0}}}},
        {"half transparent over the background",
         [&] {
             // Half of the sprite plus half of the background: 0.5 x 1 + 0.5 x 0.2 = 0.6 for red,
             // and 0.5 x 0.2 = 0.1 for green and blue.
             sr->color = {1, 1, 1, 0.5f};
         },
         {{{-0.8f, 0}, {0.6f, 0.1f, 0.1f}}}},
    };
    for (const auto& c : cases) {
        // All cases share one object, so flip, colour, scale and rotation go back to plain before
        // each. A case that changes another property needs its reset here too.
        sr->flipX = false;
        sr->color = Color::White();
        t.SetLocalScale({1, 1, 1});
        t.SetLocalEulerAngles({0, 0, 0});
        c.set();
        f.h.Step();
        for (auto [at, colour] : c.expect)
            EXPECT_TRUE(Near(f.At(at), colour)) << c.name << " at " << at.x << ", " << at.y;
    }
    // A pivot at the lower-left corner puts the picture up and to the right of the position.
    f.Sprite("Corner", "sprites/corner.svg", {-2, -3});
    f.h.Step();
    EXPECT_TRUE(Near(f.At({-1.5f, -2.5f}), kBlue));
    // The corner picture covers x from -2 to -1 and y from -3 to -2. A centred pivot would have
    // covered this point.
    EXPECT_TRUE(Near(f.At({-2.2f, -3.2f}), kGrey));
    EXPECT_TRUE(Near(f.At({-1.5f, -3.2f}), kGrey));
}

TEST(WorldDrawing, ASkewedFrameIsStillDrawnWhereItIs) {
    WorldFixture f;
    engine::SceneObject* parent = engine::SceneObject::Create("Parent");
    parent->GetTransform().SetLocalEulerAngles({0, 0, 45});
    engine::SceneObject* o = f.Sprite("Red", "sprites/red.svg", {0, 0});
    o->GetTransform().SetParent(&parent->GetTransform(), false);
    o->GetTransform().SetLocalEulerAngles({0, 0, -45});
    // Until this scale the two turns cancel out. With it, the square is stretched threefold along
    // the 45 degree diagonal only, a shape no single rotation and scale can describe. Traced back
    // through the transforms, (1, 0.7) lands near (0.43, 0.13) inside the unit square, and (-1,
    // 0.7) near (-0.9, 0.8) outside it.
    parent->GetTransform().SetLocalScale({3, 1, 1});  // a turned child under a stretched parent: skewed
    f.h.Step();
    EXPECT_TRUE(Near(f.At({0, 0}), kRed));
    EXPECT_TRUE(Near(f.At({1.0f, 0.7f}), kRed));    // stretched along the parent's slanted x axis
    EXPECT_TRUE(Near(f.At({-1.0f, 0.7f}), kGrey));  // but not the other way
}

TEST(WorldDrawing, WorldTextIsDrawnAroundItsPositionAmongTheSprites) {
    WorldFixture f;
    f.Sprite("Card", "sprites/green.svg", {0, 0});
    // The card now reaches 2 units each way, so the areas sampled below lie wholly on green.
    f.h.Find("Card")->GetTransform().SetLocalScale({4, 4, 1});
    engine::SceneObject* label = f.h.Spawn(R"({"name": "Label", "transform": {"position": [0, 0, 0]},
        "components": [{"type": "WorldText", "text": "WWWW", "fontSize": 60, "color": [0, 0, 0, 1], "sortingOrder": 1}]})");
    ASSERT_NE(label, nullptr);
    f.h.Step();
    // Samples every 0.05 units, about 5 pixels, and counts points with little green. Black text
    // has none and the card is full green, but the grey background would count as dark too, so the
    // area must stay on the card.
    auto countDark = [&](Vec2 from, Vec2 to) {
        int dark = 0;
        for (float y = from.y; y < to.y; y += 0.05f)
            for (float x = from.x; x < to.x; x += 0.05f) dark += f.At({x, y}).g < 0.5f ? 1 : 0;
        return dark;
    };
    // The grid has roughly 380 points, so 20 is a loose lower bound that doesn't depend on the
    // exact shape of the letters.
    EXPECT_GT(countDark({-0.8f, -0.3f}, {0.8f, 0.3f}), 20);  // centred on its position
    EXPECT_EQ(countDark({-1.9f, 1.0f}, {1.9f, 1.9f}), 0);
    // Below the card in sorting order it is hidden by it.
    label->GetComponent<engine::WorldText>()->SetSortingOrder(-1);
    f.h.Step();
    EXPECT_EQ(countDark({-0.8f, -0.3f}, {0.8f, 0.3f}), 0);
}

// A module above the renderer that draws over the world, as the UI does.
class Overlay final : public engine::EngineSystem, public engine::DrawLayer {
  public:
    // Keeps the order of the calls as well as their number, so both a swapped and a repeated call
    // would show.
    std::vector<std::string> calls;
    engine::Rect2 rect;  // screen pixels
    void PrepareDraw() override { calls.push_back("prepare"); }
    void DrawOver(engine::Painter& painter) override {
        calls.push_back("draw");
        // With no sprite the rectangle is filled with the plain colour, and the default transform
        // leaves it where rect says.
        painter.DrawSprite(nullptr, rect, engine::Affine2{}, kBlue);
    }
};

TEST(WorldDrawing, DrawLayersArePreparedFirstAndDrawnOverTheWorld) {
    WorldFixture f;
    f.Sprite("Red", "sprites/red.svg", {0, 0});  // 96 pixels square around the screen centre (270, 480)
    // The engine takes ownership, so the reference is good only as long as the fixture lives.
    Overlay& overlay = f.h.GetEngine().AddSystem(std::make_unique<Overlay>());
    // Covers x 260 to 280 and y 460 to 480, inside the red square's 222 to 318 and 432 to 528. So
    // (270, 470) hits both, (300, 500) only the sprite and (10, 10) neither.
    overlay.rect = {260, 460, 20, 20};
    f.h.Step();
    EXPECT_TRUE(overlay.calls.empty());  // headless: nothing is drawn until a frame is asked for
    engine::Renderer& r = *engine::Renderer::Current();
    EXPECT_TRUE(Near(r.PixelAt(270, 470), kBlue));
    EXPECT_TRUE(Near(r.PixelAt(300, 500), kRed));
    EXPECT_TRUE(Near(r.PixelAt(10, 10), kGrey));
    EXPECT_EQ(overlay.calls, (std::vector<std::string>{"prepare", "draw"}));  // one frame, drawn once
}

TEST(WorldDrawing, AScreenshotIsAPngOfWhatIsShown) {
    WorldFixture f;
    f.Sprite("Red", "sprites/red.svg", {2, 3});
    f.h.Step();
    std::filesystem::path file = f.h.DataDir() / "shots" / "frame.png";
    std::string error;
    ASSERT_TRUE(engine::Renderer::Current()->SaveScreenshot(file, &error)) << error;
    // Reading the file back as a sprite gives rows counted from the bottom, like the screen, so
    // the same (462, 768) finds the red square in both.
    auto shot = engine::Sprite::FromFile(file.string(), &error);
    ASSERT_NE(shot, nullptr) << error;
    engine::SpritePixels pixels;
    ASSERT_TRUE(shot->ReadPixels(pixels, &error)) << error;
    ASSERT_EQ(pixels.width, 540);
    ASSERT_EQ(pixels.height, 960);
    EXPECT_TRUE(Near(pixels.ColorAt(462, 768), kRed));
    EXPECT_TRUE(Near(pixels.ColorAt(100, 100), kGrey));
    // The background is saved opaque, not as a see-through area.
    EXPECT_EQ(pixels.AlphaAt(100, 100), 255);
    EXPECT_TRUE(Near(f.At({2, 3}), kRed));  // the frame itself is as it was drawn
    // A folder that cannot be written is a message, not a crash.
    EXPECT_FALSE(engine::Renderer::Current()->SaveScreenshot("/proc/no/such/dir/x.png", &error));
    EXPECT_FALSE(error.empty());
}

TEST(SpritePixels, ReadsRowsFromTheBottom) {
    WorldFixture f;
    auto halves = f.h.GetEngine().GetResources().Load<engine::Sprite>("sprites/halves.svg");
    ASSERT_NE(halves, nullptr);
    engine::SpritePixels p;
    ASSERT_TRUE(halves->ReadPixels(p));
    EXPECT_EQ(p.width, 200);
    EXPECT_EQ(p.height, 100);
    EXPECT_TRUE(Near(p.ColorAt(10, 0), kRed));
    EXPECT_TRUE(Near(p.ColorAt(190, 99), kGreen));
    // Written after the engine has started, and still found by the Load that follows.
    f.content.Write("sprites/tri.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10">)"
                                       R"(<rect width="10" height="2" fill="#000"/></svg>)");
    auto tri = f.h.GetEngine().GetResources().Load<engine::Sprite>("sprites/tri.svg");
    ASSERT_TRUE(tri->ReadPixels(p));
    // The black bar fills SVG rows 0 and 1 from the top, which become rows 9 and 8 here. The rest
    // of the picture stays transparent.
    EXPECT_EQ(p.AlphaAt(5, 9), 255);  // the SVG's top rows are the last rows
    EXPECT_EQ(p.AlphaAt(5, 0), 0);
    // A sprite without a file reads as one white pixel; a file that is gone is an error.
    ASSERT_TRUE(engine::Sprite::Make(4, 4)->ReadPixels(p));
    EXPECT_EQ(p.width, 1);
    // All four channels at 255, so the byte order doesn't matter to this check.
    EXPECT_EQ(p.At(0, 0), 0xFFFFFFFFu);
    std::filesystem::remove(f.content.Path() / "sprites/tri.svg");
    std::string error;
    // tri was loaded and read once already, so failing now means ReadPixels goes back to the file
    // and doesn't answer from pixels kept earlier.
    EXPECT_FALSE(tri->ReadPixels(p, &error));
    EXPECT_FALSE(error.empty());
}

}  // namespace
