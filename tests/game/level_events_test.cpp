// The level flow's analytics and attribution events on the game's own first level, its item tray
// above the banner, and the events a whole run leaves in the events database: a development run
// keeps only attribution and ad revenue, a shipped app the analytics too.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/store/kv_store.h"
#include "engine/testing/testing_input.h"
#include "game/core/data/game_data.h"
#include "game/gameplay/level_manager.h"
#include "services_game_fixture.h"

namespace services_game_test {
namespace {

using engine::LogLevel;

// Plays the game's first level with the ad and event services running and checks which events each
// service recorded, in which order and with which parameters. Play puts a saved record in place if
// one is given, starts the game and lets it settle; the test then wins or loses through the scene,
// and Sent or Events reads the recorded events back. Fixtures derived from this one switch to a
// development run or narrow the set of service backends, and each is instantiated as a suite of
// its own.
class LevelEventsTest : public EachServicesGameTest {
  protected:
    // The kind of run is settled at construction, before the game starts. The default false stands
    // for a shipped app; the derived fixture passes true.
    explicit LevelEventsTest(bool devRun = false)
        : EachServicesGameTest(GameSetup{.devRun = devRun, .gameScenes = true}) {}

    // Looked up on every call, because loading the scene again brings a new level manager and a
    // kept reference would be to the old one.
    game::LevelManager& Manager() { return *h->Find("LevelManager")->GetComponent<game::LevelManager>(); }
    // The game scene on the selected level of `record`, settled for a while with its ads up.
    void Play(const std::string& record = "") {
        // Must come before Start, so that the game finds the record when it loads. An empty text
        // leaves the store alone and the game begins with a first-run record.
        if (!record.empty()) h->GetEngine().Prefs().Set("GameData", record);
        Start();
        StepSeconds(2);
    }
    // Lights the first level's lamp, which wins it.
    void WinTheFirstLevel() {
        // A failed ASSERT leaves only this helper, not the test that called it, so the test's
        // later checks still run and may fail as well.
        ASSERT_TRUE(engine::testing::TapObject(*h, "Level_1/lamp"));
        ASSERT_TRUE(StepUntil([this] { return Manager().HasEnded(); }, 5));
        Step();
    }
    // Turns each event of one service into a line of text: the name alone when it has no
    // parameters, as in "checkpoint_0_0", otherwise the name, a space and the JSON. The JSON keeps
    // the order in which parameters were added, so that order is compared too.
    std::vector<std::string> Sent(const std::string& service) {
        std::vector<std::string> out;
        for (const auto& r : Events(service)) {
            // A copy, so that masking the time leaves the recorded event as it was.
            nlohmann::ordered_json p = r.parameters;
            if (p.contains("timeplayed")) p["timeplayed"] = "T";  // real time, checked on its own
            out.push_back(r.name + (p.empty() ? "" : " " + p.dump()));
        }
        return out;
    }
};

// Tests written with TEST_P run only for the parameters a suite is instantiated with.
// Instantiating a base fixture does not cover the derived ones, so each has its own line.
EACH_SERVICES_BACKEND(LevelEventsTest);

// Differs from its base only in the kind of run, so differences in the recorded events come from
// that alone.
class DevLevelEventsTest : public LevelEventsTest {
  protected:
    DevLevelEventsTest() : LevelEventsTest(true) {}
};
EACH_SERVICES_BACKEND(DevLevelEventsTest);

// On the local services alone: the banner's height follows their density (the fake's is 1).
class LocalDevLevelEventsTest : public DevLevelEventsTest {};
// Uses the plain GoogleTest macro instead of the one for each backend, which keeps this suite to a
// single one.
INSTANTIATE_TEST_SUITE_P(Services, LocalDevLevelEventsTest, ::testing::Values(Backend::Local), BackendName);

TEST_P(LevelEventsTest, PassingTheFurthestLevelRaisesTheCheckpointAndTheAchievement) {
    Play();
    WinTheFirstLevel();
    std::vector<std::string> levels;
    // The ads raise analytics events of their own in between; only the level flow's are kept for
    // the comparison.
    for (const std::string& e : Sent("analytics"))
        if (e.starts_with("level_") || e.starts_with("checkpoint_")) levels.push_back(e);
    // The same level is counted in two ways: from 1 in the parameters, chapter "1" and level "1",
    // and from 0 in the event names, checkpoint_0_0.
    EXPECT_EQ(levels,
              (std::vector<std::string>{R"(level_start {"chapter":"1","level":"1"})",
                                        R"(level_complete {"chapter":"1","level":"1","timeplayed":"T"})",
                                        "checkpoint_0_0"}));
    std::vector<std::string> attribution = Sent("attribution");
    EXPECT_EQ(std::count(attribution.begin(), attribution.end(), "af_level_achieved_0_0"), 1);
    for (const auto& r : Events("analytics"))
        if (r.name == "level_complete") {
            // The parameter is a text holding whole seconds, so it is converted before the range
            // check.
            int seconds = std::atoi(r.parameters["timeplayed"].get<std::string>().c_str());
            EXPECT_GE(seconds, 2);  // loaded before the two seconds of settling, won after them
            EXPECT_LE(seconds, 4);
        }
}

TEST_P(LevelEventsTest, ReplayingAnEarlierLevelRaisesOnlyTheCompletion) {
    // The player has already reached level index 3 and selects index 0, so winning it does not
    // move the progress on. That is why the checkpoint and the achievement must stay away.
    Play(R"({"CurrentLevelIndex":3,"SelectedLevelIndex":0,"CurrentChapter1LevelIndex":3})");
    WinTheFirstLevel();
    std::vector<std::string> analytics = Sent("analytics");
    EXPECT_EQ(std::count(analytics.begin(), analytics.end(),
                         R"(level_complete {"chapter":"1","level":"1","timeplayed":"T"})"),
              1);
    for (const std::string& e : analytics) EXPECT_FALSE(e.starts_with("checkpoint_")) << e;
    for (const std::string& e : Sent("attribution")) EXPECT_FALSE(e.starts_with("af_level_achieved")) << e;
}

TEST_P(LevelEventsTest, EachLossCarriesTheFailCountAfterIt) {
    Play();
    for (int loss = 1; loss <= 2; ++loss) {
        // Ends the level directly through the manager, without playing towards a loss. The count
        // is in the saved record and not in the scene, so it goes on from 1 to 2 across the
        // reload.
        Manager().Lose();
        EXPECT_EQ(game::GameData::Instance()->FailCount, loss);
        Max().HideMRec();  // the lose popup's restart takes its ad down before the scene goes
        // Each load of the scene starts the level anew, which accounts for the three level_start
        // events in the list below.
        ASSERT_TRUE(h->LoadScene("Game"));
        StepSeconds(1);
    }
    WinTheFirstLevel();
    // Winning sets the count back to 0, so the next loss would be numbered from 1 again.
    EXPECT_EQ(game::GameData::Instance()->FailCount, 0);
    std::vector<std::string> levels;
    for (const std::string& e : Sent("analytics"))
        if (e.starts_with("level_")) levels.push_back(e);
    // The first loss already carries "1": the count goes up before the event is sent.
    EXPECT_EQ(levels, (std::vector<std::string>{
                          R"(level_start {"chapter":"1","level":"1"})",
                          R"(level_fail {"chapter":"1","level":"1","failcount":"1"})",
                          R"(level_start {"chapter":"1","level":"1"})",
                          R"(level_fail {"chapter":"1","level":"1","failcount":"2"})",
                          R"(level_start {"chapter":"1","level":"1"})",
                          R"(level_complete {"chapter":"1","level":"1","timeplayed":"T"})",
                      }));
}

TEST_P(LocalDevLevelEventsTest, TheItemTraySitsJustAboveTheBanner) {
    Play();
    float banner = Max().BannerHeightInPixels();
    // A banner 50 units high at a density of 2.625 is 131.25 pixels.
    EXPECT_FLOAT_EQ(banner, 50 * 2.625f);
    const engine::Camera& camera = *engine::Camera::Main();
    // Takes a screen point at the banner's upper edge into the world, on the near plane. Screen y
    // grows upwards from 0 at the bottom, so the banner's height is also the y of its upper edge.
    engine::Vec3 expected = camera.ScreenToWorldPoint({540, banner, camera.NearClipPlane()});
    engine::Vec3 tray = h->Find("Level_1/item")->GetTransform().Position();
    EXPECT_NEAR(tray.x, expected.x, 1e-4);
    EXPECT_NEAR(tray.y, expected.y, 1e-4);
    // Guards against a tray that ignores the banner: with a height of 0 both sides of the
    // comparisons above could agree at the bottom edge of the screen.
    EXPECT_GT(tray.y, camera.ScreenToWorldPoint({540, 0, camera.NearClipPlane()}).y + 0.5f);
}

// What the win popup's next button does first: show an interstitial.
void ShowTheInterstitialAsTheWinPopupWill(ServicesGame& game, int& finished) {
    // The callback holds a reference to the caller's counter, which must therefore live until the
    // ad has reported back.
    game.Max().ShowInterstitial("popup_win_next", [&finished] { ++finished; });
    game.Step(2);
}

TEST_P(DevLevelEventsTest, ADevelopmentRunLeavesTheAttributionAndRevenueEventsAndNoAnalytics) {
    Play();
    WinTheFirstLevel();
    int finished = 0;
    ShowTheInterstitialAsTheWinPopupWill(*this, finished);
    // The callback has already come once while the interstitial is still the full-screen ad, so it
    // does not wait for the ad to close.
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(FullScreen(), FullScreenAd::Interstitial);
    // The amount is given twice, as a number for "revenue" and as a text for the nested "value",
    // so the formatting of the text is pinned as well.
    auto revenue = [](const char* format, const char* unit, double value, const char* text) {
        nlohmann::ordered_json additional = {{"ad_platform", "appLovin"}, {"ad_source", "Trinkit Test Ads"},
                                             {"ad_unit_name", unit},      {"ad_format", format},
                                             {"placement", ""},           {"value", text},
                                             {"currency", "USD"}};
        return nlohmann::ordered_json{{"monetizationNetwork", "applovin_max"},
                                      {"mediationNetwork", "EngineMediation"},
                                      {"revenue", value},
                                      {"currency", "USD"},
                                      {"additional", additional}};
    };
    // The rows of all services in one list, so the order between services is checked and an
    // analytics row would show up as an extra one.
    std::vector<Row> rows = Events();
    std::vector<Row> expected = {
        {"ad-revenue", "ad_revenue", revenue("BANNER", "[banner ad unit]", 0.0004, "0.0004")},
        {"attribution", "af_inters_api_called", nlohmann::ordered_json::object()},
        {"attribution", "af_rewarded_api_called", nlohmann::ordered_json::object()},
        {"attribution", "af_level_achieved_0_0", nlohmann::ordered_json::object()},
        // The medium rectangle of the win popup.
        {"ad-revenue", "ad_revenue", revenue("MREC", "[medium rectangle ad unit]", 0.001, "0.001")},
        {"attribution", "af_inters_ad_eligible", nlohmann::ordered_json::object()},
        {"attribution", "af_inters_displayed", nlohmann::ordered_json::object()},
        {"ad-revenue", "ad_revenue", revenue("INTER", "[interstitial ad unit]", 0.004, "0.004")},
    };
    // An ASSERT, because the loop below indexes both lists with the same i and needs them equally
    // long. It also names a missing or extra event before any parameters are compared.
    ASSERT_EQ(Names(rows), Names(expected));
    for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i].parameters, expected[i].parameters) << i;
    EXPECT_EQ(Log().Count(LogLevel::Warning), 0);
}

TEST_P(LevelEventsTest, TheSameLevelInAShippedAppGivesTheAnalyticsEventsToo) {
    Play();
    WinTheFirstLevel();
    int finished = 0;
    ShowTheInterstitialAsTheWinPopupWill(*this, finished);
    // Without its analytics rows this is the same list of eight events as in the development run,
    // in the same order. Each ad_impression comes directly before the ad_revenue of the same ad:
    // the banner, the medium rectangle and the interstitial.
    EXPECT_EQ(Names(Events()), (std::vector<std::string>{
                                   "analytics level_start",
                                   "analytics ad_impression",
                                   "ad-revenue ad_revenue",
                                   "attribution af_inters_api_called",
                                   "analytics ad_inter_load",
                                   "attribution af_rewarded_api_called",
                                   "analytics level_complete",
                                   "attribution af_level_achieved_0_0",
                                   "analytics checkpoint_0_0",
                                   "analytics ad_impression",  // the win popup's medium rectangle
                                   "ad-revenue ad_revenue",
                                   "attribution af_inters_ad_eligible",
                                   "attribution af_inters_displayed",
                                   "analytics ad_inter_show",
                                   "analytics ad_impression",
                                   "ad-revenue ad_revenue",
                               }));
}

}  // namespace
}  // namespace services_game_test
