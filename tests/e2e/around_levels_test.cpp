// End to end: what a player meets around the levels, through `trinkit`, headless, with input
// scripts: the title card as a level starts (shown for a moment, taking no tap) and the settings
// from the home screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "e2e/trinkit_runner.h"
#include "engine/render/sprite.h"
#include "engine/testing/testing.h"
#include "support/pixels.h"

namespace fs = std::filesystem;

namespace {

using e2e::Quote;

class AroundLevels : public ::testing::Test {
  protected:
    // A development run starting in `scene` on `record` (when given), playing `script`.
    e2e::Result Play(const std::string& scene, const std::string& script, const nlohmann::json& record = {},
                     const std::string& more = "") {
        if (!record.is_null()) {
            EXPECT_EQ(e2e::RunTrinkit("prefs set GameData '" + record.dump() + "'" + dd).code, 0);
        }
        fs::path services = dir.Write("services.json", R"({"mediation": {"interstitial": {"fill": 0}}})");
        fs::path file = dir.Write("script.txt", script + "quit\n");
        e2e::Result r = e2e::RunTrinkit("--headless --dev --scene " + scene + " --services " +
                                        Quote(services) + " --script " + Quote(file) + more + dd);
        EXPECT_EQ(r.code, 0) << r.output;
        EXPECT_EQ(e2e::ErrorLines(r.output), "") << r.output;
        return r;
    }
    nlohmann::json Record() {
        e2e::Result r = e2e::RunTrinkit("prefs get GameData" + dd);
        return nlohmann::json::parse(r.output, nullptr, false);
    }
    // The colour at (x, y) of a screenshot, counted from its top left.
    engine::Color Pixel(const std::string& shot, int x, int y) {
        engine::SpritePixels pixels;
        EXPECT_TRUE(testpixels::ReadPng(data / shot, pixels)) << shot;
        if (x >= pixels.width || y >= pixels.height) return {};
        uint32_t argb = pixels.At(x, pixels.height - 1 - y);
        return {((argb >> 16) & 0xFF) / 255.0f, ((argb >> 8) & 0xFF) / 255.0f, (argb & 0xFF) / 255.0f, 1};
    }
    static size_t Count(const std::string& output, const std::string& line) {
        size_t n = 0;
        for (size_t at = output.find(line); at != std::string::npos; at = output.find(line, at + 1)) ++n;
        return n;
    }
    engine::testing::TempDir dir;
    fs::path data = dir.Path() / "data";
    std::string dd = " --data-dir " + Quote(data);
};

// The title card's colour, and a point of the default 1080 x 1920 screen inside the card, clear of
// its text.
const engine::Color kCard{1, 0.86f, 0.55f, 1};
constexpr int kCardX = 125, kCardY = 620;

// The card names the level from its configuration, shows for a moment, then is gone.
TEST_F(AroundLevels, TheTitleCardNamesTheLevelForAMomentThenGoes) {
    e2e::Result r =
        Play("Game", "wait 0.8\nshot card.png\nwait 2.5\nshot after.png\n", nullptr, " --level 1-11");
    EXPECT_EQ(Count(r.output, "level title: Chapter 1, Level 11 Under the Sofa"), 1u) << r.output;
    EXPECT_TRUE(testpixels::Near(Pixel("card.png", kCardX, kCardY), kCard));
    EXPECT_FALSE(testpixels::Near(Pixel("after.png", kCardX, kCardY), kCard, 0.1f));
}

// While the card shows, the level takes taps: the first level's lamp, tapped under the card, wins.
TEST_F(AroundLevels, TheTitleCardTakesNoTap) {
    e2e::Result r = Play("Game", "wait 0.8\nshot card.png\ntap-object Level_1/lamp\nwait 3\n");
    EXPECT_EQ(Count(r.output, "level title: Chapter 1, Level 1 Lights On"), 1u) << r.output;
    EXPECT_TRUE(testpixels::Near(Pixel("card.png", kCardX, kCardY), kCard));
    EXPECT_EQ(Record()["CurrentLevelIndex"], 1) << Record();
}

// The home screen's settings button opens the settings popup, whose sound switch works there too
// and whose close leaves the home screen as it was.
TEST_F(AroundLevels, TheHomeScreenOpensTheSettings) {
    const nlohmann::json player = {
        {"CurrentLevelIndex", 3}, {"SelectedLevelIndex", 3}, {"CurrentChapter1LevelIndex", 3}};
    e2e::Result r = Play("Home",
                         "wait 2\ntap-object HomeCanvas/PanelHome/ButtonSettings\nwait 1\n"
                         "tap-object HomeCanvas/Popups/PopupSettings/Card/Sound\nwait 0.5\n"
                         "tap-object HomeCanvas/Popups/PopupSettings/Card/Close\nwait 1\n"
                         "tap-object HomeCanvas/PanelHome/ButtonPlay\nwait 3\n",
                         player);
    EXPECT_EQ(Record()["IsAudioEnabled"], false) << Record();
    // Play still works from the home screen after the popup closed: the level in progress loads.
    EXPECT_EQ(Count(r.output, "level title: Chapter 1, Level 4 Birthday Cake"), 1u) << r.output;
}

}  // namespace
