#pragma once
// A reference that a component's per-frame work needs: while it is absent the work is skipped,
// and the first miss is logged as an error naming the object and the field, so that a scene set
// up wrongly says so once instead of in every frame.

#include <string>

#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"

namespace game {

template <class T>
T* Required(const engine::Ref<T>& ref, const engine::Component& owner, const char* field, bool& reported) {
    T* target = ref.Get();
    if (!target && !reported) {
        reported = true;
        engine::log::Error(owner.TypeName() + " on '" + owner.Owner().HierarchyPath() + "' has no " + field);
    }
    return target;
}

}  // namespace game
