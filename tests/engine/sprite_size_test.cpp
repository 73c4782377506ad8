// A sprite's size comes from its picture: the SVG root's width and height, else its viewBox.
#include <gtest/gtest.h>

#include "engine/sprite.h"
#include "engine/testing.h"

namespace et = engine::testing;

TEST(SpriteSize, ReadFromTheSvgRoot) {
    // The second case puts stroke-width before width, so attribute names must match whole. The
    // third has a width only on an inner rect, which must not count as the root's. In the fourth,
    // percentages give no pixel size, so the viewBox's 80 and 90 are used.
    struct Case {
        const char* svg;
        int w, h;
    } cases[] = {
        {R"(<svg xmlns="http://www.w3.org/2000/svg" width="120" height="40"></svg>)", 120, 40},
        {R"(<?xml version="1.0"?><svg stroke-width="3" width='64px' height='32px'/>)", 64, 32},
        {R"(<svg viewBox="0 0 300 150"><rect width="10" height="10"/></svg>)", 300, 150},
        {R"(<svg width="100%" height="100%" viewBox="0,0,80,90"/>)", 80, 90},
    };
    et::TempDir dir;
    for (const auto& c : cases) {
        // The same file is overwritten for each case, so a size remembered by path would fail.
        auto file = dir.Write("s.svg", c.svg);
        std::string error;
        auto s = engine::Sprite::FromFile(file.string(), &error);
        ASSERT_TRUE(s) << c.svg << ": " << error;
        EXPECT_EQ(s->PixelWidth(), c.w) << c.svg;
        EXPECT_EQ(s->PixelHeight(), c.h) << c.svg;
    }
    std::string error;
    EXPECT_FALSE(engine::Sprite::FromFile(dir.Write("bad.svg", "<svg><g/></svg>").string(), &error));
    EXPECT_EQ(error, "is not an SVG picture with a width and height (or viewBox)");
}
