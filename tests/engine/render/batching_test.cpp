#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <random>
#include <vector>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/content/content.h"
#include "engine/content/resources.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/render/renderer.h"
#include "engine/render/soft_raster.h"
#include "engine/render/sprite.h"
#include "engine/testing/testing.h"

namespace {

using nlohmann::json;

// A disc with a dark ring, on transparent corners. (The rasteriser takes no percentages: a disc
// given in them is not drawn at all.)
std::string Square(const char* fill, int size = 100) {
    std::string s = std::to_string(size), half = std::to_string(size / 2), r = std::to_string(size * 45 / 100);
    return R"(<svg xmlns="http://www.w3.org/2000/svg" width=")" + s + R"(" height=")" + s + R"(">)" +
           R"(<circle cx=")" + half + R"(" cy=")" + half + R"(" r=")" + r + R"(" fill=")" + fill +
           R"(" stroke="#202020" stroke-width="6"/></svg>)";
}

// A 540 x 960 screen, 96 pixels to a world unit, pictures of 100 pixels to the unit.
struct DrawFixture {
    engine::testing::TempDir content;
    std::unique_ptr<engine::testing::Harness> h;

    DrawFixture() {
        content.Write("sprites/red.svg", Square("#e03020"));
        content.Write("sprites/green.svg", Square("#20c040"));
        content.Write("sprites/blue.svg", Square("#3040e0", 64));
        // Pictures of one colour: drawn upright, a fill.
        content.Write("sprites/shade.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100">)"
                                           R"(<rect width="100" height="100" fill="#141a33"/></svg>)");
        content.Write("sprites/violet.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="60" height="30">)"
                                            R"(<rect width="60" height="30" fill="#8f5ac3"/></svg>)");
        content.Write("sprites/clear.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="40"></svg>)");
        engine::testing::HarnessOptions o;
        o.screenWidth = 540;
        o.screenHeight = 960;
        o.contentDirs = {content.Path()};
        o.openStore = false;
        h = std::make_unique<engine::testing::Harness>(o);
        h->Spawn(R"({"name": "Camera", "transform": {"position": [0, 0, -10]},
                     "components": [{"type": "Camera", "orthographicSize": 5, "background": [0.2, 0.2, 0.2, 1]}]})");
    }
    engine::Renderer& R() { return *engine::Renderer::Current(); }
    static json Sprite(const std::string& file, float x, float y, int order, json extra = json::object()) {
        json sr = {{"type", "SpriteRenderer"}, {"sprite", "sprites/" + file}, {"sortingOrder", order}};
        sr.update(extra);
        return {{"name", file + std::to_string(order)},
                {"transform", {{"position", {x, y, 0}}}},
                {"components", json::array({sr})}};
    }
    engine::SpritePixels Shot(const std::string& name) {
        std::filesystem::path file = h->DataDir() / (name + ".png");
        std::string error;
        EXPECT_TRUE(R().SaveScreenshot(file, &error)) << error;
        engine::SpritePixels pixels;
        auto sprite = engine::Sprite::FromFile(file.string(), &error);
        EXPECT_TRUE(sprite && sprite->ReadPixels(pixels, &error)) << error;
        return pixels;
    }
};

TEST(BatchedDrawing, RunsOfOneTextureAreOneCallEachAndPicturesOfOnePageOneTexture) {
    DrawFixture f;
    // By sorting order: red, a text (a texture of its own), green, red again, then a picture wider
    // than half a page (a texture of its own too) and red over all: the pictures lie on one atlas
    // page, so the text and the wide one alone break the runs.
    f.content.Write("sprites/wide.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="1100" height="20">)"
                                        R"(<rect width="1100" height="20" fill="#e03020"/>)"
                                        R"(<rect width="30" height="20" fill="#2040e0"/></svg>)");
    json world = {{"name", "World"}, {"children", json::array()}};
    for (int i = 0; i < 10; ++i) {
        float x = -2.0f + 0.4f * static_cast<float>(i);
        world["children"].push_back(DrawFixture::Sprite("red.svg", x, 0, 0));
        world["children"].push_back(DrawFixture::Sprite("green.svg", x + 0.2f, 0.1f, 2));
        world["children"].push_back(DrawFixture::Sprite("red.svg", x + 0.1f, 0.2f, 3));
    }
    world["children"].push_back(
        {{"name", "text"},
         {"components", {{{"type", "WorldText"}, {"text", "between"}, {"sortingOrder", 1}}}}});
    world["children"].push_back(DrawFixture::Sprite("wide.svg", 0, -1, 4));
    world["children"].push_back(DrawFixture::Sprite("red.svg", 0, -1, 5));
    f.h->Spawn(world.dump());
    f.h->Step();
    f.R().RenderFrame();
    EXPECT_EQ(f.R().Counts().quads, 33);
    EXPECT_EQ(f.R().Counts().drawCalls, 5);
    EXPECT_EQ(f.R().Counts().textureSwitches, 5);
    // Headless every run is drawn by the engine's rasteriser, none by SDL.
    EXPECT_EQ(f.R().Counts().rasterised, 5);
    // A text drawn unchanged for a while goes onto the page too: only the wide picture is apart.
    for (int i = 0; i < 30; ++i) f.R().RenderFrame();
    EXPECT_EQ(f.R().Counts().drawCalls, 3);
    EXPECT_EQ(f.R().Counts().textureSwitches, 3);
    f.R().SetBatching(false);
    f.R().RenderFrame();
    EXPECT_EQ(f.R().Counts().drawCalls, 33);
    EXPECT_EQ(f.R().Counts().rasterised, 33);
    EXPECT_EQ(f.R().Counts().textureSwitches, 3);
}

// Whatever the frame holds, batching changes how many calls reach SDL, never a pixel.
TEST(BatchedDrawing, AFrameDrawnInRunsEqualsTheSameFrameDrawnOneCallAPicture) {
    DrawFixture f;
    json world = {{"name", "World"}, {"children", json::array()}};
    const char* files[] = {"red.svg", "green.svg", "blue.svg"};
    for (int i = 0; i < 60; ++i) {
        json extra = json::object();
        if (i % 5 == 1) extra["flipX"] = true;
        if (i % 7 == 2) extra["flipY"] = true;
        if (i % 3 == 0) extra["color"] = {1, 0.8, 0.6, 0.7};
        json s = DrawFixture::Sprite(files[(i / 7) % 3], -2.5f + 0.09f * static_cast<float>(i), -4 + 0.13f * static_cast<float>(i),
                                     i % 4, extra);
        // Turned, scaled, skewed under a turned parent, and some that stick out of the screen.
        s["transform"]["rotation"] = {0, 0, (i % 6) * 17};
        s["transform"]["scale"] = {i % 4 == 3 ? 2.5 : 0.7, i % 8 == 5 ? 0.4 : 0.7, 1};
        world["children"].push_back(s);
    }
    world["children"].push_back(DrawFixture::Sprite("green.svg", 2.6f, 4.8f, 1, {{"color", {1, 1, 1, 0.5}}}));
    // Shades of one colour over parts of the screen and past its edges, tinted and translucent,
    // one of them turned (a textured quad still), and an empty picture.
    const std::pair<json, json> shades[] = {
        {{0.3, -1.2, 0}, {{"file", "shade.svg"}, {"scale", {7.6, 16.4, 1}}, {"color", {1, 1, 1, 0.72}}}},
        {{-1.1, 2.05, 0}, {{"file", "violet.svg"}, {"scale", {2.37, 1.13, 1}}, {"color", {0.9, 0.5, 0.7, 0.35}}}},
        {{1.2, 1.37, 0}, {{"file", "violet.svg"}, {"scale", {0.61, 2.2, 1}}, {"color", {0.3, 0.8, 0.9, 1}}}},
        {{1.5, -3.3, 0}, {{"file", "shade.svg"}, {"scale", {1.5, 0.8, 1}}, {"rotation", {0, 0, 20}}, {"color", {1, 1, 1, 0.6}}}},
        {{-2.2, -0.4, 0}, {{"file", "shade.svg"}, {"scale", {1.01, 0.99, 1}}, {"color", {1, 1, 1, 1}}}},
    };
    for (const auto& [at, how] : shades) {
        json s = DrawFixture::Sprite(how["file"], at[0], at[1], 2, {{"color", how["color"]}});
        s["transform"]["scale"] = how["scale"];
        if (how.contains("rotation")) s["transform"]["rotation"] = how["rotation"];
        world["children"].push_back(s);
    }
    world["children"].push_back(DrawFixture::Sprite("clear.svg", 0, 0, 3));
    world["children"].push_back({{"name", "text"},
                                 {"transform", {{"position", {0, 1, 0}}}},
                                 {"components", {{{"type", "WorldText"}, {"text", "between the runs"}, {"sortingOrder", 1}}}}});
    json skewed = {{"name", "turned"},
                   {"transform", {{"rotation", {0, 0, 30}}}},
                   {"children", {DrawFixture::Sprite("blue.svg", 1, 0, 2)}}};
    skewed["children"][0]["transform"]["scale"] = {2, 0.5, 1};
    world["children"].push_back(skewed);
    const std::string canvas = R"({"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "panel", "components": [{"type": "UIRect", "anchoredPosition": [0, -300], "size": [400, 120]},
                                          {"type": "UIImage", "color": [1, 1, 1, 0.6]}]},
        {"name": "icon", "components": [{"type": "UIRect", "anchoredPosition": [-150, -300], "size": [80, 80]},
                                         {"type": "UIImage", "sprite": "sprites/red.svg"}]},
        {"name": "label", "components": [{"type": "UIRect", "anchoredPosition": [0, -300], "size": [300, 60]},
                                          {"type": "UIText", "text": "Level 1", "fontSize": 40}]}]})";
    f.h->Spawn(world.dump());
    f.h->Spawn(canvas);
    f.h->Step();
    // Drawn a while, so that the texts lie on the pages too.
    for (int i = 0; i < 30; ++i) f.R().RenderFrame();
    engine::SpritePixels batched = f.Shot("batched");
    int batchedCalls = f.R().Counts().drawCalls;
    f.R().SetBatching(false);
    engine::SpritePixels single = f.Shot("single");
    int singleCalls = f.R().Counts().drawCalls;
    ASSERT_EQ(batched.width, 540);
    ASSERT_EQ(single.height, 960);
    EXPECT_LT(batchedCalls, singleCalls);
    EXPECT_EQ(f.R().Counts().rasterised, singleCalls);
    // The same frame again with a texture for every picture, one call a picture: the pictures on
    // atlas pages show the same pixels as pictures of their own.
    DrawFixture own;
    own.R().SetAtlas(false);
    own.R().SetBatching(false);
    own.h->Spawn(world.dump());
    own.h->Spawn(canvas);
    own.h->Step();
    engine::SpritePixels apart = own.Shot("apart");
    ASSERT_EQ(apart.argb.size(), batched.argb.size());
    size_t differing = 0, fromApart = 0;
    for (size_t i = 0; i < batched.argb.size(); ++i) {
        differing += batched.argb[i] != single.argb[i];
        fromApart += batched.argb[i] != apart.argb[i];
    }
    EXPECT_EQ(differing, 0u);
    EXPECT_EQ(fromApart, 0u);
}

// A level's pictures are rasterised ahead, while it loads: the frame that first shows them makes
// none, and none is made again for the rest of the run.
TEST(PreparedSprites, TheFirstFrameOfAPreparedTreeWaitsForNoPicture) {
    DrawFixture f;
    f.content.Write("templates/level.json",
                    json({{"name", "Level"},
                          {"children",
                           {DrawFixture::Sprite("red.svg", -1, 0, 0),
                            DrawFixture::Sprite("green.svg", 1, 0, 1, {{"color", {1, 1, 1, 0}}}),
                            {{"name", "anim"},
                             {"active", false},
                             {"transform", {{"scale", {2, 2, 1}}}},
                             {"components",
                              {{{"type", "SpriteRenderer"}, {"sprite", "sprites/blue.svg"}}}}}}}})
                        .dump());
    f.R().RenderFrame();  // a headless renderer prepares nothing before it has drawn
    auto level = f.h->GetEngine().GetResources().Load<engine::Template>("templates/level.json");
    ASSERT_TRUE(level);
    f.R().PrepareSprites(level->Root());
    f.R().WaitForPreparedSprites();
    engine::DrawCounts before = f.R().Counts();
    engine::SceneObject* copy = engine::Instantiate(*level);
    f.h->Step();
    f.R().RenderFrame();
    // Drawn: red only (green is clear, the blue one is switched off), and all three uploaded.
    EXPECT_EQ(f.R().Counts().quads, 1);
    EXPECT_EQ(f.R().Counts().rasterWaits, before.rasterWaits);
    EXPECT_EQ(f.R().Counts().rasterUploads, before.rasterUploads + 3);
    // Shown later at the size it was prepared for: nothing more to make.
    copy->GetTransform().Find("anim")->Owner().SetActive(true);
    f.h->Step();
    f.R().RenderFrame();
    EXPECT_EQ(f.R().Counts().quads, 2);
    EXPECT_EQ(f.R().Counts().rasterUploads, before.rasterUploads + 3);
    // The level again, as after a replay: its pictures were kept.
    engine::DestroyImmediate(copy);
    engine::Instantiate(*level);
    f.h->Step();
    f.R().RenderFrame();
    EXPECT_EQ(f.R().Counts().rasterUploads, before.rasterUploads + 3);
    EXPECT_EQ(f.R().Counts().rasterWaits, before.rasterWaits);
}

TEST(PreparedSprites, APictureNobodyPreparedIsMadeByTheFrameThatNeedsItAndAGrowingOneOnceMore) {
    DrawFixture f;
    f.R().RenderFrame();
    engine::SceneObject* red = f.h->Spawn(DrawFixture::Sprite("red.svg", 0, 0, 0).dump());
    f.h->Step();
    f.R().RenderFrame();
    engine::DrawCounts first = f.R().Counts();
    EXPECT_EQ(first.rasterWaits, 1);
    EXPECT_EQ(first.rasterUploads, 1);
    // A tween-like growth, frame after frame: one more raster with room to grow, not one a frame.
    for (int i = 1; i <= 20; ++i) {
        float s = 1 + 0.01f * static_cast<float>(i);
        red->GetTransform().SetLocalScale({s, s, 1});
        f.h->Step();
        f.R().RenderFrame();
    }
    EXPECT_EQ(f.R().Counts().rasterUploads, 2);
    // Shrinking to half and less is served by what exists down to half the width.
    red->GetTransform().SetLocalScale({0.7f, 0.7f, 1});
    f.h->Step();
    f.R().RenderFrame();
    EXPECT_EQ(f.R().Counts().rasterUploads, 2);
}

TEST(PreparedSprites, HeadlessNothingIsKeptBeforeAFrameIsDrawnAndABrokenPictureIsReportedOnce) {
    DrawFixture f;
    // A PNG header that says 16 x 16, and no picture after it.
    f.content.Write("sprites/broken.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x10\0\0\0\x10", 24) + "garbage");
    engine::SceneObject* tree = f.h->Spawn(
        json({{"name", "T"}, {"children", {DrawFixture::Sprite("red.svg", 0, 0, 0), DrawFixture::Sprite("broken.png", 1, 1, 0)}}})
            .dump());
    f.R().PrepareSprites(*tree);
    f.R().WaitForPreparedSprites();
    f.h->Step();
    f.R().RenderFrame();
    // Not prepared: the first frame made both.
    EXPECT_EQ(f.R().Counts().rasterWaits, 2);
    f.h->Step();
    f.R().RenderFrame();
    EXPECT_EQ(f.R().Counts().quads, 1);
    int reports = 0;
    for (const std::string& line : f.h->Log().Lines(engine::LogLevel::Error))
        reports += line.find("broken.png cannot be drawn") != std::string::npos;
    EXPECT_EQ(reports, 1);
}

// The engine's own rasteriser against SDL's software triangles, quad by quad: the same texture
// drawn by SDL_RenderGeometry into one picture and by the rasteriser into another.
struct QuadCase {
    const char* name;
    float x, y, width, height;  // the rectangle before its turn, pixels from the top left
    float degrees;              // turned about its centre
    SDL_FRect uv;               // the part of the picture shown, v down
    bool flipX, flipY;
    SDL_Color tint;
    Uint32 format;      // the texture's
    bool translucent;   // the picture's own alpha falls from row to row
    bool sharp;         // random texels instead of a gradient: exact copies only
};

// A picture whose neighbouring texels differ by at most one in every channel, so that a texel
// chosen on the other side of a boundary (the two rasterisers round texture coordinates their
// own way) shows as a difference of one, not as a fault.
SDL_Surface* Picture(const QuadCase& c, int w, int h) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, c.format);
    std::mt19937 random(7);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            Uint8 r = static_cast<Uint8>(60 + x), g = static_cast<Uint8>(90 + y), b = static_cast<Uint8>(120 + (x + y) / 2);
            Uint8 a = c.translucent ? static_cast<Uint8>(190 - y) : 255;
            if (c.sharp) {
                r = static_cast<Uint8>(random());
                g = static_cast<Uint8>(random());
                b = static_cast<Uint8>(random());
            }
            reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch)[x] = SDL_MapRGBA(s->format, r, g, b, a);
        }
    return s;
}

int ChannelDifference(Uint32 p, Uint32 q) {
    int most = 0;
    for (int shift = 0; shift < 32; shift += 8)
        most = std::max(most, std::abs(static_cast<int>((p >> shift) & 0xFF) - static_cast<int>((q >> shift) & 0xFF)));
    return most;
}

TEST(SoftRaster, QuadsMatchSdlsOwnDrawingOfThemExceptOnTheEdgesOfTurnedOnes) {
    constexpr int kWidth = 200, kHeight = 150, kPicW = 40, kPicH = 30;
    const SDL_Color white{255, 255, 255, 255};
    const SDL_FRect all{0, 0, 1, 1};
    const QuadCase cases[] = {
        {"upright at its own size", 20, 30, kPicW, kPicH, 0, all, false, false, white, SDL_PIXELFORMAT_ABGR8888, false, true},
        {"own size, translucent, ARGB", 130, 12, kPicW, kPicH, 0, all, false, false, white, SDL_PIXELFORMAT_ARGB8888, true, false},
        {"scaled up", 10.3f, 5.6f, 97.2f, 71.7f, 0, all, false, false, white, SDL_PIXELFORMAT_ABGR8888, false, false},
        {"scaled down", 60.5f, 40.25f, 23.0f, 17.5f, 0, all, false, false, white, SDL_PIXELFORMAT_ABGR8888, false, false},
        {"turned", 50, 40, 80, 50, 30, all, false, false, white, SDL_PIXELFORMAT_ABGR8888, false, false},
        {"turned the other way, scaled", 90.4f, 60.7f, 57.3f, 33.1f, -117, all, false, false, white, SDL_PIXELFORMAT_ABGR8888, false, false},
        {"flipped", 30, 20, 80, 60, 0, all, true, true, white, SDL_PIXELFORMAT_ABGR8888, false, false},
        {"flipped and turned", 40, 30, 80, 60, 65, all, true, false, white, SDL_PIXELFORMAT_ABGR8888, false, false},
        {"tinted", 30, 20, 120, 90, 0, all, false, false, {230, 140, 60, 255}, SDL_PIXELFORMAT_ABGR8888, false, false},
        {"half transparent", 30, 20, 120, 90, 0, all, false, false, {255, 255, 255, 128}, SDL_PIXELFORMAT_ABGR8888, true, false},
        {"tinted, translucent, turned", 50, 30, 90, 70, 12, all, false, false, {200, 90, 250, 170}, SDL_PIXELFORMAT_ARGB8888, true, false},
        {"partly off the screen", -35.5f, 110.2f, 90, 70, 0, all, false, false, white, SDL_PIXELFORMAT_ABGR8888, false, false},
        {"turned past the corner", 160, -30, 80, 70, 40, all, false, false, white, SDL_PIXELFORMAT_ABGR8888, true, false},
        {"part of the picture", 25, 35, 100, 80, 0, {0.25f, 0.1f, 0.5f, 0.6f}, false, false, white, SDL_PIXELFORMAT_ABGR8888, false, false},
        {"part of the picture, turned", 60, 30, 70, 90, -20, {0.1f, 0.3f, 0.6f, 0.5f}, false, false, white, SDL_PIXELFORMAT_ABGR8888, false, false},
    };
    for (const QuadCase& c : cases) {
        SCOPED_TRACE(c.name);
        SDL_Surface* theirs = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888);
        SDL_Surface* ours = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888);
        ASSERT_TRUE(theirs && ours);
        for (SDL_Surface* s : {theirs, ours})
            for (int y = 0; y < kHeight; ++y)
                for (int x = 0; x < kWidth; ++x)
                    reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch)[x] =
                        0xFF000000u | static_cast<Uint32>(x) << 16 | static_cast<Uint32>(y) << 8 | 0x40u;
        SDL_Renderer* r = SDL_CreateSoftwareRenderer(theirs);
        ASSERT_TRUE(r) << SDL_GetError();
        SDL_Surface* picture = Picture(c, kPicW, kPicH);
        SDL_Texture* t = SDL_CreateTexture(r, c.format, SDL_TEXTUREACCESS_STREAMING, kPicW, kPicH);
        ASSERT_TRUE(t) << SDL_GetError();
        SDL_UpdateTexture(t, nullptr, picture->pixels, picture->pitch);
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(t, SDL_ScaleModeNearest);  // SDL stretches an upright copy smoothly otherwise

        // Corners as the painter gives them: bottom left, bottom right, top right, top left.
        float u0 = c.uv.x, u1 = c.uv.x + c.uv.w, vTop = c.uv.y, vBottom = c.uv.y + c.uv.h;
        if (c.flipX) std::swap(u0, u1);
        if (c.flipY) std::swap(vTop, vBottom);
        const SDL_FPoint local[4] = {{c.x, c.y + c.height}, {c.x + c.width, c.y + c.height}, {c.x + c.width, c.y}, {c.x, c.y}};
        const SDL_FPoint tex[4] = {{u0, vBottom}, {u1, vBottom}, {u1, vTop}, {u0, vTop}};
        const float turn = c.degrees * 3.14159265f / 180, cx = c.x + c.width / 2, cy = c.y + c.height / 2;
        SDL_Vertex quad[4];
        for (int i = 0; i < 4; ++i) {
            float dx = local[i].x - cx, dy = local[i].y - cy;
            quad[i] = {{cx + dx * std::cos(turn) - dy * std::sin(turn), cy + dx * std::sin(turn) + dy * std::cos(turn)},
                       c.tint, tex[i]};
        }
        const int indices[] = {0, 1, 3, 1, 2, 3};
        ASSERT_EQ(SDL_RenderGeometry(r, t, quad, 4, indices, 6), 0) << SDL_GetError();
        SDL_RenderFlush(r);
        engine::soft::Pixels target{ours->pixels, kWidth, kHeight, ours->pitch, false}, texels;
        ASSERT_EQ(SDL_LockTexture(t, nullptr, &texels.pixels, &texels.pitch), 0);
        texels.width = kPicW;
        texels.height = kPicH;
        texels.redLow = c.format == SDL_PIXELFORMAT_ABGR8888;
        engine::soft::DrawQuad(target, texels, quad);
        SDL_UnlockTexture(t);

        // A pixel whose centre lies within one and a half pixels of the quad's outline is on its
        // edge: SDL's triangles reach a pixel or so past a turned quad's corners.
        auto onEdge = [&](float px, float py) {
            for (int i = 0; i < 4; ++i) {
                SDL_FPoint a = quad[i].position, b = quad[(i + 1) % 4].position;
                float ex = b.x - a.x, ey = b.y - a.y;
                float distance = std::fabs((px - a.x) * ey - (py - a.y) * ex) / std::hypot(ex, ey);
                if (distance < 1.5f) return true;
            }
            return false;
        };
        int interiorWorst = 0, edgeMisses = 0, drawn = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                Uint32 p = reinterpret_cast<Uint32*>(static_cast<Uint8*>(theirs->pixels) + y * theirs->pitch)[x];
                Uint32 q = reinterpret_cast<Uint32*>(static_cast<Uint8*>(ours->pixels) + y * ours->pitch)[x];
                Uint32 background = 0xFF000000u | static_cast<Uint32>(x) << 16 | static_cast<Uint32>(y) << 8 | 0x40u;
                drawn += q != background;
                int d = ChannelDifference(p, q);
                if (onEdge(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f))
                    edgeMisses += d > 2;
                else
                    interiorWorst = std::max(interiorWorst, d);
            }
        EXPECT_GT(drawn, 100);
        EXPECT_LE(interiorWorst, c.sharp ? 0 : 2);
        // Along the edges the two cover pixels by their own rules: SDL cuts an upright quad's
        // rectangle to whole pixels (this rasteriser takes the pixels whose centres are inside),
        // and its triangles round their corners coarsely. On whole pixels upright both take the
        // same; otherwise what differs is no more than a band of one pixel along the outline.
        const float outline = 2 * (c.width + c.height);
        auto whole = [](float v) { return v == std::floor(v); };
        if (c.degrees == 0 && whole(c.x) && whole(c.y) && whole(c.width) && whole(c.height))
            EXPECT_EQ(edgeMisses, 0);
        else
            EXPECT_LE(edgeMisses, outline) << "of an outline of " << outline;
        if (c.sharp) {
            // A picture shown upright at its own size on whole pixels is copied texel for texel.
            for (int y = 0; y < kPicH; ++y)
                for (int x = 0; x < kPicW; ++x) {
                    Uint8 pr, pg, pb, pa;
                    SDL_GetRGBA(reinterpret_cast<Uint32*>(static_cast<Uint8*>(picture->pixels) + y * picture->pitch)[x],
                                picture->format, &pr, &pg, &pb, &pa);
                    Uint32 expected = 0xFF000000u | Uint32{pr} << 16 | Uint32{pg} << 8 | pb;
                    int sx = static_cast<int>(c.x) + x, sy = static_cast<int>(c.y) + y;
                    ASSERT_EQ(reinterpret_cast<Uint32*>(static_cast<Uint8*>(ours->pixels) + sy * ours->pitch)[sx], expected)
                        << "at " << x << ", " << y;
                }
        }
        std::printf("%-32s interior worst %d, edge pixels that differ %d\n", c.name, interiorWorst, edgeMisses);
        SDL_DestroyTexture(t);
        SDL_DestroyRenderer(r);
        SDL_FreeSurface(picture);
        SDL_FreeSurface(theirs);
        SDL_FreeSurface(ours);
    }
}

}  // namespace

// Quads that a transform can make of a picture at the extremes: nothing is written outside the
// target (the sanitizer builds check), a quad far larger than the screen covers all of it, and
// one that covers no pixel's centre, or has no area or no number for a corner, draws nothing.
TEST(SoftRaster, ExtremeQuadsStayInsideTheTarget) {
    constexpr int kSize = 16;
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    struct Extreme {
        const char* name;
        SDL_FPoint p0, p1, p3;  // corner 2 completes the parallelogram
        bool coversAll;  // else draws nothing
    };
    const Extreme cases[] = {
        {"far larger than the screen", {-1e30f, 1e30f}, {1e30f, 1e30f}, {-1e30f, -1e30f}, true},
        {"turned, far larger", {-3e9f, 8}, {8, 3e9f}, {8, -3e9f}, true},
        {"a sliver across", {-5, 8}, {40, 8.000001f}, {-5, 8.00001f}, false},
        {"a thread between centres", {-5, 8.1f}, {40, 8.1f}, {-5, 8.2f}, false},
        {"far off the screen", {1e20f, 1e20f}, {2e20f, 1e20f}, {1e20f, 2e20f}, false},
        {"no area", {2, 2}, {10, 10}, {6, 6}, false},
        {"not a number", {nan, 2}, {10, 2}, {2, 10}, false},
        {"endless", {-inf, 0}, {inf, 0}, {0, inf}, false},
    };
    std::vector<Uint32> pixels(kSize * kSize);
    const Uint32 texel = 0xFF336699u;
    engine::soft::Pixels target{pixels.data(), kSize, kSize, kSize * 4, false};
    engine::soft::Pixels picture{const_cast<Uint32*>(&texel), 1, 1, 4, false};
    for (const Extreme& c : cases) {
        SCOPED_TRACE(c.name);
        const SDL_FPoint p2{c.p1.x + c.p3.x - c.p0.x, c.p1.y + c.p3.y - c.p0.y};
        const SDL_Color fill{0x99, 0x66, 0x33, 255};
        SDL_Vertex quad[4] = {{c.p0, fill, {0, 1}}, {c.p1, fill, {1, 1}}, {p2, fill, {1, 0}}, {c.p3, fill, {0, 0}}};
        for (bool filled : {false, true}) {
            std::fill(pixels.begin(), pixels.end(), 0xFF000000u);
            if (filled)
                engine::soft::FillQuad(target, quad);
            else
                engine::soft::DrawQuad(target, picture, quad);
            const Uint32 shown = filled ? 0xFF996633u : 0xFF1E281Eu;  // the texel tinted by the fill's colour
            EXPECT_EQ(std::count(pixels.begin(), pixels.end(), c.coversAll ? shown : 0xFF000000u), kSize * kSize)
                << (filled ? "filled" : "textured");
        }
    }
}

// Bands of rows drawn on several threads give the pixels of the same quads drawn one after the
// other: translucent quads overlapping across the bands' edges, turned and upright, pictures of
// both byte orders and fills, some past the target's edges, one covering all of it.
TEST(SoftRaster, QuadsDrawnInBandsOnSeveralThreadsEqualTheSameQuadsDrawnInOrder) {
    constexpr int kWidth = 301, kHeight = 437;
    std::mt19937 random(11);
    auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(random); };
    std::vector<std::vector<Uint32>> texels;
    std::vector<engine::soft::Pixels> pictures;
    for (int p = 0; p < 3; ++p) {
        const int w = 13 + 11 * p, h = 9 + 7 * p;
        auto& t = texels.emplace_back(static_cast<size_t>(w * h));
        for (Uint32& texel : t) texel = static_cast<Uint32>(random()) | (p == 2 ? 0xFF000000u : 0u);
        pictures.push_back({t.data(), w, h, w * 4, p == 1});
    }
    std::vector<engine::soft::Quad> quads;
    auto add = [&](float cx, float cy, float w, float h, float turn, int picture, SDL_Color colour) {
        const SDL_FPoint local[4] = {{-w / 2, h / 2}, {w / 2, h / 2}, {w / 2, -h / 2}, {-w / 2, -h / 2}};
        const SDL_FPoint tex[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
        engine::soft::Quad& q = quads.emplace_back();
        for (int i = 0; i < 4; ++i)
            q.corners[i] = {{cx + local[i].x * std::cos(turn) - local[i].y * std::sin(turn),
                             cy + local[i].x * std::sin(turn) + local[i].y * std::cos(turn)},
                            colour,
                            tex[i]};
        q.picture = picture;
    };
    add(150, 200, 900, 900, 0, 0, {255, 255, 255, 90});
    for (int i = 0; i < 400; ++i) {
        const bool upright = i % 3 == 0;
        const SDL_Color colour{static_cast<Uint8>(random()), static_cast<Uint8>(random()),
                               static_cast<Uint8>(random()), static_cast<Uint8>(40 + random() % 216)};
        add(uniform(-20, kWidth + 20), uniform(-20, kHeight + 20), uniform(1, 90), uniform(1, 120),
            upright ? 0 : uniform(-3.2f, 3.2f), i % 5 == 4 ? -1 : i % 3, colour);
    }
    // Two lists, as two frames are: the second one on threads that drew the first.
    auto draw = [&](int workers) {
        std::vector<Uint32> pixels(static_cast<size_t>(kWidth * kHeight));
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = 0xFF000000u | static_cast<Uint32>(i * 2654435761u >> 8);
        engine::soft::Pixels target{pixels.data(), kWidth, kHeight, kWidth * 4, false};
        engine::soft::BandDrawer bands(std::max(workers, 0));
        for (int list = 0; list < 2; ++list) {
            if (workers >= 0) {
                bands.Draw(target, quads, pictures);
                continue;
            }
            for (const engine::soft::Quad& q : quads) {
                if (q.picture < 0)
                    engine::soft::FillQuad(target, q.corners);
                else
                    engine::soft::DrawQuad(target, pictures[static_cast<size_t>(q.picture)], q.corners);
            }
        }
        return pixels;
    };
    const std::vector<Uint32> inOrder = draw(-1);
    for (int workers : {0, 1, 4}) {
        SCOPED_TRACE(workers);
        const std::vector<Uint32> banded = draw(workers);
        size_t differing = 0;
        for (size_t i = 0; i < banded.size(); ++i) differing += banded[i] != inOrder[i];
        EXPECT_EQ(differing, 0u);
    }
}
