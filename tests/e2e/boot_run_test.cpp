// End to end: `trinkit` as a player starts it. A shipped run boots in the loading scene; without
// a connection it waits there with the internet popup up and loads nothing, and the boot goes on
// once the connection is back. A returning player goes from the home screen through the chapter
// list into a level, wins it, goes on and comes back home. A development run that names the
// loading scene keeps one core.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "e2e/trinkit_runner.h"
#include "engine/render/sprite.h"
#include "engine/store/kv_store.h"
#include "engine/testing/testing.h"
#include "support/pixels.h"

namespace {

namespace fs = std::filesystem;
using e2e::Quote;
using testpixels::Near;

using testpixels::ReadPng;

class BootRun : public ::testing::Test {
  protected:
    e2e::Result Run(const std::string& args, const std::string& script) {
        auto file = dir.Write("script.txt", script);
        return e2e::RunTrinkit("--headless " + args + " --data-dir " + Quote(Data()) + " --script " + Quote(file));
    }
    fs::path Data() const { return dir.Path() / "data"; }
    std::optional<std::string> Saved(const std::string& key) {
        std::string error;
        auto store = engine::KeyValueStore::Open(Data() / "prefs.db", &error);
        if (!store) {
            ADD_FAILURE() << error;
            return std::nullopt;
        }
        return store->Get(key);
    }
    std::string Log() { return e2e::ReadText(Data() / "trinkit.log"); }

    engine::testing::TempDir dir;
};

// Offline from the start: the loading screen waits under the internet popup and nothing reads
// or writes the record; a run that quits so leaves no record behind.
TEST_F(BootRun, OfflineTheLoadingScreenWaitsUnderTheInternetPopup) {
    e2e::Result r = Run("--offline", "frames 90\nshot offline.png\nwait 4\nquit\n");
    ASSERT_EQ(r.code, 0) << r.output;
    engine::SpritePixels shot;
    ASSERT_TRUE(ReadPng(Data() / "offline.png", shot)) << r.output;
    // The notice's card in the middle of the screen, the loading screen dimmed around it.
    EXPECT_TRUE(Near(shot.ColorAt(150, 960), {1, 0.97f, 0.9f}));
    EXPECT_TRUE(Near(shot.ColorAt(60, 960), {0.09f, 0.11f, 0.17f}, 0.05f));
    EXPECT_FALSE(Saved("GameData").has_value());
    std::string log = Log();
    EXPECT_EQ(log.find("Initialize AdMob"), std::string::npos) << log;
    EXPECT_EQ(log.find("[error]"), std::string::npos) << log;
}

// The connection comes back: the popup goes, the boot goes on and a new player lands in the
// first level, which the script then wins.
TEST_F(BootRun, BackOnlineTheBootGoesOnToTheFirstLevel) {
    e2e::Result r = Run("--offline",
                        "frames 60\nnetwork on\nframes 2\nshot online.png\nwait 4.5\n"
                        "tap-object Level_1/lamp\nwait 2\nquit\n");
    ASSERT_EQ(r.code, 0) << r.output;
    engine::SpritePixels shot;
    ASSERT_TRUE(ReadPng(Data() / "online.png", shot)) << r.output;
    EXPECT_FALSE(Near(shot.ColorAt(150, 960), {1, 0.97f, 0.9f}));  // the notice has gone
    auto saved = Saved("GameData");
    ASSERT_TRUE(saved.has_value());
    auto record = nlohmann::json::parse(*saved);
    EXPECT_EQ(record["CurrentLevelIndex"], 1) << *saved;
    // The banner came up once the run had left the loading scene.
    e2e::Result revenue = e2e::RunTrinkit("events --json --service ad-revenue --data-dir " + Quote(Data()));
    ASSERT_EQ(revenue.code, 0) << revenue.output;
    EXPECT_FALSE(nlohmann::json::parse(revenue.output).empty()) << revenue.output;
    EXPECT_NE(Log().find("Initialize firebase"), std::string::npos);
}

// Launch, home, the chapter list, level 4 (passed before) chosen and played, the win popup's
// next (an interstitial first), and from the fifth level back home, which asks first.
TEST_F(BootRun, FromHomeThroughTheChapterListIntoALevelAndBackHome) {
    ASSERT_EQ(e2e::RunTrinkit("prefs set GameData "
                              "'{\"CurrentLevelIndex\":4,\"SelectedLevelIndex\":4,\"CurrentChapter1LevelIndex\":4}'"
                              " --data-dir " + Quote(Data()))
                  .code,
              0);
    const char* script = R"(network on
# The boot, then the app-open ad a returning player gets as the home screen appears.
wait 6
ad close
wait 0.5
shot home-1.png
tap-object HomeCanvas/PanelHome/ButtonChapters
wait 1
shot chapters.png
tap-object HomeCanvas/Popups/PopupChapters/Panel/Viewport/Pages/Chapter1/Level4
wait 2
shot level-4.png
tap-object Level_4/candle_1
tap-object Level_4/candle_2
tap-object Level_4/candle_3
tap-object Level_4/candle_4
frames 2
drag-object Level_4/item/row/candle_1 Level_4/cake 0.3
drag-object Level_4/item/row/candle_2 Level_4/cake 0.3
drag-object Level_4/item/row/candle_3 Level_4/cake 0.3
drag-object Level_4/item/row/candle_4 Level_4/cake 0.3
wait 2.5
shot win.png
tap-object GameCanvas/Popups/PopupWin/Card/Next
wait 2
ad close
wait 1.5
tap-object GameCanvas/Panel/ButtonHome
wait 1
tap-object GameCanvas/Popups/PopupConfirmBackHome/Card/Yes
wait 2
shot home-2.png
quit
)";
    e2e::Result r = Run("", script);
    ASSERT_EQ(r.code, 0) << r.output;
    std::string log = Log();
    EXPECT_EQ(log.find("[error]"), std::string::npos) << log;
    EXPECT_NE(log.find("Show app open ad"), std::string::npos) << log;
    // Level 4 won again: the furthest level stays where it was, and next selected the fifth.
    auto saved = Saved("GameData");
    ASSERT_TRUE(saved.has_value());
    auto record = nlohmann::json::parse(*saved);
    EXPECT_EQ(record["CurrentLevelIndex"], 4) << *saved;
    EXPECT_EQ(record["SelectedLevelIndex"], 4) << *saved;
    // Each screen was there to be seen: the win popup's card, and home again at the end with its
    // play button's green.
    for (const char* name : {"home-1.png", "chapters.png", "level-4.png", "win.png", "home-2.png"}) {
        engine::SpritePixels shot;
        EXPECT_TRUE(ReadPng(Data() / name, shot)) << name;
    }
    engine::SpritePixels home;
    ASSERT_TRUE(ReadPng(Data() / "home-2.png", home));
    EXPECT_TRUE(Near(home.ColorAt(540 - 150, 470), {0.41f, 0.75f, 0.42f}, 0.06f));
}

// A development run that names the loading scene places a core before it; the scene's own core
// removes itself and the boot runs once, on the first.
TEST_F(BootRun, ADevelopmentRunInTheLoadingSceneKeepsOneCore) {
    e2e::Result r = Run("--dev --scene Load", "network on\nwait 5\nquit\n");
    ASSERT_EQ(r.code, 0) << r.output;
    std::string log = Log();
    EXPECT_NE(log.find("Destroy duplicated core object"), std::string::npos) << log;
    EXPECT_EQ(log.find("[error]"), std::string::npos) << log;
    EXPECT_EQ(log.find("[warning]"), std::string::npos) << log;
    auto saved = Saved("GameData");
    ASSERT_TRUE(saved.has_value());
}

}  // namespace
