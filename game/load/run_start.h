#pragma once
// What the game does when the executable starts a run, before the first scene is loaded. A run
// normally starts in the loading scene, which carries the core with the managers and boots. A
// development run may start in any scene it names: the core is placed first, and when that
// scene is not the loading scene, the run does what the boot would: the saved record, the sound
// and vibration switches, then the services one frame apart. When it is the loading scene, that
// scene's own core removes itself as a duplicate and its boot runs on the placed one.

#include <cstdint>
#include <string>
#include <vector>

namespace engine {
class Resources;
}

namespace game {

struct RunStart {
    bool devRun = false;      // a development run, which may start in any scene
    std::string firstScene;   // the scene the run starts in
    bool sceneNamed = false;  // the run named its first scene (a development run's --scene)
};

// A development run also gets its development tools (the debug read-outs), whatever its scene.
void BeforeFirstScene(const RunStart& start);

// The levels that the content declares: ConfigManager.LevelAmount in the core template (none when
// the template or its ConfigManager is missing).
std::vector<int32_t> DeclaredLevels(engine::Resources& resources);

}  // namespace game
