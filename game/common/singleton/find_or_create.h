#pragma once
// The search both component singleton bases make: the first active T of the loaded scenes, or a
// new one on an object named after the class with "-LazyLoad".

#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "game/common/singleton/type_name.h"

namespace game::detail {

template <class T>
T* FindOrCreate(engine::Ref<T>& instance) {
    if (!instance) instance = engine::World::Current().FindFirstActive<T>();
    if (!instance) {
        engine::SceneObject* o = engine::SceneObject::Create(SimpleTypeName<T>() + "-LazyLoad");
        // Adding the component runs its creation handler at once; a persistent singleton registers
        // itself there before this stores the same component.
        T& added = o->AddComponent<T>();
        instance = &added;
    }
    return instance.Get();
}

}  // namespace game::detail
