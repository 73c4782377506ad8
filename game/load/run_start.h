#pragma once
// What the game does when the executable starts a run, before the first scene is loaded.

#include <string>

namespace game {

struct RunStart {
    bool devRun = false;     // a development run, which may start in any scene
    std::string firstScene;  // the scene the run starts in
};

// A development run also gets its development tools (the debug read-outs), whatever its scene.
void BeforeFirstScene(const RunStart& start);

}  // namespace game
