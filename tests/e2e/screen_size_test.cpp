// End to end: a screen whose size changes while a level plays (a window resized, a phone turned or
// unfolded) shows the scene fitted again, as a screen of that size from the start would.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include "e2e/trinkit_runner.h"
#include "engine/render/sprite.h"
#include "engine/testing/testing.h"

namespace {

using e2e::Quote;

TEST(ScreenSize, ANarrowerScreenShowsTheWholeWidthOfTheScene) {
    // 2-8 on a 9:16 screen that becomes 405 x 900 (9:20): the bucket by the right edge, whose rim
    // is the only colour of its kind, stays whole on the screen.
    engine::testing::TempDir dir;
    dir.Write("script.txt", "frames 3\nsize 405 900\nframes 3\nshot narrow.png\nquit\n");
    e2e::Result r = e2e::RunTrinkit("--headless --dev --size 540x960 --level 2-8 --script " +
                                    Quote(dir.Path() / "script.txt") + " --data-dir " + Quote(dir.Path() / "data"));
    ASSERT_EQ(r.code, 0) << r.output;
    std::string error;
    auto shot = engine::Sprite::FromFile((dir.Path() / "data/narrow.png").string(), &error);
    engine::SpritePixels pixels;
    ASSERT_TRUE(shot && shot->ReadPixels(pixels, &error)) << error << r.output;
    ASSERT_EQ(pixels.width, 405);
    int rim = 0, rightmost = -1;
    for (int y = 0; y < pixels.height; ++y)
        for (int x = 0; x < pixels.width; ++x) {
            engine::Color c = pixels.ColorAt(x, y);
            if (std::abs(c.r - 0x1f / 255.0f) < 0.05f && std::abs(c.g - 0x75 / 255.0f) < 0.05f &&
                std::abs(c.b - 0x97 / 255.0f) < 0.05f) {
                ++rim;
                rightmost = std::max(rightmost, x);
            }
        }
    EXPECT_GT(rim, 300);
    EXPECT_LT(rightmost, 390);  // a margin of sand beside it; the scaler fitted once reached the edge
}

}  // namespace
