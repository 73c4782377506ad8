/*
 * Walks a built tree and the JSON it came from side by side, and records the file and path of each
 * object, transform and component it can match. Add picks the roots, MapObject places an object
 * with its transform, and MapContents goes on to the components and children, calling MapObject
 * again for each child. The keys are addresses of built objects, so the tree has to stay alive
 * while places are looked up. What finds no match gets no entry, and Find returns null for it.
 */
#include "game/content_check/source_map.h"

#include <optional>

#include "engine/content/content.h"
#include "engine/content/files.h"
#include "engine/content/resources.h"
#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"

namespace game::content_check {

namespace {

// Deep enough for any real nesting; a cycle of templates is reported by the loader.
constexpr int kMaxTemplateDepth = 16;

// The name a JSON object gives the object it builds, when it says so.
std::optional<std::string> NameOf(const nlohmann::json& j) {
    if (j.is_object() && j.contains("name") && j["name"].is_string()) return j["name"].get<std::string>();
    return std::nullopt;
}

}  // namespace

std::optional<nlohmann::json> ReadContentJson(const engine::Resources& resources,
                                              const std::string& contentPath) {
    auto file = resources.Locate(contentPath);
    std::string text;
    if (!file || !engine::ReadWholeFile(*file, text)) return std::nullopt;
    return engine::ParseJson(text);
}

void SourceMap::Add(const std::string& file, const nlohmann::json& json, const engine::Template& tree,
                    const engine::Resources& resources) {
    if (!tree.IsScene()) {
        // Outside a scene the whole file describes the one root, so its path is empty.
        if (!tree.Roots().empty()) MapObject(tree.Root(), json, {file, ""}, resources, 0);
        return;
    }
    if (!json.is_object() || !json.contains("objects") || !json["objects"].is_array()) return;
    // Roots that failed to build are missing from the tree: match the rest by name, in order.
    const auto& objects = json["objects"];
    size_t next = 0;
    for (size_t i = 0; i < objects.size() && next < tree.Roots().size(); ++i) {
        const engine::SceneObject& root = *tree.Roots()[next];
        auto name = NameOf(objects[i]);
        // `next` moves on only after a match. If A, B and C are written and B failed to build, B
        // is passed over because the next root is C, which then gets objects[2]. An entry without
        // a name is taken as the next root.
        if (name && *name != root.Name()) continue;
        MapObject(root, objects[i], Place{file, "objects"}.Element(i), resources, 0);
        ++next;
    }
}

const Place* SourceMap::Find(const engine::Object& object) const {
    auto it = places_.find(&object);
    return it == places_.end() ? nullptr : &it->second;
}

void SourceMap::MapObject(const engine::SceneObject& built, const nlohmann::json& j, const Place& at,
                          const engine::Resources& resources, int depth) {
    places_[&built] = at;
    places_[&built.GetTransform()] = at.Member("transform");
    MapContents(built, j, at, resources, depth);
}

void SourceMap::MapContents(const engine::SceneObject& built, const nlohmann::json& j, const Place& at,
                            const engine::Resources& resources, int depth) {
    if (!j.is_object()) return;
    // MapObject has already stored the object's own place in the outer file. From here the path
    // starts afresh in the nested file, and the return leaves components and children written
    // beside "template" unmapped.
    if (j.contains("template") && j["template"].is_string()) {
        std::string nested = j["template"].get<std::string>();
        // Depth grows per nested template, not per child, so this ends a cycle of templates
        // without limiting how deep children go.
        if (depth >= kMaxTemplateDepth) return;
        if (auto nj = ReadContentJson(resources, nested))
            MapContents(built, *nj, {nested, ""}, resources, depth + 1);
        return;
    }
    if (j.contains("components") && j["components"].is_array()) {
        // Components that failed to build are missing: match the rest by type, in order.
        const auto& list = j["components"];
        const auto& components = built.Components();
        size_t next = 1;  // [0] is the transform
        for (size_t i = 0; i < list.size() && next < components.size(); ++i) {
            const auto& c = list[i];
            if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) continue;
            const engine::TypeInfo* type = components[next]->Type();
            if (!type || type->Name() != c["type"].get<std::string>()) continue;
            // The index is that of the JSON list, not of the built one, so the path stays right
            // when earlier components are missing.
            places_[components[next].get()] = at.Member("components").Element(i);
            ++next;
        }
    }
    if (j.contains("children") && j["children"].is_array()) {
        const auto& list = j["children"];
        const engine::Transform& t = built.GetTransform();
        size_t next = 0;
        for (size_t i = 0; i < list.size() && next < t.ChildCount(); ++i) {
            const engine::SceneObject& child = t.GetChild(next)->Owner();
            auto name = NameOf(list[i]);
            // Same matching as for the roots: a named entry that differs from the next built child
            // is passed over.
            if (name && *name != child.Name()) continue;
            MapObject(child, list[i], at.Member("children").Element(i), resources, depth);
            ++next;
        }
    }
}

}  // namespace game::content_check
