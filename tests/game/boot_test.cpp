// The run's start through the game's own loading scene: the boot's steps a frame apart, the
// first scene it picks for a record, the progress bar and its marker, the internet watch while
// the device is offline, the core object's rules for duplicates and for scenes other than the
// loading scene, and the run clock.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>

#include "engine/audio/audio.h"
#include "engine/content/content.h"
#include "engine/content/resources.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/device/haptics.h"
#include "engine/scene/scene_manager.h"
#include "engine/store/kv_store.h"
#include "game/core/audio/audio_manager.h"
#include "game/core/config_manager.h"
#include "game/core/core_object.h"
#include "game/core/data/data_manager.h"
#include "game/core/game_manager.h"
#include "game/core/scene/load_scene_manager.h"
#include "game/load/initializer.h"
#include "game/load/run_start.h"
#include "game/ui/base/ui_manager.h"
#include "services_game_fixture.h"

namespace services_game_test {
namespace {

using engine::LogLevel;
using game::SceneId;

// Services that answer at once, so that what the boot starts shows in the frame it starts.
constexpr const char* kQuick = R"({
  "mediation": { "initLatency": 0, "interstitial": { "loadLatency": 0 }, "rewarded": { "loadLatency": 0 },
                 "banner": { "loadLatency": 0.1 }, "mrec": { "loadLatency": 0.1 } },
  "appOpen": { "initLatency": 0, "loadLatency": 5 },
  "analytics": { "dependencyDelay": 0 },
  "remoteConfig": { "fetchLatency": 0.1 } })";

// The core template with another list of levels per chapter, so that a record may stand in a
// later chapter.
void WriteLevelAmount(const engine::testing::TempDir& scratch, const std::vector<int32_t>& levelAmount) {
    std::ifstream in(std::string(TRINKIT_SOURCE_CONTENT) + "/templates/Core.json");
    nlohmann::ordered_json core = nlohmann::ordered_json::parse(in);
    for (auto& c : core["components"])
        if (c["type"] == "ConfigManager") c["LevelAmount"] = levelAmount;
    scratch.Write("templates/Core.json", core.dump());
}

// The boot's harness, on the local services (BootTest) or on each implementation (EachBootTest).
template <class Base>
class BootFixture : public Base {
  protected:
    explicit BootFixture(bool devRun = false)
        : Base(GameSetup{.devRun = devRun, .gameScenes = true, .loadingScene = true}) {}

    void Record(const std::string& text) { this->h->GetEngine().Prefs().Set(game::DataManager::Key, text); }
    std::string SceneName() { return this->h->GetEngine().Scenes().ActiveSceneName(); }
    game::LoadSceneManager& Loader() { return *game::LoadSceneManager::Instance(); }
    engine::Device& Device() { return this->h->GetEngine().GetDevice(); }
    bool InternetPopupOpen() { return game::UIManager::Instance()->IsPopupOpen(game::PopupId::Internet); }
    // Runs frames until the boot has left the loading scene.
    bool BootDone(double seconds = 10) {
        return this->StepUntil(
            [this] { return Loader().CurrentScene() != SceneId::Load && !Loader().IsLoading(); }, seconds);
    }
};

class BootTest : public BootFixture<ServicesGameTest> {
  protected:
    explicit BootTest(bool devRun = false) : BootFixture(devRun) {}
};

class EachBootTest : public BootFixture<EachServicesGameTest> {};
EACH_SERVICES_BACKEND(EachBootTest);

class Boot : public ::testing::TestWithParam<Backend> {};
EACH_SERVICES_BACKEND(Boot);

class DevelopmentBootTest : public BootTest {
  protected:
    DevelopmentBootTest() : BootTest(true) {}
};

// Each step on its own frame, in the boot's order: the record (and the bar) on the second frame,
// the switches and the music on the third, then the ad mediation, the app-open ads, analytics and
// the ad-revenue connector a frame apart, and the scene three seconds later: the game for a
// player who has not passed the first level, home for everybody else.
TEST_P(Boot, TheStepsComeAFrameApartAndTheRecordPicksTheFirstScene) {
    struct Case {
        const char* what;
        std::optional<std::string> record;
        bool vibration;
        SceneId first;
    } cases[] = {
        {"no record", std::nullopt, true, SceneId::Game},
        {"chapter 0 level 3", R"({"CurrentLevelIndex":3,"SelectedLevelIndex":3,"IsVibrationEnabled":false})", false,
         SceneId::Home},
        {"chapter 1 level 0", R"({"CurrentChapterIndex":1,"CurrentChapter1LevelIndex":9})", true, SceneId::Home},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        game::GameData::SetInstance(nullptr);
        ServicesGame game(GameSetup{.devRun = false, .gameScenes = true, .loadingScene = true, .backend = GetParam()});
        WriteLevelAmount(game.scratch, {10, 10});
        game.Use(kQuick);
        if (c.record) game.h->GetEngine().Prefs().Set(game::DataManager::Key, *c.record);
        engine::haptics::SetEnabled(!c.vibration);  // the switch step turns it over
        game.Launch();
        auto* audio = game::AudioManager::Instance();
        auto* loader = game::LoadSceneManager::Instance();
        std::shared_ptr<engine::AudioClip> home = *audio->musicById.Find(game::MusicId::Home);
        auto state = [&] {
            return std::vector<bool>{
                game::DataManager::Instance()->IsLoaded(),
                engine::haptics::IsEnabled() == c.vibration,
                audio->musicSource->IsPlaying() && audio->musicSource->clip == home,
                game.Max().BannerHeightInPixels() > 0,
                game.Log().ContainsSubstring("Initialize AdMob"),
                game.Log().ContainsSubstring("Initialize firebase"),
                game.Driver().AdRevenueStarted(),
                loader->IsLoading(),
            };
        };
        EXPECT_EQ(loader->CurrentScene(), SceneId::Load);
        EXPECT_EQ(state(), std::vector<bool>(8, false));
        for (int frame = 1; frame <= 7; ++frame) {
            game.Step();
            std::vector<bool> expected(8, false);
            // Frame 1 waits; frame 2 loads the record; frame 3 applies the switches and the music.
            for (int i = 0; i < 8; ++i) expected[static_cast<size_t>(i)] = i < (frame == 1 ? 0 : frame == 2 ? 1 : frame);
            EXPECT_EQ(state(), expected) << "frame " << frame;
        }
        // Three seconds after the connector, and not a frame earlier.
        const int64_t connector = engine::Time::FrameCount();
        ASSERT_TRUE(game.StepUntil([&] { return loader->IsLoading(); }, 4));
        EXPECT_EQ(engine::Time::FrameCount() - connector, 180);
        // The bar ends full, the marker at its right end.
        auto* initializer = engine::World::Current().FindFirstActive<game::Initializer>();
        ASSERT_NE(initializer, nullptr);
        EXPECT_FLOAT_EQ(initializer->fillImage->fillAmount, 1);
        EXPECT_FLOAT_EQ(initializer->heartRt->AnchoredPosition().x, 260);

        ASSERT_TRUE(game.StepUntil([&] { return loader->CurrentScene() != SceneId::Load; }, 5));
        EXPECT_EQ(loader->CurrentScene(), c.first);
        EXPECT_EQ(game.h->GetEngine().Scenes().ActiveSceneName(), engine::EnumName(c.first));
        // Nothing read the record before it was loaded.
        EXPECT_FALSE(game.Log().Contains(LogLevel::Error, "Instance is null"));
        EXPECT_EQ(game.Log().Count(LogLevel::Error), 0);
    }
    engine::haptics::SetEnabled(true);
}

// The services' record shows the same order: the mediation's first answers (its interstitial
// and rewarded loads) come right after it starts on the fourth frame, and nothing of the banner
// (its impression, its revenue) before the run has left the loading scene.
TEST_P(EachBootTest, TheEventsDatabaseShowsTheMediationAtItsStepAndNoAdInTheLoadingScene) {
    Record(R"({"CurrentLevelIndex":3,"SelectedLevelIndex":3})");
    Use(kQuick);
    Launch();
    std::vector<std::pair<int64_t, std::string>> firstSeen;
    int64_t leftLoad = 0;
    size_t seen = 0;
    while (engine::Time::FrameCount() < 400) {
        Step();
        if (leftLoad == 0 && Loader().CurrentScene() != SceneId::Load) leftLoad = engine::Time::FrameCount();
        std::vector<Row> rows = Events();
        for (; seen < rows.size(); ++seen)
            firstSeen.push_back({engine::Time::FrameCount(), rows[seen].service + " " + rows[seen].name});
    }
    ASSERT_GT(leftLoad, 180);
    ASSERT_GE(firstSeen.size(), 2u);
    EXPECT_EQ(firstSeen[0].second, "attribution af_inters_api_called");
    EXPECT_EQ(firstSeen[1].second, "attribution af_rewarded_api_called");
    EXPECT_GE(firstSeen[0].first, 4);
    EXPECT_LE(firstSeen[0].first, 6);  // zero latencies: a frame or two after the start
    bool banner = false;
    for (const auto& [frame, name] : firstSeen) {
        if (name == "ad-revenue ad_revenue" || name == "analytics ad_impression") {
            banner = true;
            EXPECT_GT(frame, leftLoad) << name;
        }
    }
    EXPECT_TRUE(banner);
    EXPECT_TRUE(Log().Contains(LogLevel::Info, "Initialize firebase"));
}

// The bar is time, not work: it fills over three seconds with the marker on its edge, and the
// marker's travel is clamped to its 520 units.
TEST_F(BootTest, TheProgressFillsOverThreeSecondsWithTheMarkerOnItsEdge) {
    Use(kQuick);
    Launch();
    Step(2);
    auto* initializer = engine::World::Current().FindFirstActive<game::Initializer>();
    ASSERT_NE(initializer, nullptr);
    engine::UIRect& heart = *initializer->heartRt;
    const float y = heart.AnchoredPosition().y;
    float last = -1;
    for (double t = 0.25; t < 2.9; t += 0.25) {
        StepSeconds(0.25);
        float fill = initializer->fillImage->fillAmount;
        EXPECT_GT(fill, last) << t;
        EXPECT_LT(fill, 1) << t;
        EXPECT_NEAR(heart.AnchoredPosition().x, fill * 520 - 260, 1e-3) << t;
        EXPECT_FLOAT_EQ(heart.AnchoredPosition().y, y);
        last = fill;
    }
    struct Case {
        float progress, fill, x;
    } cases[] = {{-0.5f, 0, -260}, {0, 0, -260}, {0.5f, 0.5f, 0}, {1, 1, 260}, {2, 1, 260}};
    for (const Case& c : cases) {
        initializer->SetProgress(c.progress);
        EXPECT_FLOAT_EQ(initializer->fillImage->fillAmount, c.fill) << c.progress;
        EXPECT_FLOAT_EQ(heart.AnchoredPosition().x, c.x) << c.progress;
        EXPECT_FLOAT_EQ(heart.AnchoredPosition().y, y) << c.progress;
    }
}

// No connection at start: the boot waits at its second step with the internet popup up, opened
// once however long it waits; on the first frame online the popup goes and the boot goes on.
TEST_F(BootTest, OfflineTheBootWaitsWithTheInternetPopupOpenedOnce) {
    Use(kQuick);
    Device().SetNetworkOverride(false);
    Launch();
    StepSeconds(5);
    game::UIManager* ui = game::UIManager::Instance();
    EXPECT_EQ(ui->Owner().Name(), "LoadCanvas");
    EXPECT_TRUE(InternetPopupOpen());
    EXPECT_EQ(ui->PopupOpenCount(), 1);
    EXPECT_FALSE(game::DataManager::Instance()->IsLoaded());
    EXPECT_FALSE(Log().ContainsSubstring("Initialize AdMob"));
    EXPECT_FALSE(Loader().IsLoading());

    Device().SetNetworkOverride(true);
    Step();
    EXPECT_FALSE(InternetPopupOpen());
    EXPECT_EQ(ui->PopupOpenCount(), 0);
    EXPECT_TRUE(game::DataManager::Instance()->IsLoaded());  // the boot went on in the same frame
    ASSERT_TRUE(BootDone());
    EXPECT_EQ(SceneName(), "Game");
    EXPECT_EQ(Log().Count(LogLevel::Error), 0);
}

// The watch runs in every scene: a connection lost at home brings the popup up over the home
// screen on the next frame, once, and it goes on the first frame the connection is back.
TEST_F(BootTest, AConnectionLostLaterBringsThePopupUpOverTheScreenOnce) {
    Record(R"({"CurrentLevelIndex":3,"SelectedLevelIndex":3})");
    Use(kQuick);
    Launch();
    ASSERT_TRUE(BootDone());
    ASSERT_EQ(SceneName(), "Home");
    game::UIManager* ui = game::UIManager::Instance();
    ASSERT_EQ(ui->Owner().Name(), "HomeCanvas");
    const int32_t before = ui->PopupOpenCount();
    Device().SetNetworkOverride(false);
    EXPECT_FALSE(InternetPopupOpen());
    Step();
    EXPECT_TRUE(InternetPopupOpen());
    StepSeconds(2);
    EXPECT_EQ(ui->PopupOpenCount(), before + 1);
    Device().SetNetworkOverride(true);
    Step();
    EXPECT_FALSE(InternetPopupOpen());
    EXPECT_EQ(ui->PopupOpenCount(), before);
    // The one error: an app-open ad that loaded while offline fails with the SDK's network error.
    for (const auto& line : Log().Lines(LogLevel::Error))
        EXPECT_NE(line.find("(local.ads): Network error"), std::string::npos) << line;
}

// The run clock is the start time plus the real time since the start, whatever the device's
// clock does meanwhile; and the frame rate asked for is 60.
TEST_F(BootTest, TheRunClockIgnoresChangesOfTheDeviceClock) {
    engine::DateTime start{1714572207000000, 7200};
    Device().PinLocalNow(start);
    Use(kQuick);
    Launch();
    EXPECT_EQ(engine::Time::TargetFrameRate(), game::GameManager::TargetFps);
    EXPECT_EQ(game::GameManager::TargetFps, 60);
    Device().PinLocalNow(start.AddSeconds(-86400));  // the player turns the clock back a day
    StepSeconds(60);
    EXPECT_NEAR(game::GameManager::Instance()->Now().SecondsSince(start), 60, 1e-3);
}

// A shipped app keeps a core only in the loading scene: one made anywhere else says so and goes
// at the end of the frame with every manager it carries.
TEST_F(BootTest, AShippedCoreOutsideTheLoadingSceneRemovesItselfWithItsManagers) {
    scratch.Write("scenes/Home.json", R"({ "objects": [] })");
    ASSERT_TRUE(h->LoadScene("Home"));
    auto core = h->GetEngine().GetResources().Load<engine::Template>("templates/Core.json");
    ASSERT_TRUE(core);
    engine::Instantiate(*core);
    EXPECT_TRUE(Log().Contains(LogLevel::Error,
                               "The core object should not exist in other scenes except the loading scene"));
    EXPECT_NE(h->Find("Core"), nullptr);  // until the end of the frame
    Step();
    EXPECT_EQ(h->Find("Core"), nullptr);
    EXPECT_EQ(engine::World::Current().FindFirstActive<game::DataManager>(), nullptr);
    EXPECT_EQ(engine::World::Current().FindFirstActive<game::GameManager>(), nullptr);
    EXPECT_EQ(engine::World::Current().FindFirstActive<game::ConfigManager>(), nullptr);
}

// The loading scene's own core carries every manager and stays for the whole run.
TEST_F(BootTest, TheLoadingScenesCoreCarriesTheManagersForTheWholeRun) {
    Use(kQuick);
    Launch();
    game::CoreObject* core = engine::World::Current().FindFirstActive<game::CoreObject>();
    ASSERT_NE(core, nullptr);
    EXPECT_TRUE(core->Owner().GetScene()->IsPersistent());
    ASSERT_TRUE(BootDone());
    EXPECT_EQ(engine::World::Current().FindAllActive<game::CoreObject>(),
              std::vector<game::CoreObject*>{core});
    const engine::SceneObject* owner = &core->Owner();
    EXPECT_EQ(&game::DataManager::Instance()->Owner(), owner);
    EXPECT_EQ(&game::ConfigManager::Instance()->Owner(), owner);
    EXPECT_EQ(&game::GameManager::Instance()->Owner(), owner);
    EXPECT_EQ(&game::LoadSceneManager::Instance()->Owner(), owner);
    EXPECT_EQ(&game::AudioManager::Instance()->Owner(), owner);
    EXPECT_EQ(&Max().Owner(), owner);
    EXPECT_EQ(&AdMob().Owner(), owner);
    EXPECT_EQ(&Firebase().Owner(), owner);
    EXPECT_TRUE(game::LoadSceneManager::Instance()->transition);
    EXPECT_TRUE(game::GameManager::Instance()->CanvasRt());
    // No manager had to be made on demand.
    engine::World::Current().ForEachObject([](engine::SceneObject& o) {
        EXPECT_EQ(o.Name().find("-LazyLoad"), std::string::npos) << o.Name();
        return true;
    });
    EXPECT_FALSE(Log().ContainsSubstring("core object"));
}

// A development run that names the loading scene places a core first; the scene's own core is
// then the second one and removes itself, and the boot runs on the first.
TEST_F(DevelopmentBootTest, ADevelopmentRunInTheLoadingSceneKeepsTheCoreItPlaced) {
    Use(kQuick);
    game::BeforeFirstScene({true, "Load", true});
    game::CoreObject* placed = engine::World::Current().FindFirstActive<game::CoreObject>();
    ASSERT_NE(placed, nullptr);
    EXPECT_FALSE(Log().Contains(LogLevel::Info, "Destroy duplicated core object"));
    ASSERT_TRUE(h->LoadScene("Load"));
    EXPECT_TRUE(Log().Contains(LogLevel::Info, "Destroy duplicated core object"));
    EXPECT_EQ(engine::World::Current().FindAllActive<game::CoreObject>().size(), 2u);  // to the frame's end
    Step();
    EXPECT_EQ(engine::World::Current().FindAllActive<game::CoreObject>(),
              std::vector<game::CoreObject*>{placed});
    ASSERT_TRUE(BootDone());
    EXPECT_EQ(SceneName(), "Game");
    EXPECT_EQ(&game::GameManager::Instance()->Owner(), &placed->Owner());
    EXPECT_EQ(&game::MaxManager::Instance()->Owner(), &placed->Owner());
    EXPECT_TRUE(Max().BannerHeightInPixels() > 0);
    EXPECT_EQ(Log().Count(LogLevel::Error), 0);
    EXPECT_EQ(Log().Count(LogLevel::Warning), 0);  // nothing started twice
}

// A development run may start anywhere: its one core stays, whatever the scene.
TEST_F(DevelopmentBootTest, ADevelopmentCoreStaysInAnyScene) {
    Start("Game");
    game::CoreObject* core = engine::World::Current().FindFirstActive<game::CoreObject>();
    ASSERT_NE(core, nullptr);
    Step(3);
    EXPECT_EQ(engine::World::Current().FindAllActive<game::CoreObject>(), std::vector<game::CoreObject*>{core});
    EXPECT_FALSE(Log().ContainsSubstring("core object"));
}

}  // namespace
}  // namespace services_game_test
