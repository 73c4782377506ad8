#include "game/load/run_start.h"

#include "engine/content/content.h"
#include "engine/content/resources.h"
#include "engine/core/log.h"
#include "engine/core/routine.h"
#include "engine/core/scene_object.h"
#include "engine/runtime/engine.h"
#include "game/core/analytics/appsflyer_event_register.h"
#include "game/core/audio/audio_manager.h"
#include "game/core/config_manager.h"
#include "game/core/data/data_manager.h"
#include "game/core/game_manager.h"
#include "game/core/vibration/vibration_manager.h"
#include "game/load/initializer.h"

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

// After the frame that applied the switches, as in the boot.
engine::Routine StartServicesNextFrame() {
    co_await engine::NextFrame();
    co_await StartServices();
}

}  // namespace

void BeforeFirstScene(const RunStart& start) {
    if (start.devRun) PlaceDevTools();
    // The attribution SDK starts with the app; what is sent before it starts would wait.
    AppsflyerEventRegister::StartSdk();
    const bool loadingScene = start.firstScene == "Load";
    if (loadingScene && !start.sceneNamed) return;
    auto core = engine::Engine::Current().GetResources().Load<engine::Template>(kCoreTemplate);
    if (core)
        engine::Instantiate(*core);  // the core keeps itself across scene loads
    else
        engine::log::Error(std::string("The core template ") + kCoreTemplate + " could not be placed");
    // The loading scene's boot does the rest on this core.
    if (loadingScene) return;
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
    host->StartRoutine(StartServicesNextFrame());
}

std::vector<int32_t> DeclaredLevels(engine::Resources& resources) {
    auto core = resources.Load<engine::Template>(kCoreTemplate);
    auto* config = core ? core->Root().GetComponent<ConfigManager>() : nullptr;
    return config ? config->LevelAmount : std::vector<int32_t>{};
}

}  // namespace game
