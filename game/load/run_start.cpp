#include "game/load/run_start.h"

#include "engine/scene_object.h"
#include "game/core/data/data_manager.h"

namespace game {

void BeforeFirstScene(const RunStart& start) {
    // The boot routine loads the record in a normal run; a development run may start in any scene,
    // so it loads the record first, on a manager that lives for the whole run.
    if (start.devRun) {
        DataManager* data = DataManager::Instance();
        engine::KeepAcrossSceneLoads(&data->Owner());
        data->LoadData();
    }
}

}  // namespace game
