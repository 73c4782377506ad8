#pragma once
// What the game does when the executable starts a run, before the first scene is loaded. Until
// the game has a loading scene with its boot, this places the core and starts what the boot
// would: the saved record, the sound and vibration switches, then the services one frame apart.

#include <string>

namespace game {

struct RunStart {
    bool devRun = false;     // a development run, which may start in any scene
    std::string firstScene;  // the scene the run starts in
};

// A development run also gets its development tools (the debug read-outs), whatever its scene.
void BeforeFirstScene(const RunStart& start);

}  // namespace game
