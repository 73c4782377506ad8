#include "app/run.h"

#include <iostream>
#include <optional>

#include "app/dev_run.h"
#include "app/frame_stats.h"
#include "app/record_field.h"
#include "app/script.h"
#include "app/window_loop.h"
#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/device/device.h"
#include "engine/platform/file_lock.h"
#include "engine/platform/main_loop.h"
#include "engine/platform/stop_signals.h"
#include "engine/render/renderer.h"
#include "engine/render/window.h"
#include "engine/runtime/engine.h"
#include "engine/scene/scene_manager.h"
#include "engine/services/services.h"
#include "engine/store/kv_store.h"
#include "game/load/run_start.h"

#ifndef TRINKIT_SOURCE_CONTENT
#define TRINKIT_SOURCE_CONTENT "content"
#endif

namespace app {

namespace fs = std::filesystem;

namespace {

// Runs frames headless, as fast as the machine goes, on the fixed-step clock.
class HeadlessLoop final : public ScriptContext {
public:
    HeadlessLoop(engine::Engine& e, std::optional<long long> frameLimit, FrameStats* stats)
        : engine_(e), limit_(frameLimit), stats_(stats) {}

    engine::Engine& GetEngine() override { return engine_; }
    bool Ended() const override { return ended_; }
    void Quit() override { ended_ = true; }
    double Seconds() override { return engine_.GetClock().Realtime(); }

    bool RunFrame() override {
        if (ended_) return false;
        if (engine::platform::StopRequested() || engine_.QuitRequested() || (limit_ && frames_ >= *limit_)) {
            ended_ = true;
            return false;
        }
        RunTimedFrame(engine_, stats_);
        ++frames_;
        return true;
    }
    bool RunFrames(long long n) {
        for (long long i = 0; i < n; ++i)
            if (!RunFrame()) return false;
        return !ended_;
    }
    // Runs frames until the run ends, or until `wantsFrame`, asked before each, says no more.
    void RunUntilEnd(const std::function<bool()>& wantsFrame = {}) {
        while ((!wantsFrame || wantsFrame()) && RunFrame()) {
        }
    }

private:
    engine::Engine& engine_;
    std::optional<long long> limit_;
    FrameStats* stats_;
    long long frames_ = 0;
    bool ended_ = false;
};

}  // namespace

fs::path BuiltInContentDir() {
    if (const char* env = std::getenv("TRINKIT_CONTENT_DIR"); env && *env) return env;
    return TRINKIT_SOURCE_CONTENT;
}

namespace {

// Held with flock for the whole run or prefs change: one process at a time uses a data folder.
constexpr const char* kLockFile = "trinkit.lock";

// Takes the data folder's lock into `lock`. False, said on the terminal with `advice`, when another
// process holds it. When no lock can be taken at all (a read-only folder, say) the result is true,
// `lock` stays unheld and `why` says what stopped it.
bool LockDataDir(const fs::path& dir, engine::FileLock& lock, const char* advice, std::string& why) {
    std::string detail;
    switch (lock.Take(dir / kLockFile, detail)) {
        case engine::FileLock::Outcome::Taken:
            return true;
        case engine::FileLock::Outcome::HeldElsewhere:
            std::cerr << "trinkit: another trinkit" << (detail.empty() ? "" : " (process " + detail + ")")
                      << " is using the data folder " << dir << "; " << advice << "\n";
            return false;
        case engine::FileLock::Outcome::Failed:
            break;
    }
    why = "the data folder " + dir.string() + " cannot be locked: " + detail;
    return true;
}

// Whether everything this run changed in the store reached the device; says on the terminal what
// did not.
bool ReportSaving(const engine::KeyValueStore& store) {
    if (!store.OnDevice()) {
        std::cerr << "trinkit: this run played without saving; nothing of it was kept\n";
        return false;
    }
    if (store.FailedSaves() == 0) return true;
    if (store.HasUnsavedChanges())
        std::cerr << "trinkit: the record could not be saved to " << store.File() << "; this run's last changes are lost\n";
    else
        std::cerr << "trinkit: " << store.FailedSaves() << " saves to " << store.File()
                  << " failed during the run; the last one succeeded\n";
    return false;
}

}  // namespace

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
    // From the start: a signal that comes while the game loads still ends the run normally.
    engine::platform::CatchStopSignals();
    // A player's terminal shows what went wrong; the log file has every line.
    engine::log::SetStderrLevel(options.dev || options.verbose ? engine::LogLevel::Info : engine::LogLevel::Warning);
    fs::path dataDir = options.dataDir;
    if (!PrepareDataDir(dataDir)) return 1;

    ScriptCommands commands = ScriptCommands::Standard();
    std::vector<ScriptLine> script;
    const bool scripted = !options.script.empty();
    if (scripted) {
        std::string text, error;
        if (!ReadScriptFile(options.script, text, error)) {
            std::cerr << "trinkit: " << error << "\n";
            return 2;
        }
        if (!ParseScript(text, commands, script, error)) {
            std::cerr << "trinkit: " << options.script.string() << ": " << error << "\n";
            return 2;
        }
    }
    if (std::string why = ContentFoldersProblem(options.contentDir); !why.empty()) {
        std::cerr << "trinkit: " << why << "\n";
        return 2;
    }
    fs::path font = options.font;
    if (const char* env = std::getenv("TRINKIT_FONT"); font.empty() && env && *env) font = env;
    if (std::string why = font.empty() ? "" : PathProblem(font, PathKind::File, "the font file"); !why.empty()) {
        std::cerr << "trinkit: " << why << "\n";
        return 2;
    }
    std::vector<fs::path> contentDirs;
    if (!options.contentDir.empty()) contentDirs.push_back(options.contentDir);
    contentDirs.push_back(BuiltInContentDir());
    if (std::string why; options.level && !LevelExists(contentDirs, *options.level, why)) {
        std::cerr << "trinkit: " << why << "\n";
        return 2;
    }

    // The services' settings are read before anything starts: a file with errors is a usage error.
    std::optional<engine::services::ServiceSettings> serviceSettings;
    if (!options.servicesFile.empty()) {
        if (std::string why = PathProblem(options.servicesFile, PathKind::File, "the services file"); !why.empty()) {
            std::cerr << "trinkit: " << why << "\n";
            return 2;
        }
        engine::ReadContext ctx(options.servicesFile.string());
        serviceSettings = engine::services::ReadServiceSettings(options.servicesFile, ctx);
        for (const auto& p : ctx.Problems()) std::cerr << p.ToString() << "\n";
        if (ctx.HasErrors()) return 2;
    }

    engine::FileLock folderLock;
    std::string unlocked;
    if (!LockDataDir(dataDir, folderLock, "quit it first, or give this run its own --data-dir", unlocked)) return 1;

    if (std::string why; !engine::log::OpenFile((dataDir / "trinkit.log").string(), &why))
        engine::log::Warning("The log file " + (dataDir / "trinkit.log").string() + " cannot be written (" + why +
                             "); this run keeps no log");
    engine::EngineSettings settings;
    settings.dataDir = dataDir;
    // Without the lock another process could write the store too: the run keeps away from it.
    if (!folderLock.Held()) {
        settings.openStore = false;
        engine::log::Error("The saved settings are not opened (" + unlocked + "); this run plays without saving");
    }
    settings.contentDirs = contentDirs;
    settings.devRun = options.dev;
    settings.fontFile = font;

    // A window when there is a display and none was declined; otherwise headless, saying why.
    std::unique_ptr<engine::GameWindow> window;
    if (!options.headless) {
        std::string why;
        window = engine::GameWindow::Open(options.width > 0 ? options.width : 540,
                                          options.height > 0 ? options.height : 960, why);
        if (!window) engine::log::Warning("There is no display (" + why + "): running headless");
    }
    settings.headless = !window;
    if (!window && options.width > 0) {
        settings.screenWidth = options.width;
        settings.screenHeight = options.height;
    }

    int code = 0;
    FrameStats stats;
    FrameStats* timing = options.stats ? &stats : nullptr;
    {
        engine::Engine engine(settings);
        if (options.offline) engine.GetDevice().SetNetworkOverride(false);
        if (auto* services = engine::services::ServicesSystem::Current(); services && serviceSettings) {
            services->UseSettings(std::move(*serviceSettings));
            engine::log::Info("The local services follow " + options.servicesFile.string());
        }
        // Nobody reads what a silent output played in a run of the game.
        if (auto* audio = engine::AudioSystem::Current()) audio->SetRecording(false);
        engine::GameWindow* shown = nullptr;  // the renderer keeps the window
        if (window) {
            std::string why;
            engine::Renderer* renderer = engine.FindSystem<engine::Renderer>();
            if (renderer && renderer->AttachWindow(std::move(window), &why)) {
                shown = renderer->Window();
                stats.showingWaitsForDisplay = renderer->HasVsync();
                // A script in a page keeps the fixed step of the headless run, one step an animation
                // frame: the desktop's level scripts, written for those frames, play there the same
                // (a level waits for its pictures within the frame, and shows after the frames it
                // takes headless, never after however many the workers happen to need).
                if (!(scripted && engine::platform::SystemDrivesLoop())) engine.UseWallClock();
            } else {
                engine::log::Error("The window cannot be drawn into (" + why + "): running headless");
            }
        }
        // The game starts in the loading scene; a development run may name another (--level names
        // the game scene).
        std::string first = options.scene;
        if (first.empty() && options.level) first = "Game";
        const bool named = !first.empty();
        if (!named) first = "Load";
        game::BeforeFirstScene({options.dev, first, named});
        PrepareDevelopmentRun(engine, options, contentDirs);
        if (!engine.Scenes().LoadNow(first)) {
            std::cerr << "trinkit: the scene '" << first << "' cannot be started\n";
            code = 1;
        } else {
            auto play = [&](auto& loop) {
                // A script ends the run after its last line, also one with no commands at all.
                if (scripted) {
                    ScriptRunner runner(script, commands, loop);
                    loop.RunUntilEnd([&runner] { return runner.Advance(); });
                } else if (options.frames) {
                    loop.RunFrames(*options.frames);
                } else {
                    loop.RunUntilEnd();
                }
            };
            if (shown) {
                WindowLoop loop(engine, *shown, options.frames, timing);
                play(loop);
            } else {
                HeadlessLoop loop(engine, options.frames, timing);
                play(loop);
            }
        }
        stats.Finish(SteadySeconds());
        engine.Quit();
        if (!ReportSaving(engine.Prefs()) && code == 0) code = 3;
    }
    engine::log::CloseFile();
    if (timing) std::cout << stats.Report();
    return code;
}

int RunPrefs(const Options& options) {
    fs::path dataDir = options.dataDir;
    const auto& a = options.prefsArgs;
    const bool change = a[0] == "set" || a[0] == "set-field" || a[0] == "delete";
    // A value from a file is its bytes as they are, read before anything is touched; it has no limit
    // but a sanity one.
    std::string value = a[0] == "set" && options.prefsFile.empty() ? a[2] : std::string();
    if (!options.prefsFile.empty()) {
        constexpr std::size_t kMaxValueBytes = 16 << 20;
        const bool standardInput = options.prefsFile == "-";
        const fs::path from = standardInput ? fs::path("/dev/stdin") : options.prefsFile;
        if (std::string why; !ReadFileUpTo(from, kMaxValueBytes, value, why)) {
            std::cerr << "trinkit: cannot read the value for " << a[1] << " from "
                      << (standardInput ? std::string("the standard input") : "\"" + from.string() + "\"") << ": "
                      << why << "\n";
            return 2;
        }
    }
    // A read changes nothing, not even the folder: it reads a read-only folder or a full disk too.
    if (!change && dataDir.empty()) dataDir = DefaultDataDir();
    if (change && !PrepareDataDir(dataDir)) return 1;
    // A change waits until no run holds the folder: the run's next save would overwrite the record
    // under it. Reading needs no lock; the store shows a reader what was last saved.
    engine::FileLock folderLock;
    if (change) {
        std::string unlocked;
        if (!LockDataDir(dataDir, folderLock, "quit it first", unlocked)) return 1;
        if (!folderLock.Held()) {
            std::cerr << "trinkit: " << unlocked << "\n";
            return 1;
        }
    }
    std::string error;
    auto store = engine::KeyValueStore::Open(dataDir / "prefs.db", &error,
                                             change ? engine::KeyValueStore::Access::ReadWrite
                                                    : engine::KeyValueStore::Access::ReadOnly);
    if (!store) {
        std::cerr << "trinkit: cannot open the saved settings: " << error << "\n";
        return 1;
    }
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
        store->Set(a[1], value);
    } else if (a[0] == "set-field") {
        if (!SetRecordField(*store, a[1], a[2], a[3], GameLevels(), error)) {
            std::cerr << "trinkit: " << error << "\n";
            return 2;
        }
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
