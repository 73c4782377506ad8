/*
 * Builds and tears down scene objects and passes changes of live ones on to the current world. An
 * object owns its components, with the transform made first and kept in slot 0, while the
 * transform owns the children. Prototypes go through the same code but skip the notifications to
 * the world. The free functions at the end only forward to the world.
 */
#include "engine/core/scene_object.h"

#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"

namespace engine {

SceneObject::SceneObject(std::string name, bool prototype) : name_(std::move(name)), prototype_(prototype) {
    auto t = std::make_unique<Transform>();
    transform_ = t.get();
    // The transform is linked by hand instead of through Attach, so the world gets no
    // OnComponentAttached call for it.
    t->owner_ = this;
    components_.push_back(std::move(t));
}

SceneObject::~SceneObject() {
    // Children first, then components (the transform, which owns the children, goes last).
    transform_->children_.clear();
    while (components_.size() > 1) components_.pop_back();
    MarkDead();
}

SceneObject* SceneObject::Create(std::string name) { return World::Current().CreateObject(std::move(name), nullptr); }

SceneObject* SceneObject::Create(std::string name, Transform* parent) {
    return World::Current().CreateObject(std::move(name), parent);
}

void SceneObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    // Stored before the world is told, so that it reads the new value; setting the same value
    // again returned above without a notification.
    activeSelf_ = active;
    if (!prototype_) World::Current().OnActiveChanged(*this);
}

void SceneObject::Attach(std::unique_ptr<Component> c, const TypeInfo* type) {
    c->owner_ = this;
    c->type_ = type;
    // Taken before the move, which leaves c null. The world hears of the component only once the
    // object owns it.
    Component& ref = *c;
    components_.push_back(std::move(c));
    if (!prototype_) World::Current().OnComponentAttached(ref);
}

Component* SceneObject::AddComponent(const TypeInfo& type) {
    if (!type.IsComponent() || type.IsAbstract()) {
        log::Error("Cannot add '" + type.Name() + "' as a component");
        return nullptr;
    }
    auto c = type.CreateComponent();
    Component* raw = c.get();
    Attach(std::move(c), &type);
    return raw;
}

Component* SceneObject::GetComponent(const TypeInfo& type) const {
    for (const auto& c : components_)
        if (type.IsInstance(*c)) return c.get();
    return nullptr;
}

// Walks up to the root because SetParent clears scene_ on an object that gets a parent.
Scene* SceneObject::GetScene() const {
    const SceneObject* o = this;
    while (o->transform_->Parent()) o = &o->transform_->Parent()->Owner();
    return o->scene_;
}

std::string SceneObject::HierarchyPath() const {
    std::string path = name_;
    // Each ancestor is put in front: for "Gun" under "Arm" under "Hero" the path grows from "Gun"
    // to "Arm/Gun" to "Hero/Arm/Gun".
    for (Transform* p = transform_->Parent(); p; p = p->Parent()) path = p->Owner().Name() + "/" + path;
    return path;
}

void Destroy(SceneObject* object) {
    // Null is dropped before World::Current() is asked for. The flag picks the timing: false
    // waits, true destroys at once.
    if (object) World::Current().Destroy(object, false);
}
void Destroy(Component* component) {
    if (component) World::Current().Destroy(component, false);
}
void DestroyImmediate(SceneObject* object) {
    if (object) World::Current().Destroy(object, true);
}
void DestroyImmediate(Component* component) {
    if (component) World::Current().Destroy(component, true);
}
void KeepAcrossSceneLoads(SceneObject* object) {
    if (object) World::Current().KeepAcrossSceneLoads(object);
}

}  // namespace engine
