/*
 * Applies the development options to an engine that is already built. The starting level is chosen
 * by writing it into the game's record, which the game scene reads when it loads; the log strip
 * and the content watcher join as engine systems.
 */
#include "app/dev_run.h"

#include <memory>

#include "app/content_watcher.h"
#include "app/level_name.h"
#include "app/log_strip.h"
#include "engine/core/log.h"
#include "engine/runtime/engine.h"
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

void PrepareDevelopmentRun(engine::Engine& engine, const Options& options,
                           const std::vector<std::filesystem::path>& contentDirs) {
    if (!options.dev) return;
    engine.AddSystem(std::make_unique<LogStrip>());
    if (options.level) SelectLevel(*options.level);
    if (options.watch) engine.AddSystem(std::make_unique<ContentWatcher>(engine, contentDirs));
}

}  // namespace app
