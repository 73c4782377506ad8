#pragma once
// Which file and JSON path every object and component of a loaded tree came from, so that a rule
// that looks at built objects can name the place to fix. An object copied from another template
// ({"template": ...}) keeps its own place; its components and children are placed in that template.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <unordered_map>

#include "game/content_check/place.h"

namespace engine {
class Object;
class Resources;
class SceneObject;
class Template;
}  // namespace engine

namespace game::content_check {

// A content file's JSON, or nothing when it cannot be read or parsed.
std::optional<nlohmann::json> ReadContentJson(const engine::Resources& resources,
                                              const std::string& contentPath);

class SourceMap {
  public:
    // Records the places of a tree that was built from `json`, the content of `file`.
    void Add(const std::string& file, const nlohmann::json& json, const engine::Template& tree,
             const engine::Resources& resources);
    // The place of an object or component, or null when it is not known.
    const Place* Find(const engine::Object& object) const;

  private:
    void MapObject(const engine::SceneObject& built, const nlohmann::json& j, const Place& at,
                   const engine::Resources& resources, int depth);
    void MapContents(const engine::SceneObject& built, const nlohmann::json& j, const Place& at,
                     const engine::Resources& resources, int depth);

    std::unordered_map<const engine::Object*, Place> places_;
};

}  // namespace game::content_check
