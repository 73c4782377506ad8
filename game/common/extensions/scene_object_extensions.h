#pragma once
// Components of a scene object that are made when they are missing.

#include "engine/core/scene_object.h"

namespace game::SceneObjectExtensions {

// The object's T component; a new one is added when it has none.
template <class T>
T& GetOrAddComponent(engine::SceneObject& object) {
    if (T* existing = object.GetComponent<T>()) return *existing;
    return object.AddComponent<T>();
}

}  // namespace game::SceneObjectExtensions
