// App-open ads through the game's AdMobManager on each implementation of the services: the four-hour validity on
// the device's local clock, the launch ad for a player past the first level, the foreground rule,
// and never over the mediation's full-screen ads.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/scene/scene_manager.h"
#include "engine/services/build_settings.h"
#include "engine/store/kv_store.h"
#include "game/core/config_manager.h"
#include "game/core/game_manager.h"
#include "services_game_fixture.h"

namespace services_game_test {
namespace {

using engine::LogLevel;

constexpr const char* kQuick = R"({
  "mediation": { "initLatency": 0.1, "interstitial": { "loadLatency": 0.2, "closeAfter": 1, "duration": 5 } },
  "appOpen": { "initLatency": 0.1, "loadLatency": 0.2, "closeAfter": 1, "duration": 4, "revenue": 0.003 } })";

// A player who has reached the fourth level of the first chapter.
constexpr const char* kReturningPlayer =
    R"({"CurrentLevelIndex":3,"SelectedLevelIndex":3,"CurrentChapter1LevelIndex":3})";

void Prepare(ServicesGame& game, bool returning, const std::string& settings = kQuick) {
    if (returning) game.h->GetEngine().Prefs().Set("GameData", kReturningPlayer);
    game.Use(settings);
}

// The app goes to the background and comes back.
void BackgroundAndBack(ServicesGame& game) {
    game.Driver().AppPaused(true);
    game.Step();
    game.Driver().AppPaused(false);
    game.Step(2);
}

class AdMobManagerTest : public EachServicesGameTest {
  protected:
    bool InterstitialReady() { return Sdks().mediation.IsInterstitialReady(es::BuildSettings::Get().interstitialAdUnitId); }
};
EACH_SERVICES_BACKEND(AdMobManagerTest);

class AdMobLaunch : public ::testing::TestWithParam<Backend> {};
EACH_SERVICES_BACKEND(AdMobLaunch);

TEST_P(AdMobManagerTest, AnAdIsUsableForFourHoursAfterItLoadedOnTheLocalClock) {
    engine::DateTime loadedAt{1714572207000000, 7200};
    engine::Device& device = h->GetEngine().GetDevice();
    device.PinLocalNow(loadedAt);
    Prepare(*this, false);
    Start();
    ASSERT_TRUE(StepUntil([this] { return AdMob().IsAppOpenAdAvailable(); }, 3));
    EXPECT_TRUE(Log().Contains(LogLevel::Info, "AdMob initialized successfully"));
    EXPECT_EQ(AdMob().ExpireTime(), loadedAt.AddSeconds(4 * 3600));

    device.PinLocalNow(loadedAt.AddSeconds(4 * 3600 - 1));
    BackgroundAndBack(*this);
    EXPECT_TRUE(Log().Contains(LogLevel::Info, "App state changed to: Background"));
    EXPECT_TRUE(Log().Contains(LogLevel::Info, "App state changed to: Foreground"));
    EXPECT_TRUE(Log().Contains(LogLevel::Info, "Show app open ad"));
    EXPECT_EQ(FullScreen(), FullScreenAd::AppOpen);
    EXPECT_TRUE(Log().Contains(LogLevel::Info, "App open ad full screen content opened."));
    EXPECT_TRUE(Log().Contains(LogLevel::Info, "App open ad paid 3000 USD."));

    // Closed: the next one is asked for at once, and its four hours start when it arrives.
    engine::DateTime closedAt = loadedAt.AddSeconds(5 * 3600);
    device.PinLocalNow(closedAt);
    CloseFullScreen();
    Step();
    EXPECT_TRUE(Log().Contains(LogLevel::Info, "App open ad full screen content closed."));
    EXPECT_FALSE(AdMob().IsAppOpenAdAvailable());
    ASSERT_TRUE(StepUntil([this] { return AdMob().IsAppOpenAdAvailable(); }, 1));
    EXPECT_EQ(AdMob().ExpireTime(), closedAt.AddSeconds(4 * 3600));

    // Four hours on it is held still, but no longer shown.
    device.PinLocalNow(closedAt.AddSeconds(4 * 3600));
    Log().Clear();
    BackgroundAndBack(*this);
    EXPECT_FALSE(AdMob().IsAppOpenAdAvailable());
    EXPECT_FALSE(FullScreen().has_value());
    EXPECT_FALSE(Log().ContainsSubstring("Show app open ad"));
}

// The launch ad: only for a player past the first level, and only if it arrives while the
// loading scene is still up; otherwise it waits for the next return to the foreground.
TEST_P(AdMobLaunch, TheLaunchAdShowsOnTheWayOutOfTheLoadingSceneForAReturningPlayer) {
    struct Case {
        const char* what;
        bool returning;
        double loadLatency;  // of the app-open ad
        bool shownAtLaunch;
    } cases[] = {
        {"returning player", true, 0.2, true},
        {"new player", false, 0.2, false},
        {"the ad comes after the launch", true, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ServicesGame game(GameSetup{.backend = GetParam()});
        Prepare(
            game, c.returning,
            R"({ "appOpen": { "initLatency": 0.1, "loadLatency": )" + std::to_string(c.loadLatency) + " } }");
        game.Start("Load");
        game.StepSeconds(1);
        EXPECT_FALSE(game.FullScreen().has_value());  // never inside the loading scene
        ASSERT_TRUE(game.h->LoadScene("Game"));
        game.Step(2);
        EXPECT_EQ(game.FullScreen() == FullScreenAd::AppOpen, c.shownAtLaunch);
        if (c.shownAtLaunch) continue;
        ASSERT_TRUE(game.StepUntil([&] { return game.AdMob().IsAppOpenAdAvailable(); }, 5));
        game.Step(2);
        EXPECT_FALSE(game.FullScreen().has_value());
        BackgroundAndBack(game);
        EXPECT_EQ(game.FullScreen(), FullScreenAd::AppOpen);
    }
}

// Coming back to the foreground shows nothing over an interstitial, with the switch off, or with
// ads off; the switch off leaves only the state line in the log.
TEST_P(AdMobManagerTest, TheForegroundShowsNothingOverAnInterstitialOrWithTheSwitchOrAdsOff) {
    Prepare(*this, false);
    Start();
    ASSERT_TRUE(StepUntil([this] {
        return AdMob().IsAppOpenAdAvailable() && InterstitialReady();
    }));
    Max().ShowInterstitial("popup_win_next", nullptr);
    Step();
    ASSERT_EQ(FullScreen(), FullScreenAd::Interstitial);
    Log().Clear();
    BackgroundAndBack(*this);
    EXPECT_EQ(FullScreen(), FullScreenAd::Interstitial);
    EXPECT_FALSE(Log().ContainsSubstring("Show app open ad"));
    EXPECT_EQ(Log().Count(LogLevel::Error), 0);
    CloseFullScreen();
    Step();
    // The events of the shows are written, and the writer's own lines (a new database) logged,
    // before the log is read for what the foreground says.
    Events();
    Step();

    game::ConfigManager::Instance()->IsAOAOnSwitch = false;
    Log().Clear();
    BackgroundAndBack(*this);
    EXPECT_FALSE(FullScreen().has_value());
    EXPECT_EQ(Log().Lines(LogLevel::Info), (std::vector<std::string>{"App state changed to: Background",
                                                                     "App state changed to: Foreground"}));

    game::ConfigManager::Instance()->IsAOAOnSwitch = true;
    game::GameManager::Instance()->IsEnableAds = false;
    BackgroundAndBack(*this);
    EXPECT_FALSE(FullScreen().has_value());
    EXPECT_TRUE(AdMob().IsAppOpenAdAvailable());  // kept for when ads are on again
    game::GameManager::Instance()->IsEnableAds = true;
    BackgroundAndBack(*this);
    EXPECT_EQ(FullScreen(), FullScreenAd::AppOpen);
}

// An interstitial that sends the app to the background while it shows (a screen of its own over
// the game's): the app comes back as it closes, before its close arrives, and no app-open ad is
// tried over it on the way.
TEST_P(AdMobManagerTest, AnAdThatSendsTheAppToTheBackgroundBringsNoAppOpenAdOnItsReturn) {
    nlohmann::json settings = nlohmann::json::parse(kQuick);
    settings["mediation"]["interstitial"]["backgroundWhileShown"] = true;
    Prepare(*this, false, settings.dump());
    Start();
    ASSERT_TRUE(StepUntil([this] {
        return AdMob().IsAppOpenAdAvailable() && InterstitialReady();
    }));
    Max().ShowInterstitial("popup_win_next", nullptr);
    Log().Clear();
    Step(2);
    EXPECT_TRUE(Driver().InBackground());
    CloseFullScreen();
    Step(2);
    std::vector<std::string> lines;
    for (const auto& line : Log().Lines(LogLevel::Info))
        if (line.rfind("App state", 0) == 0 || line == "hidden" || line == "displayed") lines.push_back(line);
    EXPECT_EQ(lines, (std::vector<std::string>{"displayed", "App state changed to: Background",
                                               "App state changed to: Foreground", "hidden"}));
    EXPECT_EQ(Log().Count(LogLevel::Error), 0);
    EXPECT_TRUE(AdMob().IsAppOpenAdAvailable());  // kept for the next return
    EXPECT_FALSE(Max().IsShowingAds());
}

TEST_P(AdMobManagerTest, AFailedLoadLeavesNoAdForTheRunAndAFailedShowLoadsTheNext) {
    Prepare(*this, false, R"({ "appOpen": { "initLatency": 0.1, "loadLatency": 0.2, "fill": ["no-fill", "ok"],
                                              "displayFailure": ["fail", "ok"] } })");
    Start();
    StepSeconds(3);
    EXPECT_TRUE(Log().Contains(LogLevel::Error,
                               "App open ad failed to load an ad with error: code 3 (local.ads): No fill."));
    EXPECT_FALSE(AdMob().IsAppOpenAdAvailable());
    AdMob().ShowAppOpenAd();
    EXPECT_TRUE(Log().Contains(LogLevel::Error, "App open ad is not ready yet."));

    // Loaded by hand: the show fails, and the failure asks for the next ad.
    AdMob().LoadAppOpenAd();
    ASSERT_TRUE(StepUntil([this] { return AdMob().IsAppOpenAdAvailable(); }, 1));
    AdMob().ShowAppOpenAd();
    Step();
    EXPECT_TRUE(
        Log().Contains(LogLevel::Error,
                       "App open ad failed to open full screen content with error: code 0 (local.ads): The "
                       "ad could not be shown."));
    ASSERT_TRUE(StepUntil([this] { return AdMob().IsAppOpenAdAvailable(); }, 1));
}

}  // namespace
}  // namespace services_game_test
