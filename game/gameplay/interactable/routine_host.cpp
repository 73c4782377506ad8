/*
 * Creates the shared host object on demand and hands out the one component on it.
 */
#include "game/gameplay/interactable/routine_host.h"

#include "engine/core/reflect.h"
#include "engine/core/scene_object.h"

namespace game {

RoutineHost& RoutineHost::Instance() {
    // The reference tests false again once the host has gone with its scene, so the next call
    // makes a new one.
    if (!instance) instance = &engine::SceneObject::Create("RoutineHost")->AddComponent<RoutineHost>();
    return *instance;
}

static engine::TypeRegistration<RoutineHost> registration("RoutineHost", [](auto& t) {
    t.Describe("Runs the scene's routines that must outlive the object that started them (made on first "
               "use).");
});

}  // namespace game
