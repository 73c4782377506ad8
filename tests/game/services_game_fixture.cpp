/*
 * Sets up one run of the game for a test and moves it along frame by frame. The constructor writes
 * small scenes to the scratch folder, builds the harness over that folder and the source content,
 * and then makes the driver for the chosen backend. A test calls Use for settings, then Start or
 * Launch, then the stepping methods. All waiting goes through Step, so the driver's worker is
 * drained around each frame, and time is the engine's unscaled clock.
 */
#include "services_game_fixture.h"

#include "engine/content/content.h"
#include "engine/scene/scene_manager.h"
#include "game/core/data/game_data.h"
#include "game/load/run_start.h"

namespace services_game_test {

std::vector<std::string> Names(const std::vector<Row>& rows) {
    std::vector<std::string> out;
    for (const auto& r : rows) out.push_back(r.service + " " + r.name);
    return out;
}

ServicesGame::ServicesGame(GameSetup setup) : backend_(setup.backend) {
    // Game data is a process-wide instance, so one left by an earlier test is dropped before the
    // harness is built.
    game::GameData::SetInstance(nullptr);
    if (!setup.loadingScene) scratch.Write("scenes/Load.json", R"({ "objects": [] })");
    engine::testing::HarnessOptions o;
    if (!setup.gameScenes) {
        scratch.Write(
            "scenes/Game.json",
            R"({ "objects": [ { "template": "templates/ui/GameCanvas.json", "name": "Canvas" } ] })");
    }
    o.contentDirs = {scratch.Path(), TRINKIT_SOURCE_CONTENT};
    o.devRun = setup.devRun;
    o.screenWidth = setup.screenWidth;
    o.screenHeight = setup.screenHeight;
    if (setup.backend == Backend::Fake) o.installServices = recording_services::RecordingServices::Install;
    h = std::make_unique<engine::testing::Harness>(o);
    driver_ = setup.backend == Backend::Fake ? MakeFakeDriver(*this) : MakeLocalDriver(*this);
    // The run reaches the chosen implementation alone.
    EXPECT_EQ(es::ServicesSystem::Current() != nullptr, setup.backend == Backend::Local);
}

ServicesGame::~ServicesGame() {
    // The driver goes first, while the harness it was made over still exists; the harness itself
    // is destroyed after this body.
    driver_.reset();
    game::GameData::SetInstance(nullptr);
}

void ServicesGame::Use(const std::string& json) {
    engine::ReadContext ctx("test settings");
    es::ServiceSettings s = es::ReadServiceSettingsJson(nlohmann::json::parse(json), ctx);
    for (const auto& p : ctx.Problems()) ADD_FAILURE() << p.ToString();
    driver_->Use(std::move(s));
}

void ServicesGame::Start(const std::string& scene) {
    const bool dev = h->GetEngine().GetDevice().IsDevRun();
    if (!dev) {
        ASSERT_TRUE(h->LoadScene("Load"));
    }
    game::BeforeFirstScene({dev, "Game"});
    ASSERT_TRUE(h->LoadScene(scene));
}

void ServicesGame::Launch() {
    game::BeforeFirstScene({h->GetEngine().GetDevice().IsDevRun(), "Load"});
    ASSERT_TRUE(h->LoadScene("Load"));
}

void ServicesGame::Step(int frames) {
    // The worker's answers are due by frame time, and frames of a test run faster than it does;
    // and what a frame handed to the worker is done before the test looks (at the log, say).
    for (int i = 0; i < frames; ++i) {
        driver_->DrainWorker();
        h->Step();
        driver_->DrainWorker();
    }
}

void ServicesGame::StepSeconds(double seconds) {
    // The 1e-7 absorbs rounding in the summed frame times, which could otherwise cost one extra
    // frame.
    double end = Now() + seconds;
    while (Now() + 1e-7 < end) Step();
}

bool ServicesGame::StepUntil(const std::function<bool()>& done, double seconds) {
    double end = Now() + seconds;
    // The condition is tested before the deadline, so one that already holds needs no frame.
    while (!done()) {
        if (Now() > end) return false;
        Step();
    }
    return true;
}

double ServicesGame::Now() {
    return h->GetEngine().GetClock().UnscaledNow();
}

std::vector<Row> ServicesGame::Events(const std::string& service) {
    return driver_->Events(service);
}

void ServicesGame::CloseFullScreen() {
    ASSERT_TRUE(StepUntil([this] { return driver_->CanClose(); }));
    driver_->Close();
}

}  // namespace services_game_test
