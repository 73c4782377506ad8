#pragma once
// The T component of a 2D collider's object, looked up once per collider.

#include "engine/physics/physics2d.h"
#include "game/common/cache/component_by_collider2d_cache.h"

namespace game::Collider2DExtensions {

template <class T>
T* GetCachedComponent(const engine::Collider2D& collider2D) {
    return ComponentByCollider2DCache<T>::Get(collider2D);
}

}  // namespace game::Collider2DExtensions
