// End to end: what a player meets around the levels, through `trinkit`, headless, with input
// scripts: the title card as a level starts (shown for a moment, taking no tap), the settings from
// the home screen, the chapter-complete popup after the last level of a chapter and before the
// next one, and the wobble, sound and pulse that tell a drop or a tap did nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "e2e/trinkit_runner.h"
#include "engine/render/sprite.h"
#include "engine/testing/testing.h"
#include "support/pixels.h"

namespace fs = std::filesystem;

namespace {

using e2e::kContinue;
using e2e::kNext;
using e2e::Quote;

// A level's win script, to be followed by more.
std::string Win(int chapter, int level) {
    std::string moves = e2e::WinMoves(chapter, level);
    EXPECT_FALSE(moves.empty()) << chapter << "-" << level;
    return moves;
}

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

// The chapter-complete popup shows after the last level of a chapter, as the chapter counts then,
// and before the next level (whose title card comes after it); after any other level it does not.
TEST_F(AroundLevels, TheChapterCompletePopupShowsAfterTheLastLevelOfAChapterOnly) {
    struct Case {
        const char* what;
        nlohmann::json record;
        int chapter, level;    // the level won, from 1
        const char* complete;  // the log line of the popup, or empty when none shows
        const char* nextTitle;
    } cases[] = {
        {"the first chapter's 10th, before the second chapter is done",
         {{"CurrentLevelIndex", 9}, {"SelectedLevelIndex", 9}, {"CurrentChapter1LevelIndex", 9}},
         1,
         10,
         "chapter 1 complete",
         "level title: Chapter 2, Level 1 A Pearl for the Crown"},
        {"the first chapter's 9th",
         {{"CurrentLevelIndex", 8}, {"SelectedLevelIndex", 8}, {"CurrentChapter1LevelIndex", 8}},
         1,
         9,
         "",
         "level title: Chapter 1, Level 10 Rocket Launch"},
        {"the second chapter's 10th",
         {{"CurrentChapterIndex", 1},
          {"CurrentLevelIndex", 9},
          {"SelectedChapterIndex", 1},
          {"SelectedLevelIndex", 9},
          {"CurrentChapter1LevelIndex", 9}},
         2,
         10,
         "chapter 2 complete",
         "level title: Chapter 1, Level 11 Under the Sofa"},
        {"the first chapter's 10th once the second chapter is done",
         {{"IsDoneChapter2", true},
          {"CurrentChapterIndex", 1},
          {"CurrentLevelIndex", 9},
          {"SelectedLevelIndex", 9},
          {"CurrentChapter1LevelIndex", 10}},
         1,
         10,
         "",
         "level title: Chapter 1, Level 11 Under the Sofa"},
        {"the first chapter's 12th once the second chapter is done",
         {{"IsDoneChapter2", true},
          {"CurrentChapterIndex", 1},
          {"CurrentLevelIndex", 9},
          {"SelectedLevelIndex", 11},
          {"CurrentChapter1LevelIndex", 11}},
         1,
         12,
         "chapter 1 complete",
         "level title: Chapter 2, Level 1 A Pearl for the Crown"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const bool shows = *c.complete != '\0';
        std::string script = Win(c.chapter, c.level) + kNext;
        if (shows) script += "shot complete.png\n" + std::string(kContinue);
        e2e::Result r = Play("Game", script + "wait 1\n", c.record);
        EXPECT_EQ(Count(r.output, "] chapter "), shows ? 1u : 0u) << r.output;
        if (shows) {
            EXPECT_EQ(Count(r.output, c.complete), 1u) << r.output;
        }
        // The next level's title card, after the popup's button when it showed.
        size_t title = r.output.find(c.nextTitle);
        EXPECT_NE(title, std::string::npos) << r.output;
        if (shows) {
            EXPECT_LT(r.output.find(c.complete), title) << r.output;
        }
    }
}

// A drop that nothing takes goes back and is refused (wobble, sound, pulse); a tap on the item or
// on the door that takes it does nothing but wobble; the drop on the door is taken and wins.
TEST_F(AroundLevels, ARefusedDropAndATapThatDoesNothingAreShown) {
    const nlohmann::json player = {
        {"CurrentLevelIndex", 1}, {"SelectedLevelIndex", 1}, {"CurrentChapter1LevelIndex", 1}};
    e2e::Result r = Play("Game",
                         "wait 2\ndrag-object Level_2/key Level_2/doormat 0.4\nwait 1\n"
                         "tap-object Level_2/key\nwait 1\ntap-object Level_2/door\nwait 1\n"
                         "drag-object Level_2/key Level_2/door 0.4\nwait 2\n",
                         player);
    EXPECT_EQ(Count(r.output, "drop refused key\n"), 1u) << r.output;
    EXPECT_EQ(Count(r.output, "shake key\n"), 1u) << r.output;
    EXPECT_EQ(Count(r.output, "shake door\n"), 1u) << r.output;
    EXPECT_EQ(Record()["CurrentLevelIndex"], 2) << Record();
}

// With sound on a player hears the level start, a collected item, a refused drop, a win and a
// loss, each with its own clip, over the game's music; with sound off, nothing.
TEST_F(AroundLevels, APlayerWithSoundOnHearsWhatHappens) {
    struct Case {
        const char* what;
        int chapter, level;  // from 1
        std::string script;
        std::vector<std::string> heard;
    } cases[] = {
        {"a win", 1, 1, Win(1, 1), {"music Home", "sound LevelStart", "sound True", "music Win"}},
        {"a loss",
         1,
         3,
         "frames 4\ndrag-object Level_3/poison Level_3/pot 0.4\nwait 2.5\n",
         {"sound False", "music Lose"}},
        {"a collected item", 1, 6, Win(1, 6), {"sound Collect"}},
        {"a refused drop",
         1,
         2,
         "wait 1\ndrag-object Level_2/key Level_2/doormat 0.4\nwait 1\n",
         {"sound Refused"}},
        {"the second chapter", 2, 1, "wait 1\n", {"music Home", "sound LevelStart"}},
    };
    for (const auto& c : cases) {
        for (bool on : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (on ? ", sound on" : ", sound off"));
            const nlohmann::json record = {{"IsAudioEnabled", on},
                                           {"CurrentChapterIndex", c.chapter - 1},
                                           {"CurrentLevelIndex", c.level - 1},
                                           {"SelectedChapterIndex", c.chapter - 1},
                                           {"SelectedLevelIndex", c.level - 1},
                                           {"CurrentChapter1LevelIndex", c.chapter == 1 ? c.level - 1 : 9}};
            e2e::Result r = Play("Game", c.script, record);
            for (const std::string& sound : c.heard)
                EXPECT_EQ(Count(r.output, "] " + sound + "\n"), on ? 1u : 0u) << sound;
            if (!on) {
                EXPECT_EQ(Count(r.output, "] sound "), 0u) << r.output;
                EXPECT_EQ(Count(r.output, "] music "), 0u) << r.output;
            }
        }
    }
}

// Every music track and sound of the game has its own clip: no two share a file or the same bytes.
TEST(GameAudio, EveryTrackAndSoundHasADistinctClip) {
    std::ifstream in(fs::path(TRINKIT_SOURCE_CONTENT) / "templates" / "Core.json");
    nlohmann::json core = nlohmann::json::parse(in, nullptr, false);
    ASSERT_TRUE(core.is_object());
    const nlohmann::json* audio = nullptr;
    for (const auto& c : core["components"])
        if (c["type"] == "AudioManager") audio = &c;
    ASSERT_TRUE(audio);
    const std::vector<std::string> music = {"Home", "Win", "Lose"};
    const std::vector<std::string> sounds = {"ClickButton", "ClickItem",       "Popup",   "False",  "True",
                                             "LevelStart",  "ChapterComplete", "Refused", "Collect"};
    std::vector<std::string> contents;
    for (const auto& [map, ids] : {std::pair{"musicById", music}, std::pair{"soundById", sounds}}) {
        const auto keys = (*audio)[map]["keys"].get<std::vector<std::string>>();
        const auto values = (*audio)[map]["values"].get<std::vector<std::string>>();
        ASSERT_EQ(keys.size(), values.size()) << map;
        for (const std::string& id : ids) {
            auto at = std::find(keys.begin(), keys.end(), id);
            ASSERT_NE(at, keys.end()) << map << " has no " << id;
            std::string bytes = e2e::ReadText(fs::path(TRINKIT_SOURCE_CONTENT) / values[at - keys.begin()]);
            EXPECT_GT(bytes.size(), 1000u) << id;
            EXPECT_EQ(std::find(contents.begin(), contents.end(), bytes), contents.end())
                << id << " sounds like another";
            contents.push_back(bytes);
        }
    }
}

}  // namespace
