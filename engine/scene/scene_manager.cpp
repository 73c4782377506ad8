/*
 * Finds scene definitions by name and swaps the world's scenes. Both ways of loading read the
 * definition at once; LoadAsync only leaves the activation to a later Step, while LoadNow
 * activates before it returns. Both end in Activate, which empties the world, creates the objects
 * and raises the notification.
 */
#include "engine/scene/scene_manager.h"

#include "engine/content/content.h"
#include "engine/content/resources.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

namespace engine {

static std::string ScenePath(const std::string& name) { return "scenes/" + name + ".json"; }

bool SceneManager::Exists(const std::string& name) const {
    // A name with a slash is refused even if such a file exists, so scenes lie directly in the
    // scenes folder.
    return !name.empty() && name.find('/') == std::string::npos && resources_.Locate(ScenePath(name));
}

std::shared_ptr<Template> SceneManager::Definition(const std::string& name) const {
    if (!Exists(name)) {
        log::Error("There is no scene '" + name + "'");
        return nullptr;
    }
    auto def = resources_.Load<Template>(ScenePath(name));
    if (!def || !def->IsScene()) {
        log::Error("The scene '" + name + "' could not be loaded");
        return nullptr;
    }
    return def;
}

std::shared_ptr<SceneLoad> SceneManager::LoadAsync(const std::string& name, bool allowActivation) {
    auto def = Definition(name);
    if (!def) return nullptr;
    auto load = std::make_shared<SceneLoad>();
    load->name_ = name;
    load->definition_ = std::move(def);
    load->allowActivation_ = allowActivation;
    // The queue and the caller share the load, so the caller can watch its progress and allow its
    // activation later.
    loads_.push_back(load);
    return load;
}

bool SceneManager::LoadNow(const std::string& name) {
    auto def = Definition(name);
    if (!def) return false;
    // This load never enters the queue: loads already waiting there stay, and may replace this
    // scene in a later Step.
    SceneLoad load;
    load.name_ = name;
    load.definition_ = std::move(def);
    Activate(load);
    return true;
}

void SceneManager::Step() {
    if (loads_.empty()) return;
    // A load activated here replaces everything; later requests still follow in order.
    auto pending = loads_;
    // The loop walks a copy because a scene-loaded handler may call LoadAsync and so grow loads_.
    // Such a request waits for the next Step.
    for (auto& l : pending) {
        if (l->done_) continue;
        if (l->progress_ < 0.9f) l->progress_ = 0.9f;
        if (l->allowActivation_) Activate(*l);
    }
    std::erase_if(loads_, [](const auto& l) { return l->done_; });
}

void SceneManager::Activate(SceneLoad& load) {
    World& world = world_;
    world.UnloadAllScenes();
    Scene& scene = world.AddScene(load.name_);
    std::vector<const SceneObject*> roots;
    for (const auto& r : load.definition_->Roots()) roots.push_back(r.get());
    InstantiateAll(roots, nullptr);
    // Marked as done before the notification, so that a handler already sees a finished load.
    load.progress_ = 1;
    load.done_ = true;
    load.definition_.reset();
    sceneLoaded_.Raise(scene);
}

Scene* SceneManager::ActiveScene() const { return world_.ActiveScene(); }

std::string SceneManager::ActiveSceneName() const {
    Scene* s = ActiveScene();
    return s ? s->Name() : std::string();
}

}  // namespace engine
