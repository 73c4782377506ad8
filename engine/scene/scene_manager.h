#pragma once
// Scenes by name: content/scenes/<Name>.json. A load replaces every loaded scene (objects kept
// across scene loads stay). Asynchronous loads report progress from 0 to 1; with activation held
// back a load waits at 0.9 until it is allowed, and the scene-loaded notification follows its
// activation.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/event.h"

namespace engine {

class Resources;
class Scene;
class Template;
class World;

class SceneLoad {
public:
    const std::string& SceneName() const { return name_; }
    float Progress() const { return progress_; }
    bool IsDone() const { return done_; }
    bool AllowActivation() const { return allowActivation_; }
    void SetAllowActivation(bool allow) { allowActivation_ = allow; }

private:
    friend class SceneManager;
    std::string name_;
    std::shared_ptr<Template> definition_;
    float progress_ = 0;
    bool done_ = false;
    bool allowActivation_ = true;
};

class SceneManager {
public:
    SceneManager(World& world, Resources& resources) : world_(world), resources_(resources) {}

    bool Exists(const std::string& name) const;
    // Starts loading; null (with an error line) when there is no such scene or it is broken.
    std::shared_ptr<SceneLoad> LoadAsync(const std::string& name, bool allowActivation = true);
    // Replaces the loaded scenes at once.
    bool LoadNow(const std::string& name);

    Scene* ActiveScene() const;
    std::string ActiveSceneName() const;  // empty when no scene is loaded
    // Raised after a loaded scene's objects have been created and enabled.
    Event<Scene&>& SceneLoaded() { return sceneLoaded_; }

    // Advances the pending loads; the engine calls it once per frame.
    void Step();
    bool IsLoading() const { return !loads_.empty(); }

private:
    std::shared_ptr<Template> Definition(const std::string& name) const;
    void Activate(SceneLoad& load);

    World& world_;
    Resources& resources_;
    std::vector<std::shared_ptr<SceneLoad>> loads_;
    Event<Scene&> sceneLoaded_;
};

}  // namespace engine
