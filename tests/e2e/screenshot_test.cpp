#include <gtest/gtest.h>

#include <algorithm>

#include "e2e/trinkit_runner.h"
#include "engine/render/sprite.h"
#include "engine/testing/testing.h"
#include "support/pixels.h"

namespace {

using testpixels::Near;

namespace fs = std::filesystem;

using testpixels::ReadPng;

// A camera of size 5 on a blue background, a red sprite one unit wide at (2, 3) and a hidden one,
// in the scene a run starts in.
void WriteRedSpriteScene(engine::testing::TempDir& content) {
    content.Write("sprites/red.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100">)"
                                     R"(<rect width="100" height="100" fill="#ff0000"/></svg>)");
    content.Write("scenes/Load.json", R"({ "objects": [
        { "name": "Camera", "transform": { "position": [0, 0, -10] },
          "components": [ { "type": "Camera", "orthographicSize": 5, "background": [0, 0, 1, 1] } ] },
        { "name": "Shown", "transform": { "position": [2, 3, 0] },
          "components": [ { "type": "SpriteRenderer", "sprite": "sprites/red.svg" } ] },
        { "name": "Hidden", "active": false, "transform": { "position": [-2, -3, 0] },
          "components": [ { "type": "SpriteRenderer", "sprite": "sprites/red.svg" } ] } ] })");
}

TEST(Screenshots, AShotShowsARedSpriteWhereItIsAndNotAHiddenOne) {
    engine::testing::TempDir content, data;
    // On the default 1080 x 1920 screen: 192 pixels to a unit, the origin at the centre.
    WriteRedSpriteScene(content);
    content.Write("shots.txt", "frames 2\nshot first.png\nquit\n");
    auto r =
        e2e::RunTrinkit("--headless --verbose --data-dir " + e2e::Quote(data.Path()) + " --content " +
                        e2e::Quote(content.Path()) + " --script " + e2e::Quote(content.Path() / "shots.txt"));
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_NE(r.output.find("Screenshot written to " + (data.Path() / "first.png").string()),
              std::string::npos)
        << r.output;
    for (const fs::path& file : {data.Path() / "first.png"}) {
        engine::SpritePixels shot;
        ASSERT_TRUE(ReadPng(file, shot)) << file;
        ASSERT_EQ(shot.width, 1080);
        ASSERT_EQ(shot.height, 1920);
        EXPECT_TRUE(Near(shot.ColorAt(540 + 2 * 192, 960 + 3 * 192), {1, 0, 0}));
        EXPECT_TRUE(Near(shot.ColorAt(540 + 2 * 192 + 110, 960 + 3 * 192), {0, 0, 1}));
        EXPECT_TRUE(Near(shot.ColorAt(540 - 2 * 192, 960 - 3 * 192), {0, 0, 1}));
    }
}

// A script names a screenshot by a plain file name, written in the data folder: a path, which could
// lead anywhere, is refused when the script is read, and the run does not start.
TEST(Screenshots, AScriptsShotIsAFileNameInTheDataFolder) {
    engine::testing::TempDir content, data;
    WriteRedSpriteScene(content);
    const fs::path outside = content.Path() / "outside.png";
    for (const std::string& name : {std::string("../outside.png"), outside.string(), std::string("sub/x.png"),
                                    std::string("..")}) {
        content.Write("shots.txt", "frames 2\nshot " + name + "\n");
        auto r = e2e::RunTrinkit("--headless --data-dir " + e2e::Quote(data.Path() / "data") + " --content " +
                                 e2e::Quote(content.Path()) + " --script " + e2e::Quote(content.Path() / "shots.txt"));
        EXPECT_EQ(r.code, 2) << name << "\n" << r.output;
        EXPECT_NE(r.output.find("line 2: shot takes a file name, written in the data folder, not a path"),
                  std::string::npos)
            << name << "\n" << r.output;
    }
    EXPECT_FALSE(fs::exists(outside));
    EXPECT_FALSE(fs::exists(data.Path() / "outside.png"));
    EXPECT_FALSE(fs::exists(data.Path() / "data" / "trinkit.log")) << "the run started";
}

// --size gives a headless run its screen from the start, before any scene has set up its camera
// for it (a script's `size` changes the screen later, as a window's resize does).
TEST(Screenshots, TheSizeOptionSetsTheHeadlessScreenFromTheStart) {
    engine::testing::TempDir content, data;
    WriteRedSpriteScene(content);
    content.Write("shots.txt", "frames 2\nshot tall.png\nquit\n");
    auto r = e2e::RunTrinkit("--headless --size 1080x2400 --data-dir " + e2e::Quote(data.Path()) + " --content " +
                             e2e::Quote(content.Path()) + " --script " + e2e::Quote(content.Path() / "shots.txt"));
    EXPECT_EQ(r.code, 0) << r.output;
    engine::SpritePixels shot;
    ASSERT_TRUE(ReadPng(data.Path() / "tall.png", shot));
    EXPECT_EQ(shot.width, 1080);
    EXPECT_EQ(shot.height, 2400);
}

TEST(Screenshots, TheDemoPlaysWithoutADisplayAndWritesItsScreenshots) {
    engine::testing::TempDir data;
    // No display for the child: it must say so and play headless.
    std::string display = getenv("DISPLAY") ? getenv("DISPLAY") : "";
    std::string wayland = getenv("WAYLAND_DISPLAY") ? getenv("WAYLAND_DISPLAY") : "";
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    // As scripts/play runs it: a new player's game from its start.
    auto r = e2e::RunTrinkit("--verbose --data-dir " + e2e::Quote(data.Path()) + " --script " +
                             e2e::Quote(fs::path(TRINKIT_SOURCE_CONTENT) / "scripts" / "demo.txt"));
    if (!display.empty()) setenv("DISPLAY", display.c_str(), 1);
    if (!wayland.empty()) setenv("WAYLAND_DISPLAY", wayland.c_str(), 1);
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_NE(r.output.find("There is no display"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("running headless"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("[error]"), std::string::npos) << r.output;
    // The demo's screenshots, from the loading screen to the chapter list: full size, and not one
    // flat colour.
    for (const char* name : {"demo-1-loading.png", "demo-2-level-1.png", "demo-3-lit.png", "demo-4-win.png",
                             "demo-5-level-2.png", "demo-6-home.png", "demo-7-chapters.png"}) {
        engine::SpritePixels shot;
        ASSERT_TRUE(ReadPng(data.Path() / name, shot)) << name << "\n" << r.output;
        EXPECT_EQ(shot.width, 1080) << name;
        EXPECT_EQ(shot.height, 1920) << name;
        EXPECT_NE(std::count(shot.argb.begin(), shot.argb.end(), shot.argb[0]),
                  static_cast<std::ptrdiff_t>(shot.argb.size()))
            << name;
        EXPECT_NE(r.output.find(std::string("Screenshot written to ") + (data.Path() / name).string()),
                  std::string::npos);
    }
}

}  // namespace

namespace {

TEST(Screenshots, AWindowedRunDrawsTheWindowAtItsSize) {
    engine::testing::TempDir content, data;
    WriteRedSpriteScene(content);
    data.Write("shot.txt", "frames 3\nshot window.png\nquit\n");
    // SDL's offscreen video driver stands in for a display here. The system's OpenGL driver that it
    // loads keeps some memory to the end of the process, which a leak check would report as ours.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    std::string asan = getenv("ASAN_OPTIONS") ? getenv("ASAN_OPTIONS") : "";
    setenv("ASAN_OPTIONS", (asan + (asan.empty() ? "" : ":") + "detect_leaks=0").c_str(), 1);
    auto r =
        e2e::RunTrinkit("--verbose --data-dir " + e2e::Quote(data.Path()) + " --content " + e2e::Quote(content.Path()) +
                        " --script " + e2e::Quote(data.Path() / "shot.txt"));
    unsetenv("SDL_VIDEODRIVER");
    if (asan.empty())
        unsetenv("ASAN_OPTIONS");
    else
        setenv("ASAN_OPTIONS", asan.c_str(), 1);
    ASSERT_EQ(r.code, 0) << r.output;
    if (r.output.find("running headless") != std::string::npos)
        GTEST_SKIP() << "no window here: " << r.output;
    EXPECT_NE(r.output.find("Drawing with the"), std::string::npos) << r.output;
    engine::SpritePixels shot;
    ASSERT_TRUE(ReadPng(data.Path() / "window.png", shot)) << r.output;
    EXPECT_EQ(shot.width, 540);
    EXPECT_EQ(shot.height, 960);
    // The red sprite at the window's scale: 96 pixels to a unit.
    EXPECT_TRUE(Near(shot.ColorAt(270 + 2 * 96, 480 + 3 * 96), {1, 0, 0}));
    EXPECT_TRUE(Near(shot.ColorAt(270 + 2 * 96 + 60, 480 + 3 * 96), {0, 0, 1}));
}

}  // namespace
