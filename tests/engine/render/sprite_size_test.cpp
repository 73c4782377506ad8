// A sprite's size comes from its picture: the SVG root's width and height, else its viewBox.
#include <gtest/gtest.h>

#include "engine/render/sprite.h"
#include "engine/testing/testing.h"

namespace et = engine::testing;

TEST(SpriteSize, ReadFromTheSvgRoot) {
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

// A picture's .meta.json sets its pixels per unit and pivot; values a float cannot hold, or that
// make no sense, refuse the picture with a reason instead of drawing it at an infinite size.
TEST(SpriteSize, MetaValuesMustBeFiniteNumbers) {
    struct Case {
        const char* meta;
        const char* error;  // empty: accepted
    } cases[] = {
        {R"({"pixelsPerUnit": 50, "pivot": [0, 1]})", ""},
        {R"({"pixelsPerUnit": 1e39})", "has a pixelsPerUnit that is not a positive number"},
        {R"({"pixelsPerUnit": -2})", "has a pixelsPerUnit that is not a positive number"},
        {R"({"pivot": [0.5, 1e39]})", "has a pivot that is not [x, y]"},
        {R"({"pivot": [0.5]})", "has a pivot that is not [x, y]"},
        {R"([1, 2])", "has a .meta.json that is not a JSON object"},
    };
    et::TempDir dir;
    auto file = dir.Write("s.svg", R"(<svg width="100" height="50"/>)");
    for (const auto& c : cases) {
        dir.Write("s.svg.meta.json", c.meta);
        std::string error;
        auto s = engine::Sprite::FromFile(file.string(), &error);
        EXPECT_EQ(error, c.error) << c.meta;
        EXPECT_EQ(s != nullptr, *c.error == '\0') << c.meta;
    }
}
