// End to end: details of single levels that a player sees or is told, played headless through
// `trinkit` on the game's own content: what a level draws once a step is done, where a dropped
// part ends up, and what a loss and a hint say.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "e2e/trinkit_runner.h"
#include "engine/render/sprite.h"
#include "engine/testing/testing.h"

namespace {

namespace fs = std::filesystem;
using e2e::Quote;

// Plays `script` on the level ("2-4") in a development run and returns what it printed.
e2e::Result PlayLevel(engine::testing::TempDir& dir, const std::string& level, const std::string& script) {
    dir.Write("script.txt", script);
    return e2e::RunTrinkit("--headless --dev --level " + level + " --script " + Quote(dir.Path() / "script.txt") +
                           " --data-dir " + Quote(dir.Path() / "data"));
}

bool ReadPng(const fs::path& file, engine::SpritePixels& out) {
    std::string error;
    auto s = engine::Sprite::FromFile(file.string(), &error);
    return s && s->ReadPixels(out, &error);
}

// 2-4: the forged key lies on the stone over the dashed outline of its pieces, which it covers;
// the outline sat a little higher than the pieces, and its top edge showed as a white line
// across the stone above the key.
TEST(LevelDetails, TheKeyForgedOnTheStoneCoversTheOutlineOfItsPieces) {
    engine::testing::TempDir dir;
    e2e::Result r = PlayLevel(dir, "2-4", R"(frames 4
tap-object Level_4/bow
tap-object Level_4/pebble
wait 1
tap-object Level_4/shaft
tap-object Level_4/crab
wait 1
tap-object Level_4/bit
drag-object Level_4/item/row/bow Level_4/stone 0.3
drag-object Level_4/item/row/shaft Level_4/stone 0.3
drag-object Level_4/item/row/bit Level_4/stone 0.3
wait 1.5
shot key.png
quit
)");
    ASSERT_EQ(r.code, 0) << r.output;
    engine::SpritePixels shot;
    ASSERT_TRUE(ReadPng(dir.Path() / "data/key.png", shot)) << r.output;
    // The stone on a 1080 x 1920 screen (150 pixels a unit), rows from the bottom: the outline's
    // foam white shows only in the key's own highlight, a dot of about 80 pixels.
    int white = 0;
    for (int y = 530; y < 760; ++y)
        for (int x = 40; x < 485; ++x) {
            engine::Color c = shot.ColorAt(x, y);
            if (c.r > 0.84f && c.g > 0.92f && c.b > 0.94f) ++white;
        }
    EXPECT_LT(white, 150);
}

}  // namespace
