#pragma once
// The loaded scenes and the bookkeeping of every live scene object: activation, the per-frame
// lists, deferred destruction and the routines.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"

namespace engine {

class RoutineScheduler;

class Scene {
public:
    const std::string& Name() const { return name_; }
    const std::vector<std::unique_ptr<SceneObject>>& Roots() const { return roots_; }
    bool IsPersistent() const { return persistent_; }

private:
    friend class World;
    friend class SceneObject;
    friend class Transform;
    std::string name_;
    std::vector<std::unique_ptr<SceneObject>> roots_;
    bool persistent_ = false;
};

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    static World& Current();

    // Scenes in load order; the persistent scene (objects kept across loads) is not among them.
    const std::vector<std::unique_ptr<Scene>>& LoadedScenes() const { return scenes_; }
    Scene& PersistentScene() { return *persistent_; }
    Scene* ActiveScene() const { return active_; }
    // Adds an empty scene and makes it active.
    Scene& AddScene(std::string name);
    // Destroys every loaded scene (not the persistent one) with all its objects.
    void UnloadAllScenes();

    SceneObject* CreateObject(std::string name, Transform* parent);
    // Creates a detached prototype object (content definitions); the caller owns it.
    static std::unique_ptr<SceneObject> CreatePrototype(std::string name);
    // Puts a detached root object into the world: under `parent`, or at the root of the active scene.
    // With activate false the caller activates it later with OnActiveChanged.
    SceneObject* Adopt(std::unique_ptr<SceneObject> object, Transform* parent, bool worldPositionStays = false,
                       bool activate = true);

    void Destroy(SceneObject* object, bool immediate);
    void Destroy(Component* component, bool immediate);
    void KeepAcrossSceneLoads(SceneObject* object);

    // Visits the loaded scenes' objects (then the persistent ones), depth first in sibling order.
    // The visitor returns false to stop.
    template <class F>
    void ForEachObject(F&& visit) const {
        for (const auto& s : scenes_)
            if (!VisitScene(*s, visit)) return;
        VisitScene(*persistent_, visit);
    }

    template <class T>
    T* FindFirstActive() const {
        T* found = nullptr;
        ForEachObject([&](SceneObject& o) {
            if (!o.ActiveInHierarchy()) return true;
            found = o.GetComponent<T>();
            return found == nullptr;
        });
        return found;
    }
    template <class T>
    std::vector<T*> FindAllActive() const {
        std::vector<T*> out;
        ForEachObject([&](SceneObject& o) {
            if (o.ActiveInHierarchy())
                for (T* t : o.GetComponents<T>()) out.push_back(t);
            return true;
        });
        return out;
    }
    // An object by path ("Canvas/Popups"): the first name is a root object's.
    SceneObject* FindObject(std::string_view path) const;
    static SceneObject* FindInRoots(const std::vector<std::unique_ptr<SceneObject>>& roots, std::string_view path);

    // Frame steps, called by the engine in this order.
    void RunStarts();
    void RunUpdates();
    void RunRoutines();
    void RunLateUpdates();
    void RunEndOfFrameDestruction();
    void SendAppPause(bool paused);
    void SendAppFocus(bool focused);
    void SendAppQuit();
    // Destroys everything, persistent objects included.
    void Shutdown();

    RoutineScheduler& Routines() { return *routines_; }
    size_t UpdateListSize() const;

    // Internal: activation bookkeeping used by SceneObject, Component and Transform.
    void OnActiveChanged(SceneObject& object);
    void OnComponentAttached(Component& c);
    void OnComponentEnabledChanged(Component& c);

private:
    template <class F>
    static bool VisitObject(SceneObject& o, F& visit) {
        if (!visit(o)) return false;
        Transform& t = o.GetTransform();
        for (size_t i = 0; i < t.ChildCount(); ++i)
            if (!VisitObject(t.GetChild(i)->Owner(), visit))
                return false;
        return true;
    }
    template <class F>
    static bool VisitScene(const Scene& s, F& visit) {
        for (size_t i = 0; i < s.roots_.size(); ++i)
            if (!VisitObject(*s.roots_[i], visit)) return false;
        return true;
    }

    void UpdateHierarchy(SceneObject& o, bool parentActive);
    void NotifyEnable(Component& c);
    void NotifyDisable(Component& c);
    void DestroyNow(SceneObject* object);
    void DestroyRoots(Scene& scene);
    static void MarkDestroying(SceneObject& o);
    void DestroyNow(Component* component);
    void AddToUpdateList(Component& c);
    void RemoveFromUpdateList(Component& c);
    void AddToStartList(Component& c);
    void RemoveFromStartList(Component& c);
    void Compact();
    static std::unique_ptr<SceneObject> Detach(SceneObject& o);

    std::vector<std::unique_ptr<Scene>> scenes_;
    std::unique_ptr<Scene> persistent_;
    Scene* active_ = nullptr;
    std::vector<Component*> updateList_;
    std::vector<Component*> startList_;
    size_t updateHoles_ = 0;
    size_t startHoles_ = 0;
    std::vector<Ref<SceneObject>> pendingObjects_;
    std::vector<Ref<Component>> pendingComponents_;
    std::vector<std::unique_ptr<SceneObject>> graveyard_;
    std::unique_ptr<RoutineScheduler> routines_;
    bool shuttingDown_ = false;
};

}  // namespace engine
