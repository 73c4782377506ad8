#pragma once
// The engine: the composition root, one per process run (and one per test). It owns every
// system and service: the world, the clock and the systems through its run context
// (engine/core/runtime.h), and content, scenes, the key/value store and the device facts, which
// it provides to the modules below by their type. Nothing in the engine's modules includes this
// file; the game and the app start here.
//
// One frame, in this order:
//   1. clock advances; systems read input            (EngineSystem::BeforeUpdate)
//   2. OnStart of components that have not started, then OnUpdate of every active component
//   3. routines resumed
//   4. systems advance (tweens)                       (EngineSystem::AfterRoutines)
//   5. OnLateUpdate
//   6. systems' late work                             (EngineSystem::AfterLateUpdate)
//   7. end-of-frame destruction
//   8. scene loading steps (activation of a loaded scene)
//   9. drawing                                        (EngineSystem::Draw)

#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/runtime.h"

namespace engine {

class Resources;
class SceneManager;
class KeyValueStore;
class Device;
class Engine;

// What an engine starts with; the run facts are what every module may read of them.
struct EngineSettings : RunFacts {
    std::vector<std::filesystem::path> contentDirs;  // searched in order: an overlay first
    double fixedStep = 1.0 / 60.0;
    int screenWidth = 1080;  // headless screen
    int screenHeight = 1920;
    float screenDpi = 420;
    bool openStore = true;   // open <dataDir>/prefs.db
    // The outside services' implementation (ads, analytics, remote configuration, attribution):
    // adds its systems to the engine and provides its engine::services::PlatformServices. Empty:
    // the local services (engine/services). A phone build names its bridge to the real SDKs here;
    // a test, a fake.
    std::function<void(Engine&)> installServices;
};

class Engine final : public Runtime {
public:
    explicit Engine(EngineSettings settings);
    ~Engine() override;

    // The current engine, for the game and the app (the engine's modules use Runtime::Current()).
    static Engine& Current();
    static Engine* TryCurrent();

    const EngineSettings& Settings() const { return settings_; }
    Resources& GetResources() { return *resources_; }
    SceneManager& Scenes() { return *scenes_; }
    KeyValueStore& Prefs() { return *prefs_; }
    Device& GetDevice() { return *device_; }

    void UseWallClock();

    // Runs one frame (see the order above).
    void RunFrame();
    // Pausing and resuming is the run context's SendAppPause: the world's components and the systems hear it.
    void SendAppFocus(bool focused);
    // The app quits: quit notifications, systems' OnQuit, the store written, everything destroyed.
    void Quit();
    bool HasQuit() const { return quit_; }
    // Asks the run loop to quit after this frame.
    void RequestQuit() { quitRequested_ = true; }
    bool QuitRequested() const { return quitRequested_; }

private:
    EngineSettings settings_;
    std::unique_ptr<Resources> resources_;
    std::unique_ptr<SceneManager> scenes_;
    std::unique_ptr<KeyValueStore> prefs_;
    std::unique_ptr<Device> device_;
    bool quit_ = false;
    bool quitRequested_ = false;
};

}  // namespace engine
