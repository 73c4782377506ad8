#pragma once
// A harness on the game's own content with the core placed as a run places it (the managers from
// templates/Core.json, the services started one frame apart), or launched through the game's own
// loading scene and its boot; on the local services or on the recording fake, each reached
// through the driver (services_driver.h): the services' settings from JSON text, frame stepping
// that lets the services' worker thread catch up, and the events the services received.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/services/services.h"
#include "engine/testing/testing.h"
#include "services_driver.h"
#include "game/core/ads/admob_manager.h"
#include "game/core/ads/max_manager.h"
#include "game/core/analytics/firebase_manager.h"

namespace services_game_test {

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
    // The outside services' implementation.
    Backend backend = Backend::Local;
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

    ServicesDriver& Driver() { return *driver_; }
    bool Local() const { return backend_ == Backend::Local; }
    // The services as the game reaches them.
    es::PlatformServices& Sdks() { return *engine::Runtime::Current().Find<es::PlatformServices>(); }
    // The local services' own controls: only for a test about them.
    es::ServicesSystem& Services() { return *es::ServicesSystem::Current(); }
    game::MaxManager& Max() { return *game::MaxManager::Instance(); }
    game::AdMobManager& AdMob() { return *game::AdMobManager::Instance(); }
    game::FirebaseManager& Firebase() { return *game::FirebaseManager::Instance(); }
    engine::LogCapture& Log() { return h->Log(); }
    // The ad kind on screen, if any.
    std::optional<FullScreenAd> FullScreen() { return driver_->FullScreen(); }
    // Closes the full-screen ad once its close button shows.
    void CloseFullScreen();
    // The player clicks the full-screen ad.
    void ClickFullScreen() { driver_->Click(); }

    engine::testing::TempDir scratch;
    std::unique_ptr<engine::testing::Harness> h;

  private:
    Backend backend_;
    std::unique_ptr<ServicesDriver> driver_;
};

// On the local services.
class ServicesGameTest : public ::testing::Test, public ServicesGame {
  protected:
    explicit ServicesGameTest(GameSetup setup = {}) : ServicesGame(setup) {}
};

// On each implementation of the services: a suite instantiated with EACH_SERVICES_BACKEND.
class EachServicesGameTest : public ::testing::TestWithParam<Backend>, public ServicesGame {
  protected:
    explicit EachServicesGameTest(GameSetup setup = {}) : ServicesGame(WithBackend(setup, GetParam())) {}
    static GameSetup WithBackend(GameSetup setup, Backend backend) {
        setup.backend = backend;
        return setup;
    }
};

#define EACH_SERVICES_BACKEND(suite)                                                                  \
    INSTANTIATE_TEST_SUITE_P(Services, suite, ::testing::Values(Backend::Local, Backend::Fake), \
                             BackendName)

}  // namespace services_game_test
