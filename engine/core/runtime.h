#pragma once
// The run context: what a module may ask of the running engine without knowing the engine. It
// holds the world, the clock, the systems that take part in the frame, a few facts about the run,
// and the services that the engine (engine/runtime) provides by their type:
//
//   const Device& device = engine::Runtime::Current().Get<Device>();
//
// The engine fills it in and runs the frame (see engine/runtime/engine.h for the frame order).
// Modules below the engine reach it only through here, so that none of them includes the engine.

#include <filesystem>
#include <memory>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "engine/core/guard.h"
#include "engine/core/time.h"

namespace engine {

class World;
class Runtime;

// What every module may know about this run.
struct RunFacts {
    std::filesystem::path dataDir;  // prefs.db and trinkit.log live here
    bool headless = true;
    bool devRun = false;             // a development run (the game's "inside the editor")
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
    // The app went to the background (paused) or came back, after the world's components heard it.
    virtual void OnAppPause(bool /*paused*/) {}
};

// Systems that every engine installs when it starts, in ascending order. Each module adds its
// own from a static initialiser:
//   static engine::StandardSystem tweens(300, [](engine::Runtime& r) { r.AddSystem(...); });
class StandardSystem {
public:
    // Orders used by the engine: input 100, canvases 140, UI events 150, physics 200, tweens 300,
    // animation 400, audio 500, haptics 510, network 520, drawing 900.
    using Install = void (*)(Runtime&);
    StandardSystem(int order, Install install);
    static void InstallAll(Runtime& runtime);
};

class Runtime {
public:
    Runtime(RunFacts facts, Clock clock);
    virtual ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // The innermost runtime alive (an engine); Current() stops the process when there is none.
    static Runtime& Current();
    static Runtime* TryCurrent();

    const RunFacts& Facts() const { return facts_; }
    World& GetWorld() { return *world_; }
    Clock& GetClock() { return clock_; }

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
    // The systems that also are an I (a DrawLayer, say), in system order; `out` is reused.
    template <class I>
    void CollectSystems(std::vector<I*>& out) const {
        out.clear();
        for (const auto& e : systems_)
            if (auto* i = dynamic_cast<I*>(e.system.get())) out.push_back(i);
    }
    // The app is paused (sent to the background) or resumed: the world's active components are
    // told, then the systems.
    void SendAppPause(bool paused);

    // One step of every system, in order; each is guarded, so that one that throws is logged and
    // the others still run:  RunSystems<&EngineSystem::BeforeUpdate>("BeforeUpdate").
    template <void (EngineSystem::*Step)()>
    void RunSystems(std::string_view step) {
        for (auto& s : systems_) Guard(step, [&] { (s.system.get()->*Step)(); });
    }

    // Services that the engine owns and provides: the content, the scenes, the store, the device.
    template <class S>
    void Provide(S& service) {
        for (auto& e : services_)
            if (e.key == KeyOf<S>()) {
                e.service = &service;
                return;
            }
        services_.push_back({KeyOf<S>(), &service});
    }
    template <class S>
    S* Find() const {
        for (const auto& e : services_)
            if (e.key == KeyOf<S>()) return static_cast<S*>(e.service);
        return nullptr;
    }
    // A service this run must have; a missing one is a fault of the program and throws.
    template <class S>
    S& Get() const {
        if (S* s = Find<S>()) return *s;
        ThrowMissingService(typeid(S));
    }

protected:
    // The end of the run's objects: the world shuts down (components may still call into systems
    // while they go), then the systems and the world are destroyed.
    void EndWorld();

private:
    struct SystemEntry {
        std::type_index type;
        std::unique_ptr<EngineSystem> system;
    };
    struct ServiceEntry {
        const void* key;
        void* service;
    };
    // One address per service type: services are looked up often (the screen size, say), and
    // comparing addresses costs less than comparing type names.
    template <class S>
    static const void* KeyOf() {
        static const char key = 0;
        return &key;
    }
    [[noreturn]] static void ThrowMissingService(const std::type_info& type);

    RunFacts facts_;
    Clock clock_;
    std::unique_ptr<World> world_;
    std::vector<SystemEntry> systems_;
    std::vector<ServiceEntry> services_;
    Runtime* previous_ = nullptr;
};

}  // namespace engine
