/*
 * Owns the tree of live scene objects and drives their components through creation, enabling,
 * start, updates, disabling and destruction. An object enters through Adopt, which links it under
 * a parent or scene root and lets UpdateHierarchy compare its effective activity with the stored
 * flag; a change sends the notifications and moves components in or out of the update and start
 * lists. Those lists hold raw pointers and each component remembers its slot, so leaving blanks
 * the slot instead of shifting its neighbours. Deferred destruction waits in queues that
 * RunEndOfFrameDestruction empties before it closes the gaps in the update list.
 */
#include "engine/core/world.h"

#include <algorithm>

#include "engine/core/guard.h"
#include "engine/core/log.h"
#include "engine/core/routine_scheduler.h"
#include "engine/core/runtime.h"

namespace engine {

namespace {
// Calls a life-cycle notification; an exception becomes an error line naming the component.
template <class F>
void Notify(Component& c, const char* hook, F&& f) {
    // An exception that escaped from here would end the caller's loop, leaving later components
    // without their notification and the caller's bookkeeping half done.
    try {
        f();
    } catch (const std::exception& e) {
        ReportException(c.TypeName() + "." + hook + " on '" + c.Owner().Name() + "'", &e);
    } catch (...) {
        ReportException(c.TypeName() + "." + hook + " on '" + c.Owner().Name() + "'", nullptr);
    }
}
}  // namespace

World::World() : persistent_(std::make_unique<Scene>()), routines_(std::make_unique<RoutineScheduler>()) {
    persistent_->name_ = "Persistent";
    persistent_->persistent_ = true;
}

World::~World() { Shutdown(); }

World& World::Current() { return Runtime::Current().GetWorld(); }

Scene& World::AddScene(std::string name) {
    auto s = std::make_unique<Scene>();
    s->name_ = std::move(name);
    // The scene lives on the heap, so this reference and active_ stay valid when scenes_ grows and
    // moves its pointers.
    Scene& ref = *s;
    scenes_.push_back(std::move(s));
    active_ = &ref;
    return ref;
}

SceneObject* World::CreateObject(std::string name, Transform* parent) {
    std::unique_ptr<SceneObject> o(new SceneObject(std::move(name), false));
    return Adopt(std::move(o), parent, false);
}

std::unique_ptr<SceneObject> World::CreatePrototype(std::string name) {
    return std::unique_ptr<SceneObject>(new SceneObject(std::move(name), true));
}

// Ownership passes to the parent's children or a scene's roots; the returned pointer is only
// borrowed.
SceneObject* World::Adopt(std::unique_ptr<SceneObject> object, Transform* parent, bool worldPositionStays,
                          bool activate) {
    SceneObject* raw = object.get();
    Transform& t = raw->GetTransform();
    // A prototype parent does not make the call fail: the object lands at the root of the active
    // scene instead.
    if (parent && parent->Owner().IsPrototype()) {
        log::Error("Cannot place a live object under a content definition");
        parent = nullptr;
    }
    // The object arrives as a detached root, so its local values are also its world values. They
    // are read before linking and converted below when the world position must stay.
    Vec3 pos = t.LocalPosition();
    Quat rot = t.LocalRotation();
    Vec3 scale = t.LocalScale();
    // UpdateHierarchy returns early when the flag already matches, so it must start as false for
    // the creation and enable notifications to run.
    raw->activeInHierarchy_ = false;
    if (parent) {
        t.parent_ = parent;
        raw->scene_ = nullptr;
        parent->children_.push_back(std::move(object));
        if (worldPositionStays) {
            Vec3 ps = parent->LossyScale();
            // A parent scale of zero cannot be undone and yields 0 instead of infinity. Otherwise
            // a child scale of 3 under a parent scale of 2 becomes 1.5.
            auto div = [](float a, float b) { return b == 0 ? 0.0f : a / b; };
            t.localScale_ = {div(scale.x, ps.x), div(scale.y, ps.y), div(scale.z, ps.z)};
            t.localRotation_ = (parent->Rotation().Inverse() * rot).Normalized();
            t.localPosition_ = parent->InverseTransformPoint(pos);
        }
    } else {
        Scene* scene = active_ ? active_ : &AddScene("Untitled");
        t.parent_ = nullptr;
        raw->scene_ = scene;
        scene->roots_.push_back(std::move(object));
    }
    t.MarkDirty();
    // Activation comes last because it reads the parent or scene set above, and the hooks it runs
    // may look at them too.
    if (activate) OnActiveChanged(*raw);
    return raw;
}

// A root counts as having an active parent once it belongs to a scene; a detached root stays
// inactive.
void World::OnActiveChanged(SceneObject& o) {
    Transform* p = o.GetTransform().Parent();
    bool parentActive = p ? p->Owner().activeInHierarchy_ : o.GetScene() != nullptr;
    UpdateHierarchy(o, parentActive);
}

void World::UpdateHierarchy(SceneObject& o, bool parentActive) {
    bool now = parentActive && o.activeSelf_ && !o.destroying_ && !o.prototype_;
    if (now == o.activeInHierarchy_) return;  // nothing below can change either
    // The flag is stored before any hook runs, so a nested activation change made by a hook
    // compares against the new state.
    o.activeInHierarchy_ = now;
    if (now) {
        // The size is read again on each pass because a hook may attach components. One attached
        // here is created at once by OnComponentAttached, and its flags make this loop pass over
        // it.
        for (size_t i = 1; i < o.components_.size(); ++i) {
            if (!o.activeInHierarchy_) break;  // a notification switched the object off again
            Component& c = *o.components_[i];
            if (c.destroyPending_ && !c.IsAlive()) continue;
            if (!c.created_) {
                c.created_ = true;
                Notify(c, "OnCreate", [&] { c.OnCreate(); });
            }
            // OnCreate may have switched off the object or the component, or already caused the
            // enable, so all three conditions are tested after it.
            if (o.activeInHierarchy_ && c.enabled_ && !c.enabledNotified_) NotifyEnable(c);
        }
    } else {
        for (size_t i = 1; i < o.components_.size(); ++i) {
            Component& c = *o.components_[i];
            if (c.enabledNotified_) NotifyDisable(c);
            // Routines stop for disabled components as well, not just for those that get
            // OnDisable.
            routines_->StopAll(c);
        }
    }
    Transform& t = o.GetTransform();
    // This passes the stored flag rather than the value computed above: if a hook switched the
    // object off meanwhile, its children must not be activated.
    for (size_t i = 0; i < t.children_.size(); ++i) UpdateHierarchy(*t.children_[i], o.activeInHierarchy_);
}

void World::OnComponentAttached(Component& c) {
    SceneObject& o = c.Owner();
    // On an inactive object nothing happens yet; UpdateHierarchy calls OnCreate when the object
    // first becomes active.
    if (!o.activeInHierarchy_) return;
    c.created_ = true;
    Notify(c, "OnCreate", [&] { c.OnCreate(); });
    if (o.activeInHierarchy_ && c.enabled_ && !c.enabledNotified_ && c.IsAlive()) NotifyEnable(c);
}

void World::OnComponentEnabledChanged(Component& c) {
    if (c.enabled_) {
        // A component enabled before its OnCreate has run is left to the creation path, which
        // enables it afterwards.
        if (c.Owner().activeInHierarchy_ && c.created_ && !c.enabledNotified_) NotifyEnable(c);
    } else if (c.enabledNotified_) {
        NotifyDisable(c);
    }
}

void World::NotifyEnable(Component& c) {
    // Flag and lists are settled before the hook. If OnEnable disables the component again,
    // NotifyDisable then finds the slots to clear, and nothing adds them back afterwards.
    c.enabledNotified_ = true;
    AddToUpdateList(c);
    // started_ survives disabling, so enabling a component again does not repeat OnStart.
    if (!c.started_) AddToStartList(c);
    Notify(c, "OnEnable", [&] { c.OnEnable(); });
}

void World::NotifyDisable(Component& c) {
    c.enabledNotified_ = false;
    RemoveFromUpdateList(c);
    RemoveFromStartList(c);
    Notify(c, "OnDisable", [&] { c.OnDisable(); });
}

void World::AddToUpdateList(Component& c) {
    if (c.updateSlot_ >= 0) return;
    c.updateSlot_ = static_cast<int32_t>(updateList_.size());
    updateList_.push_back(&c);
}

void World::RemoveFromUpdateList(Component& c) {
    if (c.updateSlot_ < 0) return;
    // Erasing would shift the slots of later components and upset a running pass. Removing B from
    // [A, B, C] leaves [A, null, C], and C keeps slot 2.
    updateList_[static_cast<size_t>(c.updateSlot_)] = nullptr;
    c.updateSlot_ = -1;
    ++updateHoles_;
}

void World::AddToStartList(Component& c) {
    if (c.startSlot_ >= 0) return;
    c.startSlot_ = static_cast<int32_t>(startList_.size());
    startList_.push_back(&c);
}

void World::RemoveFromStartList(Component& c) {
    if (c.startSlot_ < 0) return;
    startList_[static_cast<size_t>(c.startSlot_)] = nullptr;
    c.startSlot_ = -1;
    ++startHoles_;
}

void World::RunStarts() {
    // The bound is read live, so components enabled by an OnStart are started in this same pass.
    for (size_t i = 0; i < startList_.size(); ++i) {
        Component* c = startList_[i];
        if (!c) continue;
        // The slot is released and started_ set before the hook, so disabling and enabling the
        // component inside OnStart does not queue it a second time.
        startList_[i] = nullptr;
        c->startSlot_ = -1;
        c->started_ = true;
        Notify(*c, "OnStart", [&] { c->OnStart(); });
    }
    startList_.clear();
    startHoles_ = 0;
}

void World::RunUpdates() {
    const size_t n = updateList_.size();  // components enabled during the pass start next frame
    for (size_t i = 0; i < n; ++i) {
        Component* c = updateList_[i];
        // A component that was enabled after RunStarts is listed but not started; it gets no
        // update before its OnStart.
        if (c && c->started_) Notify(*c, "OnUpdate", [&] { c->OnUpdate(); });
    }
}

void World::RunRoutines() {
    Clock& clock = Runtime::Current().GetClock();
    routines_->ResumeAll(clock.FrameCount(), clock.Now(), clock.Realtime());
}

void World::RunLateUpdates() {
    const size_t n = updateList_.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = updateList_[i];
        // Updates and routines may have enabled components since RunStarts, and those wait here
        // too.
        if (c && c->started_) Notify(*c, "OnLateUpdate", [&] { c->OnLateUpdate(); });
    }
}

void World::Destroy(SceneObject* object, bool immediate) {
    if (!object || object->destroying_) return;
    if (object->prototype_) {
        log::Error("Cannot destroy a content definition: '" + object->Name() + "'");
        return;
    }
    if (immediate) {
        DestroyNow(object);
    } else if (!object->destroyPending_) {
        // The flag keeps repeated calls from queueing the object twice. Until the end of the frame
        // it stays active and keeps receiving updates.
        object->destroyPending_ = true;
        pendingObjects_.emplace_back(object);
    }
}

void World::Destroy(Component* component, bool immediate) {
    if (!component) return;
    // Code throughout uses an object's transform without checking for null, so it may only go
    // together with the object.
    if (dynamic_cast<Transform*>(component)) {
        log::Error("A transform cannot be destroyed on its own; destroy its object: '" + component->Name() + "'");
        return;
    }
    if (component->Owner().prototype_) {
        log::Error("Cannot destroy a component of a content definition");
        return;
    }
    if (immediate) {
        DestroyNow(component);
    } else if (!component->destroyPending_) {
        component->destroyPending_ = true;
        pendingComponents_.emplace_back(component);
    }
}

// The whole subtree is marked before any hook runs, so a hook can neither reactivate part of it
// nor begin destroying a descendant separately.
void World::MarkDestroying(SceneObject& o) {
    o.destroying_ = true;
    Transform& t = o.GetTransform();
    for (size_t i = 0; i < t.ChildCount(); ++i) MarkDestroying(t.GetChild(i)->Owner());
}

void World::DestroyNow(SceneObject* o) {
    if (o->destroying_) return;
    MarkDestroying(*o);
    UpdateHierarchy(*o, false);  // OnDisable for everything that was active
    // OnDestroy for every component whose OnCreate ran, parents before children.
    std::vector<Ref<Component>> created;
    auto collect = [&](auto& self, SceneObject& obj) -> void {
        for (size_t i = 1; i < obj.components_.size(); ++i)
            if (obj.components_[i]->created_) created.emplace_back(obj.components_[i].get());
        Transform& t = obj.GetTransform();
        for (size_t i = 0; i < t.children_.size(); ++i) self(self, *t.children_[i]);
    };
    collect(collect, *o);
    // An earlier OnDestroy may have destroyed a component collected here, so each reference is
    // resolved just before its call.
    for (auto& r : created)
        if (Component* c = r.Get()) {
            routines_->StopAll(*c);
            Notify(*c, "OnDestroy", [&] { c->OnDestroy(); });
        }
    // If DestroyRoots moved the object to the graveyard during the hooks, Detach finds nothing and
    // the memory is freed at the end of a frame.
    std::unique_ptr<SceneObject> owned = Detach(*o);
    owned.reset();
}

void World::DestroyNow(Component* c) {
    if (!c->IsAlive()) return;
    SceneObject& o = c->Owner();
    if (c->enabledNotified_) NotifyDisable(*c);
    RemoveFromStartList(*c);
    routines_->StopAll(*c);
    if (c->created_) Notify(*c, "OnDestroy", [&] { c->OnDestroy(); });
    // The search comes after the hooks because they may have added or removed components and moved
    // this one.
    auto it = std::find_if(o.components_.begin(), o.components_.end(), [&](auto& p) { return p.get() == c; });
    if (it != o.components_.end()) o.components_.erase(it);
}

// The caller receives ownership, or null if the object is in no list. The object's own parent and
// scene pointers are left unchanged.
std::unique_ptr<SceneObject> World::Detach(SceneObject& o) {
    std::vector<std::unique_ptr<SceneObject>>* list = nullptr;
    if (Transform* p = o.GetTransform().Parent()) {
        list = &p->children_;
    } else if (o.scene_) {
        list = &o.scene_->roots_;
    }
    if (!list) return nullptr;
    auto it = std::find_if(list->begin(), list->end(), [&](auto& p) { return p.get() == &o; });
    if (it == list->end()) return nullptr;
    std::unique_ptr<SceneObject> owned = std::move(*it);
    list->erase(it);
    return owned;
}

void World::KeepAcrossSceneLoads(SceneObject* object) {
    if (object->prototype_) return;
    // The whole tree moves, not just the given object: keeping C in A/B/C keeps A and everything
    // under it.
    SceneObject& root = object->GetTransform().Root().Owner();
    if (root.scene_ == persistent_.get() || !root.scene_) return;
    auto owned = Detach(root);
    if (!owned) return;
    root.scene_ = persistent_.get();
    persistent_->roots_.push_back(std::move(owned));
}

SceneObject* World::FindInRoots(const std::vector<std::unique_ptr<SceneObject>>& roots, std::string_view path) {
    // "Canvas/Popups/Ok" splits into "Canvas" and "Popups/Ok"; without a slash the rest is empty
    // and the root itself is the result. Several roots may share a name, so a failed search goes
    // on to the next.
    std::string_view first = path.substr(0, path.find('/'));
    std::string_view rest = first.size() < path.size() ? path.substr(first.size() + 1) : std::string_view{};
    for (const auto& r : roots) {
        if (r->Name() != first) continue;
        if (rest.empty()) return r.get();
        if (Transform* t = r->GetTransform().Find(rest)) return &t->Owner();
    }
    return nullptr;
}

SceneObject* World::FindObject(std::string_view path) const {
    for (const auto& s : scenes_)
        if (SceneObject* o = FindInRoots(s->roots_, path)) return o;
    return FindInRoots(persistent_->roots_, path);
}

void World::RunEndOfFrameDestruction() {
    // Objects queued by hooks during this loop are destroyed in it too. Those queued during the
    // component loop below wait for the next call.
    for (size_t i = 0; i < pendingObjects_.size(); ++i)
        if (SceneObject* o = pendingObjects_[i].Get()) DestroyNow(o);
    pendingObjects_.clear();
    for (size_t i = 0; i < pendingComponents_.size(); ++i)
        if (Component* c = pendingComponents_[i].Get()) DestroyNow(c);
    pendingComponents_.clear();
    graveyard_.clear();
    Compact();
}

void World::Compact() {
    if (updateHoles_ > 0) {
        std::erase(updateList_, nullptr);
        // Slots must match positions again: [A, null, C] becomes [A, C], and C moves from slot 2
        // to 1.
        for (size_t i = 0; i < updateList_.size(); ++i) updateList_[i]->updateSlot_ = static_cast<int32_t>(i);
        updateHoles_ = 0;
    }
}

size_t World::UpdateListSize() const { return updateList_.size() - updateHoles_; }

void World::DestroyRoots(Scene& s) {
    while (!s.roots_.empty()) {
        SceneObject* r = s.roots_.back().get();
        if (r->destroying_) {
            // Already on its way out further up the stack: free it once that has finished.
            graveyard_.push_back(std::move(s.roots_.back()));
            s.roots_.pop_back();
            continue;
        }
        // DestroyNow takes the root out of roots_, which is what lets the loop end.
        DestroyNow(r);
    }
}

void World::UnloadAllScenes() {
    for (auto& s : scenes_) DestroyRoots(*s);
    scenes_.clear();
    active_ = nullptr;
    Compact();
}

template <class F>
static void ForEachActiveComponent(World& w, F&& f) {
    // Targets are collected first so that hooks may create or destroy objects without disturbing
    // the walk. A component destroyed meanwhile is skipped, but one merely disabled is still
    // called.
    std::vector<Ref<Component>> targets;
    w.ForEachObject([&](SceneObject& o) {
        if (o.ActiveInHierarchy())
            for (size_t i = 1; i < o.Components().size(); ++i)
                if (o.Components()[i]->Enabled()) targets.emplace_back(o.Components()[i].get());
        return true;
    });
    for (auto& r : targets)
        if (Component* c = r.Get()) f(*c);
}

void World::SendAppPause(bool paused) {
    ForEachActiveComponent(*this, [&](Component& c) { Notify(c, "OnAppPause", [&] { c.OnAppPause(paused); }); });
}

void World::SendAppFocus(bool focused) {
    ForEachActiveComponent(*this, [&](Component& c) { Notify(c, "OnAppFocus", [&] { c.OnAppFocus(focused); }); });
}

void World::SendAppQuit() {
    ForEachActiveComponent(*this, [&](Component& c) { Notify(c, "OnAppQuit", [&] { c.OnAppQuit(); }); });
}

void World::Shutdown() {
    // The destructor calls this as well, so a second call after an explicit shutdown must do
    // nothing.
    if (shuttingDown_) return;
    shuttingDown_ = true;
    UnloadAllScenes();
    DestroyRoots(*persistent_);
    routines_->StopEverything();
    pendingObjects_.clear();
    pendingComponents_.clear();
    updateList_.clear();
    startList_.clear();
}

}  // namespace engine
