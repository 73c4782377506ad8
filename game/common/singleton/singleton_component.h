#pragma once
// Managers that are components: reached through their class, found in the loaded scenes or
// made on demand on an object named after the class with "-LazyLoad".

#include <string>

#include "engine/core/component.h"
#include "game/common/singleton/find_or_create.h"

namespace game {

template <class T>
class SingletonComponent : public engine::Component {
public:
    // The first active T of the loaded scenes, or a new one; never null.
    static T* Instance() { return detail::FindOrCreate(instance); }
    // Whether the instance is set and alive; never searches and never creates.
    static bool HasInstance() { return static_cast<bool>(instance); }

protected:
    SingletonComponent() = default;

private:
    static inline engine::Ref<T> instance;
};

}  // namespace game
