// End to end: the frame timing printed by `--stats`, and the debug read-outs of a development
// run in the screen's top-left corner.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "e2e/trinkit_runner.h"
#include "engine/render/sprite.h"
#include "engine/testing/testing.h"

namespace et = engine::testing;

namespace {

using e2e::Quote;

// Two runs share one data folder. The first asks for the timing summary and the second, without
// `--stats`, is the control: the word `frames:` must be missing from its output.
TEST(FrameTiming, AStatsRunPrintsItsFrameTimingAtQuit) {
    et::TempDir dir;
    e2e::Result r = e2e::RunTrinkit("--headless --stats --frames 90 --data-dir " + Quote(dir.Path()));
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_NE(r.output.find("frames: 90\n"), std::string::npos) << r.output;
    // Exactly three decimals are demanded: `4.125 ms` matches, `4.1 ms` does not. The values
    // themselves stay open because they depend on the machine.
    const std::string ms = R"(\d+\.\d{3} ms)";
    for (const char* what : {"work", "wall"}) {
        std::regex line(std::string(what) + " time: median " + ms + ", 95th percentile " + ms +
                        ", 99th percentile " + ms + ", max " + ms + "\n");
        EXPECT_TRUE(std::regex_search(r.output, line)) << what << "\n" << r.output;
    }
    // The number of slow frames varies from run to run, but the total must equal the 90 given to
    // `--frames`.
    EXPECT_TRUE(std::regex_search(
        r.output, std::regex(R"(over budget \(work time above 16\.67 ms\): \d+ of 90 frames)")))
        << r.output;

    e2e::Result plain = e2e::RunTrinkit("--headless --frames 5 --data-dir " + Quote(dir.Path()));
    ASSERT_EQ(plain.code, 0) << plain.output;
    EXPECT_EQ(plain.output.find("frames:"), std::string::npos) << plain.output;
}

// How many pixels of the top-left 200 x 60 corner are near black.
int DarkCornerPixels(const std::filesystem::path& shot) {
    std::string error;
    auto sprite = engine::Sprite::FromFile(shot.string(), &error);
    engine::SpritePixels pixels;
    if (!sprite || !sprite->ReadPixels(pixels, &error)) {
        // A fatal assertion needs a function that returns void, so the failure is recorded here
        // and -1 returned, a count no picture can give.
        ADD_FAILURE() << shot << ": " << error;
        return -1;
    }
    int dark = 0;
    // Row 0 is the bottom of the picture, so the top 60 rows are the last ones. The picture must
    // be at least 200 by 60.
    for (int y = pixels.height - 60; y < pixels.height; ++y)
        for (int x = 0; x < 200; ++x) {
            engine::Color c = pixels.ColorAt(x, y);
            // The sum of the three channels is compared: 0.04 in each gives 0.12 and counts, 0.06
            // in each gives 0.18 and does not.
            if (c.r + c.g + c.b < 0.15f) ++dark;
        }
    return dark;
}

TEST(FrameTiming, ADevelopmentRunShowsTheReadoutsInTheCornerAndAShippedRunDoesNot) {
    et::TempDir dir;
    // Both runs play this one script, and the shot lands in the data folder of each, so separate
    // folders keep the second picture from replacing the first.
    auto script = dir.Write("shot.txt", "frames 10\nshot corner.png\n");
    e2e::Result dev = e2e::RunTrinkit("--headless --dev --scene Game --data-dir " +
                                      Quote(dir.Path() / "dev") + " --script " + Quote(script));
    ASSERT_EQ(dev.code, 0) << dev.output;
    e2e::Result shipped = e2e::RunTrinkit("--headless --data-dir " + Quote(dir.Path() / "shipped") +
                                          " --script " + Quote(script));
    ASSERT_EQ(shipped.code, 0) << shipped.output;
    int withReadouts = DarkCornerPixels(dir.Path() / "dev" / "corner.png");
    int without = DarkCornerPixels(dir.Path() / "shipped" / "corner.png");
    // Two lines of black bold text: hundreds of dark pixels where the scene itself has none.
    EXPECT_GT(withReadouts, without + 300) << withReadouts << " against " << without;
}

}  // namespace
