#pragma once
// `--watch` of a development run: when a file of the content folders changes, the scene is loaded
// again, with the level it was playing and the record as it stands, and the log says which file.

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/event.h"
#include "engine/runtime/engine.h"
#include "game/gameplay/level_progress.h"

namespace app {

// The files below some folders and when each last changed. A change counts once the folders
// have held still for one look more, so that a file an editor writes in several steps is read
// whole.
class ContentChanges {
  public:
    explicit ContentChanges(std::vector<std::filesystem::path> dirs);
    // Looks at the folders; the first file that changed (added, changed or gone) since the last
    // change reported, once it has held still since the look before.
    std::optional<std::filesystem::path> Look();

  private:
    using Snapshot = std::map<std::filesystem::path, std::pair<std::filesystem::file_time_type, uintmax_t>>;
    Snapshot Take() const;

    std::vector<std::filesystem::path> dirs_;
    Snapshot reported_;  // as of the last change reported (or the start)
    Snapshot last_;      // as of the last look
};

class ContentWatcher final : public engine::EngineSystem {
  public:
    static constexpr std::chrono::milliseconds kInterval{400};

    ContentWatcher(engine::Engine& engine, std::vector<std::filesystem::path> dirs);
    void BeforeUpdate() override;

  private:
    void Reload(const std::filesystem::path& changed);

    engine::Engine& engine_;
    ContentChanges changes_;
    std::chrono::steady_clock::time_point nextLook_;
    // The level that the game scene loaded last: a win moves the record on, the reload does not.
    std::optional<game::LevelPosition> playing_;
    std::optional<std::filesystem::path> pending_;  // a change seen while a scene was loading
    engine::Subscription sceneLoaded_;
};

}  // namespace app
