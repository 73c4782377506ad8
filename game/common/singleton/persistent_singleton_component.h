#pragma once
// Managers that must live for the whole run: the first one created keeps its place and survives
// scene loads; every later one destroys its whole object as soon as it is created.

#include "engine/component.h"
#include "engine/scene_object.h"
#include "engine/world.h"
#include "game/common/singleton/type_name.h"

namespace game {

template <class T>
class PersistentSingletonComponent : public engine::Component {
public:
    static T* Instance() {
        if (!instance) instance = engine::World::Current().FindFirstActive<T>();
        if (!instance) {
            engine::SceneObject* o = engine::SceneObject::Create(SimpleTypeName<T>() + "-LazyLoad");
            T& added = o->AddComponent<T>();  // registers itself while it is created
            instance = &added;
        }
        return instance.Get();
    }

    // A class that overrides this must still call InitializeSingleton.
    void OnCreate() override { InitializeSingleton(); }

protected:
    PersistentSingletonComponent() = default;

    virtual void InitializeSingleton() {
        T* self = static_cast<T*>(this);
        if (!instance) {
            instance = self;
            engine::KeepAcrossSceneLoads(&Owner());
        } else if (instance.Get() != self) {
            engine::Destroy(&Owner());
        }
    }

private:
    static inline engine::Ref<T> instance;
};

}  // namespace game
