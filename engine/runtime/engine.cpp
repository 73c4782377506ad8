#include "engine/runtime/engine.h"

#include <algorithm>

#include "engine/content/resources.h"
#include "engine/core/guard.h"
#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/core/world.h"
#include "engine/device/device.h"
#include "engine/render/sprite.h"
#include "engine/scene/scene_manager.h"
#include "engine/store/kv_store.h"

namespace engine {

namespace {
Engine* g_current = nullptr;

std::vector<std::pair<int, StandardSystem::Install>>& StandardList() {
    static std::vector<std::pair<int, StandardSystem::Install>> list;
    return list;
}
}  // namespace

StandardSystem::StandardSystem(int order, Install install) { StandardList().emplace_back(order, install); }

void StandardSystem::InstallAll(Engine& engine) {
    auto list = StandardList();
    std::stable_sort(list.begin(), list.end(), [](auto& a, auto& b) { return a.first < b.first; });
    for (auto& [order, install] : list) install(engine);
}

uint64_t Object::NextId() {
    static uint64_t next = 0;
    return ++next;
}

Engine::Engine(EngineSettings settings)
    : settings_(std::move(settings)),
      clock_(Clock::Mode::FixedStep, settings_.fixedStep > 0 ? settings_.fixedStep : 1.0 / 60.0) {
    previous_ = g_current;
    g_current = this;
    TypeRegistry::Get();  // built before anything is loaded
    world_ = std::make_unique<World>();
    resources_ = std::make_unique<Resources>(settings_.contentDirs);
    resources_->RegisterLoader({".svg", ".png"}, typeid(Sprite),
                               [](const std::filesystem::path& file, const std::string&, const TypeInfo&,
                                  ReadContext& ctx) -> std::shared_ptr<Asset> {
                                   std::string error;
                                   auto s = Sprite::FromFile(file.string(), &error);
                                   if (!s) ctx.Error(error);
                                   return s;
                               });
    scenes_ = std::make_unique<SceneManager>(*this);
    device_ = std::make_unique<Device>(settings_.screenWidth, settings_.screenHeight, settings_.screenDpi,
                                       settings_.devRun);
    if (settings_.openStore && !settings_.dataDir.empty()) {
        std::string error;
        prefs_ = KeyValueStore::Open(settings_.dataDir / "prefs.db", &error);
        if (!prefs_) log::Error("The saved settings cannot be opened (" + error + "); this run plays without saving");
    }
    if (!prefs_) prefs_ = std::make_unique<KeyValueStore>();
    StandardSystem::InstallAll(*this);
}

Engine::~Engine() {
    world_->Shutdown();  // components may still call into systems while they go
    systems_.clear();
    world_.reset();
    scenes_.reset();
    resources_.reset();
    prefs_.reset();
    g_current = previous_;
}

Engine& Engine::Current() {
    if (!g_current) {
        log::Error("No engine is running");
        std::abort();
    }
    return *g_current;
}

Engine* Engine::TryCurrent() { return g_current; }

void Engine::UseWallClock() { clock_ = Clock(Clock::Mode::WallClock); }

void Engine::RunFrame() {
    clock_.BeginFrame();
    for (auto& s : systems_) Guard("BeforeUpdate", [&] { s.system->BeforeUpdate(); });
    world_->RunStarts();
    world_->RunUpdates();
    world_->RunRoutines();
    for (auto& s : systems_) Guard("AfterRoutines", [&] { s.system->AfterRoutines(); });
    world_->RunLateUpdates();
    for (auto& s : systems_) Guard("AfterLateUpdate", [&] { s.system->AfterLateUpdate(); });
    world_->RunEndOfFrameDestruction();
    scenes_->Step();
    for (auto& s : systems_) Guard("Draw", [&] { s.system->Draw(); });
}

void Engine::SendAppPause(bool paused) { world_->SendAppPause(paused); }
void Engine::SendAppFocus(bool focused) { world_->SendAppFocus(focused); }

void Engine::Quit() {
    if (quit_) return;
    quit_ = true;
    world_->SendAppQuit();
    for (auto& s : systems_) Guard("OnQuit", [&] { s.system->OnQuit(); });
    world_->Shutdown();
    if (prefs_->HasUnsavedChanges()) prefs_->Save();
}

}  // namespace engine
