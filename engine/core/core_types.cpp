// Registry descriptions of the engine's own object types.
#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"

namespace engine {

// Registers three types during static initialisation, each with a lambda that ties operation names
// to member functions; Component is also marked abstract.
static TypeRegistration<Component> componentType("Component", [](auto& t) {
    t.Abstract();
    // Types whose base is Component receive a copy of this when the registry resolves them.
    t.Op("SetEnabled", &Component::SetEnabled);
});

static TypeRegistration<SceneObject> sceneObjectType("SceneObject", [](auto& t) {
    t.Op("SetActive", &SceneObject::SetActive);
});

static TypeRegistration<Transform> transformType("Transform", [](auto& t) {
    t.Op("SetAsLastSibling", &Transform::SetAsLastSibling);
    t.Op("SetAsFirstSibling", &Transform::SetAsFirstSibling);
});

}  // namespace engine
