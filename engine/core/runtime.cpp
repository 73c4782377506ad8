/*
 * Keeps one process-wide pointer to the innermost engine run and controls the start and end of its
 * world and systems. A new runtime saves the pointer it replaces and its destructor puts it back,
 * so nested runtimes must be destroyed in reverse order of creation. Install functions registered
 * from static initialisers wait in a shared list until InstallAll runs them against a runtime.
 */
#include "engine/core/runtime.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "engine/core/guard.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

namespace engine {

namespace {
Runtime* g_current = nullptr;

std::vector<std::pair<int, StandardSystem::Install>>& StandardList() {
    // Built on first use, so static initialisers in other source files can register whatever order
    // they run in.
    static std::vector<std::pair<int, StandardSystem::Install>> list;
    return list;
}
}  // namespace

StandardSystem::StandardSystem(int order, Install install) { StandardList().emplace_back(order, install); }

void StandardSystem::InstallAll(Runtime& runtime) {
    // Sorts a copy, which leaves the registered list as it was for a later engine; entries with
    // equal order keep their registration order.
    auto list = StandardList();
    std::stable_sort(list.begin(), list.end(), [](auto& a, auto& b) { return a.first < b.first; });
    for (auto& [order, install] : list) install(runtime);
}

Runtime::Runtime(RunFacts facts, Clock clock) : facts_(std::move(facts)), clock_(clock), previous_(g_current) {
    g_current = this;
    world_ = std::make_unique<World>();
}

Runtime::~Runtime() {
    // EndWorld may already have run, in which case world_ is null and must not be shut down again.
    if (world_) EndWorld();
    g_current = previous_;
}

Runtime& Runtime::Current() {
    if (!g_current) {
        log::Error("No engine is running");
        std::abort();
    }
    return *g_current;
}

Runtime* Runtime::TryCurrent() { return g_current; }

void Runtime::SendAppPause(bool paused) {
    world_->SendAppPause(paused);
    for (auto& s : systems_) Guard("OnAppPause", [&] { s.system->OnAppPause(paused); });
}

void Runtime::EndWorld() {
    world_->Shutdown();
    systems_.clear();
    world_.reset();
}

void Runtime::ThrowMissingService(const std::type_info& type) {
    throw std::logic_error(std::string("This run provides no service of type ") + type.name());
}

}  // namespace engine
