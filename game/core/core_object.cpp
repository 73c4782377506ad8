/*
 * Decides as a core is created whether it may stay, by counting cores in a development run and by
 * the active scene's name otherwise. Removal is only requested here, so the rest of the creation
 * still runs for a rejected core.
 */
#include "game/core/core_object.h"

#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/device/device.h"
#include "engine/runtime/engine.h"
#include "engine/scene/scene_manager.h"
#include "game/core/scene/scene_id.h"

namespace game {

void CoreObject::OnCreate() {
    DestroyIfNeeded();
    // Also a core on its way out: its destruction comes at the end of the frame either way.
    engine::KeepAcrossSceneLoads(&Owner());
}

void CoreObject::DestroyIfNeeded() {
    engine::Engine& e = engine::Engine::Current();
    if (e.GetDevice().IsDevRun()) {
        // The count takes in this core as well, so 2 means that another one is already there.
        if (e.GetWorld().FindAllActive<CoreObject>().size() >= 2) {
            engine::log::Info("Destroy duplicated core object");
            engine::Destroy(&Owner());
        }
        return;
    }
    SceneId scene = SceneId::None;
    // A scene name that is no SceneId fails the parse and counts as a wrong scene.
    if (engine::EnumParse(e.Scenes().ActiveSceneName(), scene) && scene == SceneId::Load) return;
    engine::log::Error("The core object should not exist in other scenes except the loading scene");
    engine::Destroy(&Owner());
}

static engine::TypeRegistration<CoreObject> registration("CoreObject", [](auto& t) {
    t.Describe("The root of the managers that live for the whole run: made in the loading scene and kept "
               "across scenes.");
});

}  // namespace game
