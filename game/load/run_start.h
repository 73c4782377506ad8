#pragma once
// What the game does when the executable starts a run, before the first scene is loaded.

namespace game {

struct RunStart {
    bool devRun = false;  // a development run, which may start in any scene
};

void BeforeFirstScene(const RunStart& start);

}  // namespace game
