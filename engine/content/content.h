#pragma once
// Object trees from content: templates (one root object) and scenes (several roots), and
// copying a template into the world.
//
// An object in JSON:
//   { "name": "key", "active": true,
//     "transform": { "position": [-1.5, -2, 0], "rotation": [0, 0, 0], "scale": [1, 1, 1] },
//     "components": [ { "type": "SpriteRenderer", "sprite": "sprites/key.svg", "sortingOrder": 5 } ],
//     "children": [ ... ] }
// A component may say "enabled": false. References to objects are paths relative to the
// template's root ("door", "item/slot"; "." is the root itself); in a scene the first name is a
// root object's. A scene file is { "objects": [ ...objects... ] }.
// An object may instead be a copy of a template, with its own name, activation and placement:
//   { "template": "templates/GameCanvas.json", "name": "Canvas", "transform": {"position": [0, 1, 0]} }
// Its references keep pointing into the copy; the outer tree can refer into it by path.

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/asset.h"
#include "engine/core/codecs.h"
#include "engine/core/scene_object.h"

namespace engine {

class Transform;
class Resources;

// The deepest a loaded object tree may nest, counting the objects that copies of templates bring
// in: far above any real tree, and low enough that walking one never runs out of stack.
inline constexpr int kMaxObjectDepth = 256;

// A loaded object tree. Its objects are definitions: they never run and are only copied.
class Template : public Asset {
public:
    Template();
    ~Template() override;
    SceneObject& Root() const { return *roots_.front(); }
    const std::vector<std::unique_ptr<SceneObject>>& Roots() const { return roots_; }
    bool IsScene() const { return isScene_; }
    // Levels of objects in the deepest branch (a lone root: 1).
    int Height() const { return height_; }

private:
    friend class ContentBuilder;
    std::vector<std::unique_ptr<SceneObject>> roots_;
    bool isScene_ = false;
    int height_ = 0;
};

// Builds templates and scenes from JSON: objects first, then fields (so that references can
// point anywhere in the tree), then the fill-ins an editor would make (OnValidate).
class ContentBuilder {
public:
    // A template: one root object. Null when the JSON is not a valid tree.
    static std::shared_ptr<Template> BuildTemplate(const nlohmann::json& j, ReadContext& ctx, Resources* resources);
    // A scene: { "objects": [...] }.
    static std::shared_ptr<Template> BuildScene(const nlohmann::json& j, ReadContext& ctx, Resources* resources);
    // Copies object trees into the world (see Instantiate below).
    static std::vector<SceneObject*> Copy(const std::vector<const SceneObject*>& sources, Transform* parent,
                                          bool worldPositionStays);

private:
    class Access;
};

// Copies an object tree under `parent` (null: the root of the active scene), keeping the
// source's local placement unless worldPositionStays. References inside the copy point into
// the copy. The copy's components are created and enabled at once when it is active.
SceneObject* Instantiate(const SceneObject& source, Transform* parent = nullptr, bool worldPositionStays = false);
SceneObject* Instantiate(const Template& t, Transform* parent = nullptr);
// Copies several roots at once (a scene), so that references between them resolve.
std::vector<SceneObject*> InstantiateAll(const std::vector<const SceneObject*>& sources, Transform* parent);

}  // namespace engine
