#include "app/dev_run.h"

#include <memory>

#include "app/content_watcher.h"
#include "app/level_name.h"
#include "app/log_strip.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/device/device.h"
#include "engine/runtime/engine.h"
#include "game/components/time_fetcher.h"
#include "game/core/data/game_data.h"
#include "game/gameplay/level_config.h"

namespace app {

bool LevelExists(const std::vector<std::filesystem::path>& contentDirs, game::LevelPosition level, std::string& why) {
    const std::string file = "resources/" + game::LevelConfig::ResourcePath(level.chapter, level.level) + ".json";
    // The error code overload makes a folder that cannot be read count as one without the file,
    // instead of throwing.
    std::error_code ec;
    for (const auto& dir : contentDirs)
        if (std::filesystem::is_regular_file(dir / file, ec)) return true;
    why = "there is no level " + LevelName(level) + ": no content folder has " + file;
    return false;
}

void SelectLevel(game::LevelPosition level) {
    game::GameData* record = game::GameData::Instance();
    // Without a record there is nowhere to store the choice, so the call does nothing and logs
    // nothing.
    if (!record) return;
    record->SelectedChapterIndex = level.chapter;
    record->SelectedLevelIndex = level.level;
    engine::log::Info("The game scene plays level " + LevelName(level));
}

namespace {

// As long as the game's clock gives a server.
constexpr int32_t kTimeServerTimeout = 10;

// Asks the time server with the game's own clock, on an object that outlives every scene, and logs
// the start it delivers in UTC. When the server cannot tell, the clock's warnings say why and the
// start is the device's.
void AskTimeServer(const std::string& url) {
    engine::SceneObject* clock = engine::SceneObject::Create("TimeServerCheck");
    engine::KeepAcrossSceneLoads(clock);
    auto& fetcher = clock->AddComponent<game::TimeFetcher>();
    fetcher.timeServerUrl = url;
    engine::log::Info("Asking the time server " + url);
    fetcher.FetchTimeFromServer(kTimeServerTimeout, [](engine::DateTime started) {
        engine::log::Info("The app started at " + engine::DateTime{started.unixMicros, 0}.ToString() + " UTC");
    });
}

}  // namespace

void PrepareDevelopmentRun(engine::Engine& engine, const Options& options,
                           const std::vector<std::filesystem::path>& contentDirs) {
    if (!options.dev) return;
    engine.AddSystem(std::make_unique<LogStrip>());
    if (options.level) SelectLevel(*options.level);
    if (options.watch) engine.AddSystem(std::make_unique<ContentWatcher>(engine, contentDirs));
    if (!options.timeServer.empty()) AskTimeServer(options.timeServer);
}

}  // namespace app
