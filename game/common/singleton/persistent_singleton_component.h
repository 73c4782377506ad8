#pragma once
// Managers that must live for the whole run: the first one created keeps its place and survives
// scene loads; every later one destroys its whole object as soon as it is created.

#include "engine/core/component.h"
#include "game/common/singleton/find_or_create.h"

namespace game {

template <class T>
class PersistentSingletonComponent : public engine::Component {
public:
    static T* Instance() { return detail::FindOrCreate(instance); }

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
