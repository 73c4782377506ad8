// Registry descriptions of the engine's own object types.
#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"

namespace engine {

static TypeRegistration<Component> componentType("Component", [](auto& t) {
    t.Describe("The base of every component: a callback list can switch any component on or off.");
    t.Abstract();
    // TypeRegistry::Resolve copies this operation into each registered type that declares
    // Component as its base, converting the receiver pointer first, so derived types need not
    // describe it again.
    t.Op("SetEnabled", &Component::SetEnabled);
});

static TypeRegistration<SceneObject> sceneObjectType("SceneObject", [](auto& t) {
    t.Describe("An object of a tree: its name, whether it is active, its transform, components and children; "
               "callback lists switch it on and off.");
    // TypeInfo::FindOp compares this text exactly, so a changed spelling is no longer found under
    // the old name, even if the method keeps its own.
    t.Op("SetActive", &SceneObject::SetActive);
});

static TypeRegistration<Transform> transformType("Transform", [](auto& t) {
    t.Describe("An object's place (written as the object's \"transform\", not as a component); callback "
               "lists move it in front of or behind its siblings.");
    t.Op("SetAsLastSibling", &Transform::SetAsLastSibling);
    t.Op("SetAsFirstSibling", &Transform::SetAsFirstSibling);
});

}  // namespace engine
