// Frame timing of `trinkit --stats`: percentiles by nearest rank, work and wall time of each
// frame, the frames over budget, and the lines printed at quit.
#include "app/frame_stats.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "app/options.h"
#include "engine/testing/testing.h"
#include "support/offscreen_window.h"

namespace app {
namespace {

TEST(FrameStats, PercentilesAreTheSmallestSampleThatTheirShareReaches) {
    std::vector<float> hundred(100);
    std::iota(hundred.begin(), hundred.end(), 1.0f);  // 1..100, given out of order below
    std::reverse(hundred.begin(), hundred.end());
    FrameStats::Summary s = FrameStats::Summarise(hundred);
    EXPECT_EQ(s.median, 50);
    EXPECT_EQ(s.p95, 95);
    EXPECT_EQ(s.p99, 99);
    EXPECT_EQ(s.max, 100);

    FrameStats::Summary one = FrameStats::Summarise({7});
    EXPECT_EQ(one.median, 7);
    EXPECT_EQ(one.p99, 7);
    FrameStats::Summary three = FrameStats::Summarise({3, 1, 2});
    EXPECT_EQ(three.median, 2);
    EXPECT_EQ(three.p95, 3);
    FrameStats::Summary none = FrameStats::Summarise({});
    EXPECT_EQ(none.max, 0);
}

TEST(FrameStats, WallTimeRunsFromAFramesStartToTheNextAndTheLastEndsWithTheRun) {
    FrameStats stats;
    // Three frames of 2, 20 and 4 ms of work, starting 10, 30 and 15 ms apart.
    stats.FrameStarted(1.000);
    stats.WorkEnded(1.002);
    stats.FrameStarted(1.010);
    stats.WorkEnded(1.030);
    stats.FrameStarted(1.040);
    stats.WorkEnded(1.044);
    stats.Finish(1.055);
    EXPECT_EQ(stats.Frames(), 3u);
    std::string report = stats.Report();
    EXPECT_EQ(
        report,
        "frames: 3\n"
        "work time: median 4.000 ms, 95th percentile 20.000 ms, 99th percentile 20.000 ms, max 20.000 ms\n"
        "wall time: median 15.000 ms, 95th percentile 30.000 ms, 99th percentile 30.000 ms, max 30.000 ms\n"
        "over budget (work time above 16.67 ms): 1 of 3 frames\n")
        << report;
    // Where showing a frame waits for the display, the report says that the wait is in the work.
    stats.showingWaitsForDisplay = true;
    EXPECT_EQ(stats.Report(), report + "(the work time includes the wait for the display's vertical sync)\n");
}

TEST(FrameStats, TheFramesDrawnGiveTheirDrawCallsAndTextureSwitches) {
    FrameStats stats;
    const int counts[][2] = {{9, 4}, {3, 2}, {40, 1}, {7, 7}};
    for (const auto& [calls, switches] : counts) {
        stats.FrameStarted(1);
        stats.WorkEnded(1.001);
        stats.Drawn(calls, switches);
    }
    stats.FrameStarted(2);  // a frame not drawn
    stats.WorkEnded(2.001);
    stats.Finish(2.01);
    const std::string report = stats.Report();
    EXPECT_NE(report.find("drawn frames: 4; draw calls a frame: median 7, most 40; texture switches a frame: "
                          "median 2, most 7\n"),
              std::string::npos)
        << report;
}

// A window draws the frames that change its picture; the report counts the others. Headless,
// nothing is drawn unasked and nothing counts as left undrawn.
TEST(FrameStats, AWindowsFramesAtRestCountAsNotDrawn) {
    testwindow::OffscreenWindow offscreen;
    engine::testing::Harness h;
    std::string why;
    if (!offscreen.Open(why)) GTEST_SKIP() << "no window here: " << why;
    h.Spawn(R"({"name": "Camera", "components": [{"type": "Camera", "background": [0, 0, 1, 1]}]})");
    FrameStats stats;
    std::vector<FrameDrawing> frames;
    for (int i = 0; i < 10; ++i) frames.push_back(RunTimedFrame(h.GetEngine(), &stats));
    std::vector<FrameDrawing> expected(10, FrameDrawing::Unchanged);
    expected[0] = FrameDrawing::Drawn;
    EXPECT_EQ(frames, expected);
    stats.Finish(SteadySeconds());
    const std::string report = stats.Report();
    EXPECT_NE(report.find("drawn frames: 1;"), std::string::npos) << report;
    EXPECT_NE(report.find("frames not drawn, the screen unchanged: 9 of 10\n"), std::string::npos) << report;
}

TEST(FrameStats, HeadlessFramesAreNotDrawnUnaskedAndNoneCountsAsUnchanged) {
    engine::testing::Harness h;
    FrameStats stats;
    EXPECT_EQ(RunTimedFrame(h.GetEngine(), &stats), FrameDrawing::NotDrawn);
    stats.Finish(SteadySeconds());
    EXPECT_EQ(stats.Report().find("not drawn"), std::string::npos) << stats.Report();
}

TEST(FrameStats, ARunWithoutFramesSaysSo) {
    FrameStats stats;
    stats.Finish(5);
    EXPECT_EQ(stats.Report(), "frames: 0\n");
}

TEST(FrameStats, TheCommandLineAsksForThemWithStats) {
    EXPECT_TRUE(ParseCommandLine({"--stats", "--headless"}).options.stats);
    EXPECT_FALSE(ParseCommandLine({"--headless"}).options.stats);
    EXPECT_FALSE(ParseCommandLine({"prefs", "list", "--stats"}).error.empty());
    EXPECT_NE(Usage().find("--stats"), std::string::npos);
}

}  // namespace
}  // namespace app
