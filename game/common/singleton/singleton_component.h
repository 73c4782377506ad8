#pragma once
// Managers that are components: reached through their class, found in the loaded scenes or
// made on demand on an object named after the class with "-LazyLoad".

#include <string>

#include "engine/component.h"
#include "engine/scene_object.h"
#include "engine/world.h"
#include "game/common/singleton/type_name.h"

namespace game {

template <class T>
class SingletonComponent : public engine::Component {
public:
    // The first active T of the loaded scenes, or a new one; never null.
    static T* Instance() {
        if (!instance) instance = engine::World::Current().FindFirstActive<T>();
        if (!instance) {
            engine::SceneObject* o = engine::SceneObject::Create(SimpleTypeName<T>() + "-LazyLoad");
            instance = &o->AddComponent<T>();
        }
        return instance.Get();
    }
    // Whether the instance is set and alive; never searches and never creates.
    static bool HasInstance() { return static_cast<bool>(instance); }

protected:
    SingletonComponent() = default;

private:
    static inline engine::Ref<T> instance;
};

}  // namespace game
