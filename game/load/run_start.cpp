#include "game/load/run_start.h"

#include "engine/content/content.h"
#include "engine/content/resources.h"
#include "engine/core/log.h"
#include "engine/core/routine.h"
#include "engine/core/scene_object.h"
#include "engine/runtime/engine.h"
#include "game/core/ads/admob_manager.h"
#include "game/core/ads/max_manager.h"
#include "game/core/analytics/appsflyer_event_register.h"
#include "game/core/analytics/firebase_manager.h"
#include "game/core/audio/audio_manager.h"
#include "game/core/data/data_manager.h"
#include "game/core/game_manager.h"
#include "game/core/vibration/vibration_manager.h"

namespace game {

namespace {

constexpr const char* kCoreTemplate = "templates/Core.json";
// What only a development run has: the frame-rate and memory read-outs in the top-left corner.
constexpr const char* kDevToolsTemplate = "templates/DevTools.json";

void PlaceDevTools() {
    auto tools = engine::Engine::Current().GetResources().Load<engine::Template>(kDevToolsTemplate);
    if (tools)
        engine::Instantiate(*tools);  // it keeps itself across scene loads
    else
        engine::log::Error(std::string("The development tools ") + kDevToolsTemplate + " could not be placed");
}

// The boot's service steps, one frame apart and in its order, after the frame that applied the
// switches: ad mediation, app-open ads, analytics with remote configuration, and the attribution
// ad-revenue connector.
engine::Routine StartServices() {
    co_await engine::NextFrame();
    MaxManager::Instance()->Initialize();
    co_await engine::NextFrame();
    AdMobManager::Instance()->Initialize();
    co_await engine::NextFrame();
    FirebaseManager::Instance()->Initialize();
    co_await engine::NextFrame();
    AppsflyerEventRegister::StartAdRevenueConnector();
}

}  // namespace

void BeforeFirstScene(const RunStart& start) {
    if (start.devRun) PlaceDevTools();
    // The loading scene carries the long-lived managers and its boot loads the record. A run that
    // starts anywhere else (a development run in any scene, or any run while the game has no loading
    // scene) places the core with its configured managers first and does what the boot would.
    if (start.firstScene == "Load") return;
    // The attribution SDK starts with the app; what is sent before it starts would wait.
    AppsflyerEventRegister::StartSdk();
    auto core = engine::Engine::Current().GetResources().Load<engine::Template>(kCoreTemplate);
    if (core)
        engine::KeepAcrossSceneLoads(engine::Instantiate(*core));
    else
        engine::log::Error(std::string("The core template ") + kCoreTemplate + " could not be placed");
    DataManager* data = DataManager::Instance();
    engine::KeepAcrossSceneLoads(&data->Owner());
    data->LoadData();
    // What the boot does right after loading the record.
    if (core) {
        AudioManager::Instance()->ToggleAudioSource();
        VibrationManager::Instance().ToggleVibration();
    }
    // The services' routine runs on the core, which outlives every scene.
    GameManager* host = GameManager::Instance();
    engine::KeepAcrossSceneLoads(&host->Owner());
    host->StartRoutine(StartServices());
}

}  // namespace game
