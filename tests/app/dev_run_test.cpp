// What a development run adds for a level designer: warnings and errors on the screen, the
// content folders watched for changes, and the game scene loaded again at the level it played.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "app/content_watcher.h"
#include "app/dev_run.h"
#include "app/log_strip.h"
#include "engine/audio/audio.h"
#include "engine/core/world.h"
#include "engine/render/renderer.h"
#include "engine/scene/scene_manager.h"
#include "engine/testing/testing.h"
#include "engine/ui/ui_text.h"
#include "game/core/data/game_data.h"
#include "game/gameplay/level_manager.h"
#include "game/load/run_start.h"

namespace app {
namespace {

namespace et = engine::testing;
namespace fs = std::filesystem;

std::vector<std::string> ShownRows(et::Harness& h) {
    std::vector<std::string> rows;
    engine::SceneObject* strip = h.Find("DevLogStrip/Strip");
    if (!strip) return rows;
    for (size_t i = 0; i < strip->GetTransform().ChildCount(); ++i)
        if (auto* text = strip->GetTransform().GetChild(i)->Owner().GetComponent<engine::UIText>())
            if (!text->Text().empty()) rows.push_back(text->Text());
    return rows;
}

TEST(LogStrip, TheLastWarningsAndErrorsShowAtTheTopOverEverything) {
    et::Harness h(et::HarnessOptions{.contentDirs = {TRINKIT_SOURCE_CONTENT}, .devRun = true, .openStore = false});
    game::BeforeFirstScene({true, "Game"});
    h.GetEngine().AddSystem(std::make_unique<LogStrip>());
    // Below the frame-rate and memory read-outs of the top-left corner.
    auto top = [&] { return engine::Renderer::Current()->PixelAt(20, 1920 - 120); };
    ASSERT_TRUE(h.LoadScene("Game"));
    h.StepSeconds(2);  // the scene transition has uncovered the screen
    engine::Color before = top();
    EXPECT_EQ(h.Find("DevLogStrip"), nullptr);  // nothing to show yet

    engine::log::Info("on click");
    engine::log::Warning("The level has already ended: Win is ignored");
    h.Step(2);
    EXPECT_EQ(ShownRows(h), std::vector<std::string>{"warning: The level has already ended: Win is ignored"});
    // The strip's dark colour over what was there.
    engine::Color shown = top();
    EXPECT_GT(std::abs(shown.r - before.r) + std::abs(shown.g - before.g) + std::abs(shown.b - before.b), 0.1f);
    EXPECT_LT(shown.r + shown.g + shown.b, 0.9f);

    for (int i = 1; i <= 6; ++i) engine::log::Error("Level config is null " + std::to_string(i));
    h.Step();
    ASSERT_EQ(h.GetEngine().FindSystem<LogStrip>()->Lines().size(), LogStrip::kLines);
    std::vector<std::string> rows = ShownRows(h);
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows.front(), "error: Level config is null 2");
    EXPECT_EQ(rows.back(), "error: Level config is null 6");
    // It stays across scene loads.
    ASSERT_TRUE(h.LoadScene("Game"));
    h.Step();
    EXPECT_EQ(ShownRows(h).size(), 5u);
}

TEST(LogStrip, ALongLineIsShownInRowsBrokenAtSpaces) {
    const size_t n = LogStrip::kRowChars;
    const std::string word(100, 'x');
    const std::string a(n / 2 - 4, 'a'), b(n / 2, 'b'), tail(20, 'c');
    struct Case {
        engine::LogEntry entry;
        std::vector<std::string> rows;
    } cases[] = {
        {{engine::LogLevel::Error, "short"}, {"error: short"}},
        {{engine::LogLevel::Warning, a + " " + b + " " + tail}, {"warning: " + a, b + " " + tail}},
        {{engine::LogLevel::Error, word}, {"error: " + word.substr(0, n - 7), word.substr(n - 7)}},
        // A character of several bytes stays whole.
        {{engine::LogLevel::Error, std::string(n - 8, 'y') + "\xc3\xa9\xc3\xa9"},
         {"error: " + std::string(n - 8, 'y'), "\xc3\xa9\xc3\xa9"}},
    };
    for (const auto& c : cases) EXPECT_EQ(LogStrip::Rows(c.entry), c.rows) << c.entry.text;
}

TEST(ContentChanges, AChangeIsToldOnceTheFoldersHoldStill) {
    et::TempDir a, b;
    a.Write("templates/one.json", "{}");
    b.Write("sprites/two.svg", "<svg/>");
    ContentChanges changes({a.Path(), b.Path()});
    EXPECT_EQ(changes.Look(), std::nullopt);

    b.Write("sprites/new.svg", "<svg/>");
    EXPECT_EQ(changes.Look(), std::nullopt);  // first seen: it may still be being written
    EXPECT_EQ(changes.Look(), b.Path() / "sprites/new.svg");
    EXPECT_EQ(changes.Look(), std::nullopt);  // told once

    a.Write("templates/one.json", "{ \"name\": \"longer now\" }");
    changes.Look();
    EXPECT_EQ(changes.Look(), a.Path() / "templates/one.json");
    fs::remove(b.Path() / "sprites/two.svg");
    changes.Look();
    EXPECT_EQ(changes.Look(), b.Path() / "sprites/two.svg");
}

// The game's content with a designer's folder in front, the core in place, as a development run
// with --level 1-2 --watch starts.
class WatchedRun : public ::testing::Test {
  protected:
    WatchedRun()
        : h(et::HarnessOptions{
              .contentDirs = {overlay.Path(), TRINKIT_SOURCE_CONTENT}, .devRun = true, .openStore = false}) {
        if (auto* audio = engine::AudioSystem::Current()) audio->SetRecording(false);
        game::BeforeFirstScene({true, "Game"});
        Options options;
        options.dev = options.watch = true;
        options.level = game::LevelPosition{0, 1};
        PrepareDevelopmentRun(h.GetEngine(), options, {overlay.Path(), TRINKIT_SOURCE_CONTENT});
    }

    // Runs frames, with real time passing, until `done` or twenty seconds have gone.
    bool RunUntil(const std::function<bool()>& done) {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) return false;
            h.Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }

    et::TempDir overlay;
    et::Harness h;
};

TEST_F(WatchedRun, AChangedFileLoadsTheLevelThatWasPlayedAgainAndKeepsTheRecord) {
    game::GameData& record = *game::GameData::Instance();
    EXPECT_EQ(record.SelectedLevelIndex, 1);
    ASSERT_TRUE(h.LoadScene("Game"));
    ASSERT_TRUE(RunUntil([&] { return h.Find("Level_2") != nullptr; }));
    record.HintAmount = 4;
    // The level is won as the current one: the record moves on to the next.
    record.CurrentLevelIndex = record.CurrentChapter1LevelIndex = 1;
    engine::World::Current().FindFirstActive<game::LevelManager>()->Win();
    ASSERT_EQ(record.SelectedLevelIndex, 2);

    // The designer adds an object to the level's template.
    std::ifstream original(std::string(TRINKIT_SOURCE_CONTENT) + "/templates/levels/chapter1/Level_2.json");
    std::string text((std::istreambuf_iterator<char>(original)), std::istreambuf_iterator<char>());
    const std::string children = R"("children": [)";
    ASSERT_NE(text.find(children), std::string::npos);
    text.insert(text.find(children) + children.size(), R"({ "name": "note" }, )");
    auto changed = overlay.Write("templates/levels/chapter1/Level_2.json", text);

    ASSERT_TRUE(RunUntil([&] { return h.Find("Level_2/note") != nullptr; }));
    EXPECT_TRUE(h.Log().Contains(engine::LogLevel::Info, "Content changed: " + changed.string() +
                                                            "; loading the scene 'Game' again"));
    EXPECT_EQ(record.SelectedLevelIndex, 1);  // the level on the screen, not the next one
    EXPECT_EQ(record.CurrentLevelIndex, 2);   // what the win did stays
    EXPECT_EQ(record.HintAmount, 4);
}

// The strip shows what the content has now: a reload takes off what was shown before it.
TEST_F(WatchedRun, AReloadClearsTheStrip) {
    ASSERT_TRUE(h.LoadScene("Game"));
    ASSERT_TRUE(RunUntil([&] { return h.Find("Level_2") != nullptr; }));
    engine::log::Error("children[4](pot): a problem that the designer has fixed since");
    h.Step(2);
    ASSERT_EQ(ShownRows(h).size(), 1u);
    overlay.Write("sprites/new.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"4\"/>");
    ASSERT_TRUE(RunUntil([&] { return ShownRows(h).empty(); }));
    EXPECT_TRUE(h.Log().ContainsSubstring("Content changed: "));
    EXPECT_TRUE(h.GetEngine().FindSystem<LogStrip>()->Lines().empty());
}

// A development run that watches its content starts in the loading scene, before the record is
// read: the watcher asks for the record only when the game scene comes.
TEST(ContentWatcher, ASceneThatComesBeforeTheRecordIsReadAsksNothingOfIt) {
    et::TempDir overlay;
    overlay.Write("scenes/Load.json", R"({ "objects": [ { "name": "Boot" } ] })");
    et::Harness h(et::HarnessOptions{.contentDirs = {overlay.Path(), TRINKIT_SOURCE_CONTENT}, .devRun = true,
                                     .openStore = false});
    game::GameData::SetInstance(nullptr);
    h.GetEngine().AddSystem(std::make_unique<ContentWatcher>(h.GetEngine(), std::vector<fs::path>{overlay.Path()}));
    ASSERT_TRUE(h.LoadScene("Load"));
    h.Step();
    EXPECT_FALSE(h.Log().Contains(engine::LogLevel::Error, "Instance is null"));
}

}  // namespace
}  // namespace app
