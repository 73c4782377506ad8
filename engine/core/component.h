#pragma once
// Components live on scene objects and receive the engine's life-cycle notifications.
//
// Order of notifications for one component:
//   OnCreate      once, when its object is (or first becomes) active in the hierarchy
//   OnEnable      each time it becomes active and enabled (right after OnCreate the first time)
//   OnStart       once, before its first OnUpdate (at the start of the next update phase)
//   OnUpdate      once per frame while active and enabled
//   OnLateUpdate  once per frame, after every OnUpdate, routine and tween of the frame
//   OnDisable     each time it stops being active and enabled
//   OnDestroy     once, when destroyed, if OnCreate ran
// plus OnAppPause(bool), OnAppFocus(bool) and OnAppQuit() for active components.
// OnValidate runs when content is loaded, where an editor would fill fields in.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace engine {

class SceneObject;
class Transform;
class TypeInfo;

class Component : public Object {
public:
    Component() = default;
    ~Component() override;

    SceneObject& Owner() const { return *owner_; }
    Transform& GetTransform() const;
    const std::string& Name() const;  // the scene object's name

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool IsActiveAndEnabled() const;

    template <class T>
    T* GetComponent() const;

    // Routines run on this component; they end when its object becomes inactive or is destroyed.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(const RoutineHandle& handle);
    void StopAllRoutines();
    // Routines started on this component that have not ended yet.
    int32_t RunningRoutines() const { return routineCount_; }

    // The registered type of this component ("SpriteRenderer"), empty if unregistered.
    const TypeInfo* Type() const;
    std::string TypeName() const;

    // Life-cycle notifications; see the order above.
    virtual void OnCreate() {}
    virtual void OnEnable() {}
    virtual void OnStart() {}
    virtual void OnUpdate() {}
    virtual void OnLateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnAppPause(bool /*paused*/) {}
    virtual void OnAppFocus(bool /*focused*/) {}
    virtual void OnAppQuit() {}
    virtual void OnValidate() {}

private:
    friend class SceneObject;
    friend class World;
    friend class RoutineScheduler;
    friend class ContentBuilder;
    SceneObject* owner_ = nullptr;
    mutable const TypeInfo* type_ = nullptr;
    bool enabled_ = true;
    bool created_ = false;   // OnCreate ran
    bool enabledNotified_ = false;  // OnEnable ran without a matching OnDisable
    bool started_ = false;
    bool destroyPending_ = false;
    int32_t updateSlot_ = -1;
    int32_t startSlot_ = -1;
    int32_t routineCount_ = 0;
};

}  // namespace engine

#include "engine/core/scene_object.h"

namespace engine {
template <class T>
T* Component::GetComponent() const {
    return owner_->GetComponent<T>();
}
}  // namespace engine
