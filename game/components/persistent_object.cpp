/*
 * Registers its owner with the engine once, on creation, and keeps no state and does no per-frame
 * work.
 */
#include "game/components/persistent_object.h"

#include "engine/core/reflect.h"
#include "engine/core/scene_object.h"

namespace game {

void PersistentObject::OnCreate() {
    engine::KeepAcrossSceneLoads(&Owner());
}

static engine::TypeRegistration<PersistentObject> registration("PersistentObject", [](auto& t) {
    t.Describe("Keeps its object, with its root, alive across scene loads.");
});

}  // namespace game
