/*
 * Builds an engine from its settings, runs its frames and takes it down. The constructor makes
 * content, scenes, device and the key/value store, provides each by type, and installs the
 * standard systems last, so that they find all of these in place. RunFrame alternates passes over
 * the world with system hooks. Quit says goodbye once and writes the store; the destructor ends
 * the world before releasing what it was built on.
 */
#include "engine/runtime/engine.h"

#include "engine/content/resources.h"
#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/core/world.h"
#include "engine/device/device.h"
#include "engine/render/sprite.h"
#include "engine/scene/scene_manager.h"
#include "engine/services/services.h"
#include "engine/store/kv_store.h"

namespace engine {

namespace {

// The one place where a run's outside services are chosen: the settings' implementation, else the
// local services. After the network watch (520): the services' frame boundary runs once input and
// the device are read.
StandardSystem outsideServices(530, [](Runtime& r) {
    // The cast is unchecked: it relies on InstallAll being handed an Engine, as the constructor
    // below does.
    auto& engine = static_cast<Engine&>(r);
    // A given installer replaces the local services entirely, so it has to provide the
    // PlatformServices itself.
    if (const auto& install = engine.Settings().installServices) return install(engine);
    auto& local = engine.AddSystem(std::make_unique<services::ServicesSystem>(engine));
    engine.Provide(local.Platform());
});

}  // namespace

// The Runtime base is built before settings_, so it reads the settings before they are moved from.
// A fixedStep of zero or less falls back to a sixtieth of a second.
Engine::Engine(EngineSettings settings)
    : Runtime(settings, Clock(Clock::Mode::FixedStep, settings.fixedStep > 0 ? settings.fixedStep : 1.0 / 60.0)),
      settings_(std::move(settings)) {
    TypeRegistry::Get();  // built before anything is loaded
    resources_ = std::make_unique<Resources>(settings_.contentDirs);
    Provide(*resources_);
    resources_->RegisterLoader({".svg", ".png"}, typeid(Sprite),
                               [](const std::filesystem::path& file, const std::string&, const TypeInfo&,
                                  ReadContext& ctx) -> std::shared_ptr<Asset> {
                                   std::string error;
                                   auto s = Sprite::FromFile(file.string(), &error);
                                   if (!s) ctx.Error(error);
                                   return s;
                               });
    // A development run plays a broken level as far as it can, a missing picture shown as a
    // checker; a shipped run refuses broken content.
    if (settings_.devRun) {
        resources_->PlayBrokenContent(true);
        resources_->SetStandIn(typeid(Sprite),
                               [folder = settings_.dataDir](const std::string&) { return Sprite::Placeholder(folder); });
    }
    // The scene manager keeps references to the world and the resources, so both must exist first
    // and outlive it.
    scenes_ = std::make_unique<SceneManager>(GetWorld(), *resources_);
    Provide(*scenes_);
    device_ = std::make_unique<Device>(settings_.screenWidth, settings_.screenHeight, settings_.screenDpi,
                                       settings_.devRun);
    Provide(*device_);
    if (settings_.openStore && !settings_.dataDir.empty()) {
        std::string error;
        prefs_ = KeyValueStore::Open(settings_.dataDir / "prefs.db", &error);
        if (!prefs_) log::Error("The saved settings cannot be opened (" + error + "); this run plays without saving");
    }
    // Prefs() and Quit dereference the store unchecked. A default-constructed one fills in both
    // when no file was wanted and when opening it failed.
    if (!prefs_) prefs_ = std::make_unique<KeyValueStore>();
    Provide(*prefs_);
    StandardSystem::InstallAll(*this);
}

Engine::~Engine() {
    EndWorld();
    scenes_.reset();
    resources_.reset();
    prefs_.reset();
}

// For callers that cannot go on without an engine: with none running it ends the process, so code
// that may run without one uses TryCurrent.
Engine& Engine::Current() {
    Engine* e = TryCurrent();
    if (!e) {
        log::Error("No engine is running");
        std::abort();
    }
    return *e;
}

Engine* Engine::TryCurrent() { return dynamic_cast<Engine*>(Runtime::TryCurrent()); }

void Engine::UseWallClock() { GetClock() = Clock(Clock::Mode::WallClock); }

void Engine::RunFrame() {
    GetClock().BeginFrame();
    World& world = GetWorld();
    RunSystems<&EngineSystem::BeforeUpdate>("BeforeUpdate");
    world.RunStarts();
    world.RunUpdates();
    world.RunRoutines();
    RunSystems<&EngineSystem::AfterRoutines>("AfterRoutines");
    world.RunLateUpdates();
    RunSystems<&EngineSystem::AfterLateUpdate>("AfterLateUpdate");
    world.RunEndOfFrameDestruction();
    // Activating after the destruction pass and before Draw lets a new scene appear in this same
    // frame.
    scenes_->Step();
    RunSystems<&EngineSystem::Draw>("Draw");
}

void Engine::SendAppFocus(bool focused) { GetWorld().SendAppFocus(focused); }

void Engine::Quit() {
    if (quit_) return;
    // Set before anyone is notified, so a handler that calls Quit again returns at once.
    quit_ = true;
    GetWorld().SendAppQuit();
    RunSystems<&EngineSystem::OnQuit>("OnQuit");
    GetWorld().Shutdown();
    // Saving comes after Shutdown, so changes made while the world goes down are written too.
    if (prefs_->HasUnsavedChanges()) prefs_->Save();
}

}  // namespace engine
