/*
 * Runs an engine for tests on temporary folders and drives it frame by frame. The harness makes
 * its data folder once, and both its constructor and later restarts build the engine from the
 * stored options, so a second run finds the files the first one left. Stepping, loading, spawning
 * and lookup go to the current engine.
 */
#include "engine/testing/testing.h"

#include <fstream>
#include <random>

#include "engine/content/content.h"
#include "engine/content/resources.h"
#include "engine/core/world.h"
#include "engine/device/device.h"
#include "engine/scene/scene_manager.h"

namespace engine::testing {

namespace fs = std::filesystem;

TempDir::TempDir() {
    std::random_device rd;
    std::mt19937_64 gen(rd());
    for (int i = 0; i < 100; ++i) {
        fs::path p = fs::temp_directory_path() / ("trinkit-test-" + std::to_string(gen()));
        std::error_code ec;
        // False without an error when the name already exists, so a folder is taken only if this
        // call made it; otherwise another name is tried.
        if (fs::create_directory(p, ec)) {
            path_ = p;
            return;
        }
    }
    throw std::runtime_error("cannot make a temporary folder");
}

TempDir::~TempDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
}

fs::path TempDir::Write(const std::string& relative, const std::string& text) const {
    fs::path p = path_ / relative;
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
    return p;
}

static fs::path MakeDataDir() {
    std::random_device rd;
    std::mt19937_64 gen(rd());
    fs::path p = fs::temp_directory_path() / ("trinkit-data-" + std::to_string(gen()));
    fs::create_directories(p);
    return p;
}

Harness::Harness(HarnessOptions options) : options_(std::move(options)), dataDir_(MakeDataDir()) { Restart(); }

Harness::~Harness() {
    // The engine goes first, so that it no longer uses the folder when that is removed.
    engine_.reset();
    std::error_code ec;
    fs::remove_all(dataDir_, ec);
}

void Harness::Restart() {
    // The old engine is destroyed before the new one is built, so two never share the data folder.
    engine_.reset();
    EngineSettings s;
    s.dataDir = dataDir_;
    s.contentDirs = options_.contentDirs;
    s.fixedStep = options_.fixedStep;
    s.devRun = options_.devRun;
    s.openStore = options_.openStore;
    s.screenWidth = options_.screenWidth;
    s.screenHeight = options_.screenHeight;
    s.installServices = options_.installServices;
    engine_ = std::make_unique<Engine>(s);
    engine_->GetDevice().SetNetworkOverride(options_.network);
}

World& Harness::GetWorld() { return engine_->GetWorld(); }

void Harness::Step(int frames) {
    for (int i = 0; i < frames; ++i) engine_->RunFrame();
}

void Harness::StepSeconds(double seconds) {
    // The small tolerance absorbs rounding: 0.1 seconds at 1/60 takes six frames, not a seventh
    // when the sum falls just short.
    double target = engine_->GetClock().Now() + seconds;
    while (engine_->GetClock().Now() + 1e-7 < target) engine_->RunFrame();
}

bool Harness::LoadScene(const std::string& name) { return engine_->Scenes().LoadNow(name); }

SceneObject* Harness::Spawn(const std::string& json) {
    // Malformed JSON throws here; a template with errors logs its problems and gives null.
    nlohmann::json j = nlohmann::json::parse(json);
    ReadContext ctx("test template");
    auto t = ContentBuilder::BuildTemplate(j, ctx, &engine_->GetResources());
    for (const auto& p : ctx.Problems()) log::Write(p.level, p.ToString());
    if (!t || ctx.HasErrors()) return nullptr;
    return Instantiate(*t);
}

SceneObject* Harness::Find(const std::string& path) const { return engine_->GetWorld().FindObject(path); }

}  // namespace engine::testing
