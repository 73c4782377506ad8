#pragma once
// A scene object: a name, an own active flag, a transform and components. It owns its
// components and, through its transform, its children.

#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/object.h"

namespace engine {

class Component;
class Transform;
class Scene;
class TypeInfo;

class SceneObject : public Object {
public:
    // A new active object at the root of the active scene.
    static SceneObject* Create(std::string name);
    // A new object under `parent` (keeping local placement at the origin).
    static SceneObject* Create(std::string name, Transform* parent);

    ~SceneObject() override;

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    Transform& GetTransform() const { return *transform_; }

    bool ActiveSelf() const { return activeSelf_; }
    bool ActiveInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);

    // Adds a component; when the object is active it is created and enabled at once.
    template <class T, class... Args>
    T& AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *c;
        Attach(std::move(c), nullptr);
        return ref;
    }
    // Adds a component of a registered type by its description.
    Component* AddComponent(const TypeInfo& type);

    template <class T>
    T* GetComponent() const {
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    // First component that is an instance of the registered type (or a type derived from it).
    Component* GetComponent(const TypeInfo& type) const;
    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

    // The scene this object belongs to (its root's scene); null for prototypes.
    Scene* GetScene() const;
    // True for objects that belong to loaded content definitions (templates); they never run.
    bool IsPrototype() const { return prototype_; }
    bool IsDestroyPending() const { return destroyPending_; }

    // Path from the root, names joined by '/'.
    std::string HierarchyPath() const;

private:
    friend class World;
    friend class Transform;
    friend class Component;
    friend class ContentBuilder;
    SceneObject(std::string name, bool prototype);
    void Attach(std::unique_ptr<Component> c, const TypeInfo* type);

    std::string name_;
    std::vector<std::unique_ptr<Component>> components_;  // [0] is the transform
    Transform* transform_ = nullptr;
    Scene* scene_ = nullptr;  // set on root objects only
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool prototype_ = false;
    bool destroyPending_ = false;
    bool destroying_ = false;
};

// Destroys an object (with its children) or a component at the end of the frame.
void Destroy(SceneObject* object);
void Destroy(Component* component);
// Destroys at once.
void DestroyImmediate(SceneObject* object);
void DestroyImmediate(Component* component);
// Keeps an object (its root) alive across scene loads.
void KeepAcrossSceneLoads(SceneObject* object);

}  // namespace engine
