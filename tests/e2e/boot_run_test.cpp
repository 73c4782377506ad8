// End to end: `trinkit` as a player starts it. A shipped run boots in the loading scene; without
// a connection it waits there with the internet popup up and loads nothing, and the boot goes on
// once the connection is back. A development run that names the loading scene keeps one core.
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

bool ReadPng(const fs::path& file, engine::SpritePixels& out) {
    std::string error;
    auto s = engine::Sprite::FromFile(file.string(), &error);
    return s && s->ReadPixels(out, &error);
}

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
