// End to end: the end of a level as a player meets it, headless through `trinkit` with input
// scripts (tests/data/level_end). Each run is judged by the record it saved, by the events database
// as `trinkit events` lists it, and by what the script could do next (a level that did not load
// cannot be played, and its objects cannot be aimed at): win and next, win and replay, loss and
// try again, loss and skip through a rewarded ad, the hint's stock and its rewarded refill, the
// sound switch, and the way home, which asks first. The scene switch of these popups saves the
// record; and every popup is drawn at the window's size and at a tall phone's. The runs are
// development runs that start in the game scene, so they send no analytics (a development run
// never does); the popups' analytics events are checked in tests/game/result_popups_test.cpp and,
// for shipped runs, by the play report's end-to-end test.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/trinkit_runner.h"
#include "engine/render/sprite.h"
#include "engine/testing/testing.h"

namespace fs = std::filesystem;

namespace {

using e2e::Quote;

const fs::path kScripts = fs::path(TRINKIT_TEST_DATA) / "level_end";

// A player who has reached the level (counted from 0) of the first chapter.
std::string At(int level, const std::string& more = "") {
    std::string l = std::to_string(level);
    return R"({"CurrentLevelIndex":)" + l + R"(,"SelectedLevelIndex":)" + l +
           R"(,"CurrentChapter1LevelIndex":)" + l + more + "}";
}

class LevelEnd : public ::testing::Test {
  protected:
    // Sets the record (when given), then plays the script as a player's run would.
    e2e::Result Play(const std::string& script, const std::string& record = "",
                     const std::string& args = "") {
        if (!record.empty()) {
            EXPECT_EQ(e2e::RunTrinkit("prefs set GameData '" + record + "'" + dd).code, 0);
        }
        e2e::Result r =
            e2e::RunTrinkit("--headless --dev --scene Game --script " + Quote(kScripts / script) + " " + args + dd);
        EXPECT_EQ(r.code, 0) << r.output;
        return r;
    }
    nlohmann::json Record() {
        e2e::Result r = e2e::RunTrinkit("prefs get GameData" + dd);
        return nlohmann::json::parse(r.output, nullptr, false);
    }
    // The last run's attribution events as `trinkit events` lists them, but for the steady traffic
    // of loading ads.
    std::vector<std::string> Attribution() {
        e2e::Result r = e2e::RunTrinkit("events --json --service attribution" + dd);
        EXPECT_EQ(r.code, 0) << r.output;
        std::vector<std::string> out;
        for (const auto& e : nlohmann::json::parse(r.output)) {
            std::string name = e["name"];
            if (!name.ends_with("_api_called")) out.push_back(name);
        }
        return out;
    }
    // The formats of the last run's paid impressions, in their order.
    std::vector<std::string> Paid() {
        std::vector<std::string> out;
        e2e::Result r = e2e::RunTrinkit("events --json --service ad-revenue" + dd);
        for (const auto& e : nlohmann::json::parse(r.output))
            out.push_back(e["parameters"]["additional"]["ad_format"]);
        return out;
    }
    static std::string Errors(const std::string& output) {
        std::istringstream lines(output);
        std::string out;
        for (std::string line; std::getline(lines, line);)
            if (line.starts_with("[error]")) out += line + "\n";
        return out;
    }
    engine::testing::TempDir dir;
    fs::path data = dir.Path() / "data";
    std::string dd = " --data-dir " + Quote(data);
};

TEST_F(LevelEnd, TheWinPopupsNextButtonPlaysTheSecondLevel) {
    e2e::Result r = Play("win_next.txt", "{}");
    EXPECT_EQ(Errors(r.output), "");
    // The second level was loaded and won.
    nlohmann::json record = Record();
    EXPECT_EQ(record["CurrentLevelIndex"], 2);
    EXPECT_EQ(record["SelectedLevelIndex"], 2);
    EXPECT_EQ(Attribution(), (std::vector<std::string>{"af_level_achieved_0_0", "af_inters_ad_eligible",
                                                       "af_inters_displayed", "af_level_achieved_0_1"}));
    // The banner, the win popup's medium rectangle (the second win popup shows the same ad) and
    // the interstitial.
    EXPECT_EQ(Paid(), (std::vector<std::string>{"BANNER", "MREC", "INTER"}));
    size_t next = r.output.find("[info] next\n");
    ASSERT_NE(next, std::string::npos) << r.output;
    EXPECT_NE(r.output.find("[info] next complete\n", next), std::string::npos) << r.output;
}

TEST_F(LevelEnd, TheWinPopupsReplayButtonPlaysTheSameLevelAgain) {
    e2e::Result r = Play("win_replay.txt", At(4));
    EXPECT_EQ(Errors(r.output), "");
    // Won twice: first as the furthest level, then as a replay, which moves only the selection.
    nlohmann::json record = Record();
    EXPECT_EQ(record["CurrentLevelIndex"], 5);
    EXPECT_EQ(record["SelectedLevelIndex"], 5);
    EXPECT_EQ(Attribution(), (std::vector<std::string>{"af_level_achieved_0_4", "af_inters_ad_eligible",
                                                       "af_inters_displayed"}));
}

TEST_F(LevelEnd, TryAgainAfterALossPlaysTheLevelAgainWithTheFailKept) {
    e2e::Result r = Play("lose_restart.txt", At(2));
    EXPECT_EQ(Errors(r.output), "");
    // Lost, played again and lost again: the second loss counts on from the first.
    nlohmann::json record = Record();
    EXPECT_EQ(record["SelectedLevelIndex"], 2);
    EXPECT_EQ(record["CurrentLevelIndex"], 2);
    EXPECT_EQ(record["FailCount"], 2);
    EXPECT_EQ(Attribution(), (std::vector<std::string>{"af_inters_ad_eligible", "af_inters_displayed"}));
}

TEST_F(LevelEnd, SkipAfterALossPlaysTheNextLevelOnceTheRewardedAdHasPaid) {
    e2e::Result r = Play("lose_skip.txt", At(2));
    EXPECT_EQ(Errors(r.output), "");
    // The third level skipped, the fourth played to its end.
    nlohmann::json record = Record();
    EXPECT_EQ(record["SelectedLevelIndex"], 4);
    EXPECT_EQ(record["CurrentLevelIndex"], 4);
    EXPECT_EQ(record["FailCount"], 0);
    EXPECT_EQ(Attribution(), (std::vector<std::string>{"af_rewarded_ad_eligible", "af_rewarded_displayed",
                                                       "af_rewarded_ad_completed", "af_level_achieved_0_2",
                                                       "af_level_achieved_0_3"}));
    EXPECT_EQ(Paid(), (std::vector<std::string>{"BANNER", "MREC", "REWARDED"}));
}

TEST_F(LevelEnd, AHintComesFromTheStockAndTheRewardedAdRefillsItToOne) {
    e2e::Result spend = Play("hint_spend.txt", At(1, R"(,"HintAmount":1)"));
    EXPECT_EQ(Errors(spend.output), "");
    EXPECT_EQ(Record()["HintAmount"], 0);
    EXPECT_EQ(Attribution(), std::vector<std::string>{});
    EXPECT_TRUE(fs::exists(data / "hint.png"));
    e2e::Result refill = Play("hint_refill.txt");
    EXPECT_EQ(Errors(refill.output), "");
    EXPECT_EQ(Record()["HintAmount"], 1);
    EXPECT_EQ(Attribution(), (std::vector<std::string>{"af_rewarded_ad_eligible", "af_rewarded_displayed",
                                                       "af_rewarded_ad_completed"}));
}

TEST_F(LevelEnd, TheSettingsPopupTurnsTheSoundOffAndOn) {
    Play("sound_switch.txt", At(1));
    EXPECT_EQ(Record()["IsAudioEnabled"], false);
    EXPECT_EQ(Paid(), (std::vector<std::string>{"BANNER", "MREC"}));  // the popup's medium rectangle
    Play("sound_switch.txt");
    EXPECT_EQ(Record()["IsAudioEnabled"], true);
    EXPECT_EQ(Paid(), (std::vector<std::string>{"BANNER", "MREC"}));
}

TEST_F(LevelEnd, TheHomeButtonAsksFirstAndYesLoadsTheHomeScene) {
    e2e::Result r = Play("back_home.txt", At(2));
    EXPECT_EQ(Errors(r.output), "");
    EXPECT_EQ(Record()["SelectedLevelIndex"], 2);
    EXPECT_EQ(Attribution(), (std::vector<std::string>{"af_inters_ad_eligible", "af_inters_displayed"}));
}

TEST_F(LevelEnd, TheSceneSwitchSavesTheRecordWhileTheRunGoesOn) {
    ASSERT_EQ(e2e::RunTrinkit("prefs set GameData '{}'" + dd).code, 0);
    e2e::BackgroundRun run("--headless --dev --scene Game --script " + Quote(kScripts / "win_next_and_stay.txt") + dd,
                           dir.Path() / "run.txt");
    // The record on the device says nothing of the win until the next level's scene is loaded.
    nlohmann::json saved;
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < until) {
        saved = Record();
        if (saved.is_object() && saved.value("SelectedLevelIndex", 0) == 1) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_EQ(saved.value("SelectedLevelIndex", 0), 1) << run.Wait(0).output;
    // Killed in the next level, the run cannot save at its quit: the switch did.
    run.Signal(SIGKILL);
    run.Wait(10);
    EXPECT_EQ(Record()["SelectedLevelIndex"], 1);
    EXPECT_EQ(Record()["CurrentLevelIndex"], 1);
}

// Every popup in a screenshot at the window's size and at 1080 x 2400. At the window's size the
// ad views are left unfilled: the emulated screen keeps a phone's density at any size, so a
// medium rectangle there would be wider than the whole window.
TEST_F(LevelEnd, EveryPopupIsDrawnAtTheWindowsSizeAndOnATallPhone) {
    struct Size {
        int width, height;
        const char* services;
    } sizes[] = {
        {540, 960,
         R"({"type": "ServiceSettings", "mediation": {"mrec": {"fill": 0}, "banner": {"fill": 0}}})"},
        {1080, 2400, nullptr}};
    for (const auto& s : sizes) {
        SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height));
        fs::remove_all(data);
        std::string script = "size " + std::to_string(s.width) + " " + std::to_string(s.height) + "\n" +
                             e2e::ReadText(kScripts / "popups_shots.txt");
        fs::path file = dir.Write("shots.txt", script);
        std::string args;
        if (s.services) args = "--services " + Quote(dir.Write("services.json", s.services));
        ASSERT_EQ(e2e::RunTrinkit("prefs set GameData '" + At(2) + "'" + dd).code, 0);
        e2e::Result r = e2e::RunTrinkit("--headless --dev --scene Game --script " + Quote(file) + " " + args + dd);
        EXPECT_EQ(r.code, 0) << r.output;
        EXPECT_EQ(Errors(r.output), "");
        for (const char* shot :
             {"lose.png", "hint.png", "settings.png", "settings-off.png", "confirm.png", "win.png"}) {
            SCOPED_TRACE(shot);
            std::string error;
            auto picture = engine::Sprite::FromFile((data / shot).string(), &error);
            engine::SpritePixels pixels;
            ASSERT_TRUE(picture && picture->ReadPixels(pixels, &error)) << error;
            EXPECT_EQ(pixels.width, s.width);
            EXPECT_EQ(pixels.height, s.height);
            // The popup's card is drawn: its cream, which the dimmed level behind has nowhere,
            // covers a tenth of the screen at least.
            int cream = 0;
            for (int y = 0; y < pixels.height; y += 4)
                for (int x = 0; x < pixels.width; x += 4) cream += (pixels.At(x, y) & 0xFFFFFFu) == 0xFFFDF8u;
            EXPECT_GT(cream, pixels.width * pixels.height / 16 / 10);
        }
    }
}

}  // namespace
