// End to end: the back key and what lies over the ads, as a player meets them through `trinkit`,
// headless, with input scripts. The back key does nothing while a scene loads (the chapter list's
// own back would bring its ads back over the level being loaded) nor before the level's panel
// knows whether its home button shows; the notice that waits for a connection lies over the
// medium rectangle; the cheat console of a development run lies over the ads and takes its own
// taps there, and its jump leaves no medium rectangle over the level it loads.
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
using testpixels::Near;

class PopupsAndAds : public ::testing::Test {
  protected:
    // A development run starting in `scene` on `record` (when given), playing `script`.
    e2e::Result Play(const std::string& scene, const std::string& script, const std::string& record = "") {
        if (!record.empty()) {
            EXPECT_EQ(e2e::RunTrinkit("prefs set GameData '" + record + "'" + dd).code, 0);
        }
        fs::path file = dir.Write("script.txt", script);
        e2e::Result r = e2e::RunTrinkit("--headless --dev --scene " + scene + " --script " + Quote(file) + dd);
        EXPECT_EQ(r.code, 0) << r.output;
        return r;
    }
    nlohmann::json Record() {
        e2e::Result r = e2e::RunTrinkit("prefs get GameData" + dd);
        return nlohmann::json::parse(r.output, nullptr, false);
    }
    engine::SpritePixels Shot(const std::string& name) {
        engine::SpritePixels shot;
        EXPECT_TRUE(testpixels::ReadPng(data / name, shot)) << name;
        return shot;
    }
    engine::testing::TempDir dir;
    fs::path data = dir.Path() / "data";
    std::string dd = " --data-dir " + Quote(data);
};

const char* kPlayer = R"({"CurrentLevelIndex":3,"SelectedLevelIndex":3,"CurrentChapter1LevelIndex":3})";

// Back a few frames after a level was chosen, while the overlay closes over the chapter list: the
// list stays as it is, so its ads stay hidden, and the first level's lamp takes the tap that wins.
TEST_F(PopupsAndAds, BackWhileTheChosenLevelLoadsLeavesTheChapterListAndItsAdsAlone) {
    e2e::Result r = Play("Home", R"(wait 2
tap-object HomeCanvas/PanelHome/ButtonChapters
wait 1
tap-object HomeCanvas/Popups/PopupChapters/Panel/Viewport/Pages/Chapter1/Level1
frames 3
back
wait 3
tap-object Level_1/lamp
wait 3
tap-object GameCanvas/Popups/PopupWin/Card/Next
wait 1
quit
)",
                         kPlayer);
    EXPECT_EQ(r.output.find("[error]"), std::string::npos) << "the lamp won the level: " << r.output;
}

// The very first level has no home button, from its first frame on: back there asks nothing, and
// the lamp wins the level.
TEST_F(PopupsAndAds, BackOnTheFirstFrameOfTheVeryFirstLevelAsksNothing) {
    e2e::Result r = Play("Game", "back\nwait 1\ntap-object Level_1/lamp\nwait 3\nquit\n");
    EXPECT_EQ(r.output.find("[error]"), std::string::npos) << r.output;
    EXPECT_EQ(Record()["CurrentLevelIndex"], 1) << Record();
}

// The first level won: its win popup shows the medium rectangle in the middle of the screen.
const char* kWon = "wait 2\ntap-object Level_1/lamp\nwait 3\nshot won.png\n";

// A point of the screen (pixels from the bottom-left) where the win popup's medium rectangle lies,
// and the notice's card over it, below the notice's words.
constexpr int kAdX = 300, kAdY = 740;

// The connection goes while the win popup's medium rectangle shows: the notice lies over the ad,
// and once the connection is back and the notice gone, the ad shows where it was.
TEST_F(PopupsAndAds, TheNoticeThatWaitsForAConnectionLiesOverTheMediumRectangle) {
    e2e::Result r = Play("Game", std::string(kWon) + "network off\nwait 1\nshot offline.png\n"
                                                     "network on\nwait 1\nshot online.png\nquit\n");
    EXPECT_EQ(r.output.find("[error]"), std::string::npos) << r.output;
    engine::Color ad = Shot("won.png").ColorAt(kAdX, kAdY);
    EXPECT_FALSE(Near(ad, {1, 0.97f, 0.9f})) << "the ad, not a card, at first";
    EXPECT_TRUE(Near(Shot("offline.png").ColorAt(kAdX, kAdY), {1, 0.97f, 0.9f})) << "the notice's card";
    EXPECT_TRUE(Near(Shot("online.png").ColorAt(kAdX, kAdY), ad));
}

// The cheat panel opened over the win popup lies over its medium rectangle: the keys under the ad
// type, Go jumps to the second chapter's third level, and the ad does not follow into it.
TEST_F(PopupsAndAds, TheCheatPanelLiesOverTheAdsAndItsJumpLeavesNoMediumRectangle) {
    const std::string panel = "DevTools/CheatConsole/Panel/Card/";
    e2e::Result r = Play("Game", std::string(kWon) + "tap-object DevTools/CheatConsole/Button\nwait 0.5\n" +
                                     "tap-object " + panel + "Jump/Chapter\n" +  // selects: the first key replaces
                                     "tap-object " + panel + "Keypad/Key2\n" +  // under the ad
                                     "tap-object " + panel + "Jump/Level\n" +
                                     "tap-object " + panel + "Keypad/Key3\n" +
                                     "tap-object " + panel + "Jump/Go\nwait 1\n" +
                                     "tap-object " + panel + "Close\nwait 2\nshot jumped.png\n" +
                                     "tap-object Level_3\nquit\n");
    EXPECT_EQ(r.output.find("[error]"), std::string::npos) << "the third level plays: " << r.output;
    nlohmann::json record = Record();
    EXPECT_EQ(record["SelectedChapterIndex"], 1) << record;
    EXPECT_EQ(record["SelectedLevelIndex"], 2) << record;
    EXPECT_FALSE(Near(Shot("jumped.png").ColorAt(kAdX, kAdY), Shot("won.png").ColorAt(kAdX, kAdY)))
        << "no medium rectangle over the level";
}

}  // namespace
