#include "services_game_fixture.h"

#include <chrono>
#include <future>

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

ServicesGame::ServicesGame(GameSetup setup) {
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
    o.installServices = setup.installServices;
    h = std::make_unique<engine::testing::Harness>(o);
}

ServicesGame::~ServicesGame() {
    game::GameData::SetInstance(nullptr);
}

void ServicesGame::Use(const std::string& json) {
    engine::ReadContext ctx("test settings");
    es::ServiceSettings s = es::ReadServiceSettingsJson(nlohmann::json::parse(json), ctx);
    for (const auto& p : ctx.Problems()) ADD_FAILURE() << p.ToString();
    Services().UseSettings(std::move(s));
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

void ServicesGame::DrainWorker() {
    auto done = std::make_shared<std::promise<void>>();
    auto finished = done->get_future();
    es::ServicesSystem* local = es::ServicesSystem::Current();
    if (!local) return;  // another implementation of the services keeps its own threads
    if (local->GetExecutors()->worker.Post([done] { done->set_value(); })) {
        ASSERT_EQ(finished.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    }
}

void ServicesGame::Step(int frames) {
    // The worker's answers are due by frame time, and frames of a test run faster than it does;
    // and what a frame handed to the worker is done before the test looks (at the log, say).
    for (int i = 0; i < frames; ++i) {
        DrainWorker();
        h->Step();
        DrainWorker();
    }
}

void ServicesGame::StepSeconds(double seconds) {
    double end = Now() + seconds;
    while (Now() + 1e-7 < end) Step();
}

bool ServicesGame::StepUntil(const std::function<bool()>& done, double seconds) {
    double end = Now() + seconds;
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
    Services().Events().Flush();
    es::EventQuery q;
    q.service = service;
    es::EventQueryResult r = es::QueryEvents(Services().Events().File(), q);
    if (r.status == es::EventQueryResult::Status::Missing) return {};  // nothing was recorded
    EXPECT_EQ(r.status, es::EventQueryResult::Status::Ok) << r.message;
    std::vector<Row> rows;
    for (const auto& e : r.rows)
        rows.push_back({e.service, e.name, nlohmann::ordered_json::parse(e.parameters)});
    return rows;
}

std::optional<es::FullScreenAdKind> ServicesGame::FullScreen() {
    auto ad = Services().Screen().FullScreen();
    if (!ad) return std::nullopt;
    return ad->kind;
}

void ServicesGame::CloseFullScreen() {
    ASSERT_TRUE(StepUntil([this] {
        auto ad = Services().Screen().FullScreen();
        return ad && ad->CloseButtonShown();
    }));
    ASSERT_TRUE(Services().Screen().Close());
}

}  // namespace services_game_test
