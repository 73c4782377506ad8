#pragma once
// The engine: one per process run (and one per test). It owns the world, the clock, content,
// scenes, the key/value store, device facts and the services that later layers plug in.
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
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/core/time.h"

namespace engine {

class World;
class Resources;
class SceneManager;
class KeyValueStore;
class Device;

struct EngineSettings {
    std::filesystem::path dataDir;                   // prefs.db and trinkit.log live here
    std::vector<std::filesystem::path> contentDirs;  // searched in order: an overlay first
    bool headless = true;
    bool devRun = false;     // a development run (the game's "inside the editor")
    double fixedStep = 1.0 / 60.0;
    int screenWidth = 1080;  // headless screen
    int screenHeight = 1920;
    float screenDpi = 420;
    bool openStore = true;   // open <dataDir>/prefs.db
    std::filesystem::path fontFile;  // the TrueType font of text; empty: the system font
};

// A service that takes part in the frame. Systems run in the order they were added.
class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    virtual void BeforeUpdate() {}
    virtual void AfterRoutines() {}
    virtual void AfterLateUpdate() {}
    virtual void Draw() {}
    virtual void OnQuit() {}
};

class Engine;

// Systems that every engine installs when it starts, in ascending order. Each layer adds its
// own from a static initialiser:
//   static engine::StandardSystem tweens(300, [](engine::Engine& e) { e.AddSystem(...); });
class StandardSystem {
public:
    // Orders used by the engine: input 100, UI events 150, physics 200, tweens 300,
    // animation 400, audio 500, haptics 510, network 520, drawing 900.
    using Install = void (*)(Engine&);
    StandardSystem(int order, Install install);
    static void InstallAll(Engine& engine);
};

class Engine {
public:
    explicit Engine(EngineSettings settings);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& Current();
    static Engine* TryCurrent();

    const EngineSettings& Settings() const { return settings_; }
    World& GetWorld() { return *world_; }
    Clock& GetClock() { return clock_; }
    Resources& GetResources() { return *resources_; }
    SceneManager& Scenes() { return *scenes_; }
    KeyValueStore& Prefs() { return *prefs_; }
    Device& GetDevice() { return *device_; }

    void UseWallClock();

    // Runs one frame (see the order above).
    void RunFrame();
    void SendAppPause(bool paused);
    void SendAppFocus(bool focused);
    // The app quits: quit notifications, systems' OnQuit, the store written, everything destroyed.
    void Quit();
    bool HasQuit() const { return quit_; }
    // Asks the run loop to quit after this frame.
    void RequestQuit() { quitRequested_ = true; }
    bool QuitRequested() const { return quitRequested_; }

    template <class S>
    S& AddSystem(std::unique_ptr<S> system) {
        S& ref = *system;
        systems_.push_back({std::type_index(typeid(S)), std::move(system)});
        return ref;
    }
    template <class S>
    S* FindSystem() const {
        for (const auto& e : systems_)
            if (e.type == std::type_index(typeid(S))) return static_cast<S*>(e.system.get());
        return nullptr;
    }

private:
    struct SystemEntry {
        std::type_index type;
        std::unique_ptr<EngineSystem> system;
    };
    EngineSettings settings_;
    Clock clock_;
    std::unique_ptr<World> world_;
    std::unique_ptr<Resources> resources_;
    std::unique_ptr<SceneManager> scenes_;
    std::unique_ptr<KeyValueStore> prefs_;
    std::unique_ptr<Device> device_;
    std::vector<SystemEntry> systems_;
    Engine* previous_ = nullptr;
    bool quit_ = false;
    bool quitRequested_ = false;
};

}  // namespace engine
