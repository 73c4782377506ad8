#pragma once
// A harness on the game's own content with the core placed as a run places it (the managers from
// templates/Core.json, the services started one frame apart), or launched through the game's own
// loading scene and its boot; the local services' settings from JSON text, frame stepping that
// lets the services' worker thread catch up, and the events database read back.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/services/services.h"
#include "engine/testing/testing.h"
#include "game/core/ads/admob_manager.h"
#include "game/core/ads/max_manager.h"
#include "game/core/analytics/firebase_manager.h"

namespace services_game_test {

namespace es = engine::services;

struct Row {
    std::string service;
    std::string name;
    nlohmann::ordered_json parameters;
};

// "service name", for comparing lists of events at a glance.
std::vector<std::string> Names(const std::vector<Row>& rows);

struct GameSetup {
    bool devRun = true;
    // The game's own scenes, or a game scene that holds only the game canvas.
    bool gameScenes = false;
    // The game's own loading scene, with its core and boot (Launch), in place of an empty one.
    bool loadingScene = false;
    int screenWidth = 1080;
    int screenHeight = 1920;
    // The outside services' implementation; empty: the local services.
    std::function<void(engine::Engine&)> installServices;
};

class ServicesGame {
  public:
    explicit ServicesGame(GameSetup setup = {});
    virtual ~ServicesGame();
    ServicesGame(const ServicesGame&) = delete;
    ServicesGame& operator=(const ServicesGame&) = delete;

    // The services' settings: the defaults, then the JSON text over them.
    void Use(const std::string& json);
    // Places the core and starts the run in `scene` ("Game", or "Load" for a scene with nothing).
    // A shipped run's core is made in the (empty) loading scene first, the only one it may be in.
    void Start(const std::string& scene = "Game");
    // Starts the run as the executable does: in the loading scene, which boots.
    void Launch();

    void Step(int frames = 1);
    void StepSeconds(double seconds);
    // Runs frames until `done` holds; false when it did not within `seconds` of frame time.
    bool StepUntil(const std::function<bool()>& done, double seconds = 60);
    double Now();

    // The events of this run, oldest first (optionally of one service: "analytics",
    // "attribution", "ad-revenue").
    std::vector<Row> Events(const std::string& service = "");

    es::ServicesSystem& Services() { return *es::ServicesSystem::Current(); }
    game::MaxManager& Max() { return *game::MaxManager::Instance(); }
    game::AdMobManager& AdMob() { return *game::AdMobManager::Instance(); }
    game::FirebaseManager& Firebase() { return *game::FirebaseManager::Instance(); }
    engine::LogCapture& Log() { return h->Log(); }
    // The ad kind on screen, if any.
    std::optional<es::FullScreenAdKind> FullScreen();
    // Closes the full-screen ad once its close button shows.
    void CloseFullScreen();

    engine::testing::TempDir scratch;
    std::unique_ptr<engine::testing::Harness> h;

  private:
    void DrainWorker();
};

class ServicesGameTest : public ::testing::Test, public ServicesGame {
  protected:
    explicit ServicesGameTest(GameSetup setup = {}) : ServicesGame(setup) {}
};

}  // namespace services_game_test
