/*
 * Polls the content folders during a run and loads the active scene again when a file in them
 * changes. Each look compares a snapshot of file times and sizes with the earlier ones; a change
 * that has settled is kept as pending until no scene is loading. The reload then empties the
 * resource cache, selects the level noted at the game scene's last load, and loads the scene
 * through the game's loader if it can.
 */
#include "app/content_watcher.h"

#include "app/dev_run.h"
#include "app/log_strip.h"
#include "engine/content/resources.h"
#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/core/world.h"
#include "engine/scene/scene_manager.h"
#include "game/core/data/game_data.h"
#include "game/core/scene/load_scene_manager.h"

namespace app {

namespace fs = std::filesystem;

// Both snapshots start as the present state, so files that are already there do not count as new
// at the first look.
ContentChanges::ContentChanges(std::vector<fs::path> dirs) : dirs_(std::move(dirs)) {
    reported_ = last_ = Take();
}

ContentChanges::Snapshot ContentChanges::Take() const {
    Snapshot s;
    for (const auto& dir : dirs_) {
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec)) {
            // Kept apart from `ec`, which the loop tests: a file that goes away during the walk is
            // skipped without ending the walk of its folder.
            std::error_code fileError;
            if (!it->is_regular_file(fileError)) continue;
            auto time = it->last_write_time(fileError);
            auto size = it->file_size(fileError);
            if (!fileError) s[it->path()] = {time, size};
        }
    }
    return s;
}

std::optional<fs::path> ContentChanges::Look() {
    Snapshot now = Take();
    // A file saved in two steps differs at two looks, and each time only last_ moves on. The next
    // look equals last_ but not reported_, and the change is reported then. A change undone in the
    // meantime equals reported_ again and is dropped.
    if (now != last_) {
        last_ = std::move(now);
        return std::nullopt;
    }
    if (now == reported_) return std::nullopt;
    // The first file, in path order, that is new, gone or changed.
    auto a = reported_.begin(), b = now.begin();
    fs::path changed;
    while (a != reported_.end() || b != now.end()) {
        // Both maps are sorted by path, so they are walked side by side. With a, b, c reported and
        // a, c now, b sorts before c and is therefore gone.
        if (b == now.end() || (a != reported_.end() && a->first < b->first)) {
            changed = a->first;
            break;
        }
        if (a == reported_.end() || b->first < a->first || a->second != b->second) {
            changed = b->first;
            break;
        }
        ++a;
        ++b;
    }
    // Takes in the whole new state, although one path is returned: other files changed in the same
    // batch do not cause a second reload.
    reported_ = std::move(now);
    return changed;
}

ContentWatcher::ContentWatcher(engine::Engine& engine, std::vector<fs::path> dirs)
    : engine_(engine), changes_(std::move(dirs)), nextLook_(std::chrono::steady_clock::now() + kInterval) {
    sceneLoaded_ = engine.Scenes().SceneLoaded().Subscribe([this](engine::Scene& scene) {
        // Only the game scene plays a level; the loading scene comes before the record is read.
        if (scene.Name() != "Game") return;
        if (const game::GameData* record = game::GameData::Instance())
            playing_ = game::LevelPosition{record->SelectedChapterIndex, record->SelectedLevelIndex};
    });
}

void ContentWatcher::BeforeUpdate() {
    auto now = std::chrono::steady_clock::now();
    if (now < nextLook_) return;
    nextLook_ = now + kInterval;
    // A newer change replaces the pending one, so several changes during a load end in one reload.
    if (auto changed = changes_.Look()) pending_ = changed;
    if (!pending_) return;
    // A switch under way finishes first; its new scene is reloaded after it.
    const auto* loader = engine::World::Current().FindFirstActive<game::LoadSceneManager>();
    if (engine_.Scenes().IsLoading() || (loader && loader->IsLoading())) return;
    // Copied before the reset, since Reload takes a reference and pending_ no longer holds the
    // path by then.
    fs::path changed = *pending_;
    pending_.reset();
    Reload(changed);
}

void ContentWatcher::Reload(const fs::path& changed) {
    const std::string scene = engine_.Scenes().ActiveSceneName();
    // What the strip shows from here on is what the content has now.
    if (auto* strip = engine_.FindSystem<LogStrip>()) strip->Clear();
    engine::log::Info("Content changed: " + changed.string() + "; loading the scene '" + scene + "' again");
    if (changed.filename() == "Core.json")
        engine::log::Warning("The core's managers are placed once a run: restart it to use the changed " +
                             changed.string());
    engine_.GetResources().ClearCache();
    if (scene.empty()) return;
    // The record has to name the level before the load starts, because the game scene takes its
    // level from there.
    if (scene == "Game" && playing_) SelectLevel(*playing_);
    game::SceneId id = game::SceneId::None;
    if (auto* loader = engine::World::Current().FindFirstActive<game::LoadSceneManager>();
        loader && engine::EnumParse(scene, id))
        loader->LoadScene(id, game::LoadSceneManager::Mode::After);
    else
        engine_.Scenes().LoadNow(scene);
}

}  // namespace app
