#include "app/run.h"

#include <atomic>
#include <csignal>
#include <iostream>

#include "app/script.h"
#include "app/window_loop.h"
#include "engine/files.h"
#include "engine/device.h"
#include "engine/audio.h"
#include "engine/engine.h"
#include "engine/kv_store.h"
#include "engine/log.h"
#include "engine/renderer.h"
#include "engine/scene_manager.h"
#include "engine/window.h"
#include "game/load/run_start.h"

#ifndef TRINKIT_SOURCE_CONTENT
#define TRINKIT_SOURCE_CONTENT "content"
#endif

namespace app {

namespace fs = std::filesystem;

namespace {

std::atomic<bool> g_stop{false};
void OnSignal(int) { g_stop = true; }

// Runs frames headless, as fast as the machine goes, on the fixed-step clock.
class HeadlessLoop final : public ScriptContext {
public:
    HeadlessLoop(engine::Engine& e, std::optional<long long> frameLimit) : engine_(e), limit_(frameLimit) {}

    engine::Engine& GetEngine() override { return engine_; }
    bool Ended() const override { return ended_; }
    void Quit() override { ended_ = true; }

    bool RunFrame() {
        if (ended_) return false;
        if (g_stop || engine_.QuitRequested() || (limit_ && frames_ >= *limit_)) {
            ended_ = true;
            return false;
        }
        engine_.RunFrame();
        ++frames_;
        return true;
    }
    bool RunFrames(long long n) override {
        for (long long i = 0; i < n; ++i)
            if (!RunFrame()) return false;
        return !ended_;
    }
    bool RunFor(double seconds) override {
        double target = engine_.GetClock().Realtime() + seconds;
        while (engine_.GetClock().Realtime() + 1e-9 < target)
            if (!RunFrame()) return false;
        return !ended_;
    }

private:
    engine::Engine& engine_;
    std::optional<long long> limit_;
    long long frames_ = 0;
    bool ended_ = false;
};

}  // namespace

fs::path BuiltInContentDir() {
    if (const char* env = std::getenv("TRINKIT_CONTENT_DIR"); env && *env) return env;
    return TRINKIT_SOURCE_CONTENT;
}

static bool PrepareDataDir(fs::path& dir) {
    if (dir.empty()) dir = DefaultDataDir();
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (!fs::is_directory(dir, ec)) {
        std::cerr << "trinkit: cannot create the data folder " << dir << "\n";
        return false;
    }
    return true;
}

int RunGame(const Options& options) {
    fs::path dataDir = options.dataDir;
    if (!PrepareDataDir(dataDir)) return 1;

    ScriptCommands commands = ScriptCommands::Standard();
    std::vector<ScriptLine> script;
    if (!options.script.empty()) {
        std::string text, error;
        if (!engine::ReadWholeFile(options.script, text)) {
            std::cerr << "trinkit: cannot read the script " << options.script << "\n";
            return 2;
        }
        if (!ParseScript(text, commands, script, error)) {
            std::cerr << "trinkit: " << options.script.string() << ": " << error << "\n";
            return 2;
        }
    }
    if (!options.contentDir.empty() && !fs::is_directory(options.contentDir)) {
        std::cerr << "trinkit: the content folder " << options.contentDir << " does not exist\n";
        return 2;
    }
    fs::path font = options.font;
    if (const char* env = std::getenv("TRINKIT_FONT"); font.empty() && env && *env) font = env;
    if (!font.empty() && !fs::is_regular_file(font)) {
        std::cerr << "trinkit: the font file " << font << " does not exist\n";
        return 2;
    }

    engine::log::OpenFile((dataDir / "trinkit.log").string());
    engine::EngineSettings settings;
    settings.dataDir = dataDir;
    if (!options.contentDir.empty()) settings.contentDirs.push_back(options.contentDir);
    settings.contentDirs.push_back(BuiltInContentDir());
    settings.devRun = options.dev;
    settings.fontFile = font;

    // A window when there is a display and none was declined; otherwise headless, saying why.
    std::unique_ptr<engine::GameWindow> window;
    if (!options.headless) {
        std::string why;
        window = engine::GameWindow::Open(540, 960, why);
        if (!window) engine::log::Info("There is no display (" + why + "): running headless");
    }
    settings.headless = !window;

    int code = 0;
    {
        engine::Engine engine(settings);
        if (options.offline) engine.GetDevice().SetNetworkOverride(false);
        // Nobody reads what a silent output played in a run of the game.
        if (auto* audio = engine::AudioSystem::Current()) audio->SetRecording(false);
        engine::GameWindow* shown = nullptr;  // the renderer keeps the window
        if (window) {
            std::string why;
            engine::Renderer* renderer = engine.FindSystem<engine::Renderer>();
            if (renderer && renderer->AttachWindow(std::move(window), &why)) {
                shown = renderer->Window();
                engine.UseWallClock();
            } else {
                engine::log::Error("The window cannot be drawn into (" + why + "): running headless");
            }
        }
        std::string first = options.scene;
        if (first.empty()) first = engine.Scenes().Exists("Load") ? "Load" : "Game";
        game::BeforeFirstScene({options.dev, first});
        if (!engine.Scenes().LoadNow(first)) {
            std::cerr << "trinkit: the scene '" << first << "' cannot be started\n";
            code = 1;
        } else {
            std::signal(SIGINT, OnSignal);
            std::signal(SIGTERM, OnSignal);
            auto play = [&](auto& loop) {
                if (!script.empty()) {
                    RunScript(script, commands, loop);
                } else if (options.frames) {
                    loop.RunFrames(*options.frames);
                } else {
                    while (loop.RunFrame()) {
                    }
                }
            };
            if (shown) {
                WindowLoop loop(engine, *shown, options.frames);
                play(loop);
            } else {
                HeadlessLoop loop(engine, options.frames);
                play(loop);
            }
        }
        engine.Quit();
    }
    engine::log::CloseFile();
    return code;
}

int RunPrefs(const Options& options) {
    fs::path dataDir = options.dataDir;
    if (!PrepareDataDir(dataDir)) return 1;
    std::string error;
    auto store = engine::KeyValueStore::Open(dataDir / "prefs.db", &error);
    if (!store) {
        std::cerr << "trinkit: cannot open the saved settings: " << error << "\n";
        return 1;
    }
    const auto& a = options.prefsArgs;
    if (a[0] == "list") {
        for (const auto& [k, v] : store->Entries()) std::cout << k << "\t" << v << "\n";
        return 0;
    }
    if (a[0] == "get") {
        auto v = store->Get(a[1]);
        if (!v) {
            std::cerr << "trinkit: there is no key '" << a[1] << "'\n";
            return 1;
        }
        std::cout << *v << "\n";
        return 0;
    }
    if (a[0] == "set") {
        store->Set(a[1], a[2]);
    } else {
        if (!store->HasKey(a[1])) {
            std::cerr << "trinkit: there is no key '" << a[1] << "'\n";
            return 1;
        }
        store->Delete(a[1]);
    }
    return store->Save() ? 0 : 1;
}

}  // namespace app
