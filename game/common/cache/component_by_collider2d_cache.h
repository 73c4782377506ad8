#pragma once
// Remembers which T component belongs to a 2D collider, so that repeated lookups skip the
// component search. A miss is remembered too: a collider that later gains a T keeps answering
// none, and an entry of a destroyed collider stays, until ClearCache. Keys are the colliders'
// instance ids, which are never reused, so a new collider never meets an old entry.

#include <cstdint>
#include <unordered_map>

#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "engine/physics/physics2d.h"

namespace game {

template <class T>
class ComponentByCollider2DCache {
  public:
    static T* Get(const engine::Collider2D& collider2D) {
        auto [it, added] = componentByCollider2D.try_emplace(collider2D.InstanceId());
        if (added) it->second = collider2D.Owner().template GetComponent<T>();
        return it->second.Get();
    }
    static void ClearCache() { componentByCollider2D.clear(); }

  private:
    static inline std::unordered_map<uint64_t, engine::Ref<T>> componentByCollider2D;
};

}  // namespace game
