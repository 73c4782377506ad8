#pragma once
// `trinkit reference [--markdown]`: the content format as the type registry knows it. Every
// component, value, asset kind, record and enumeration that content names, with its fields (type,
// default, what it refers to) and the operations that callback lists call, grouped by the source
// folder the type lives in. docs/reference.md is the Markdown form, checked against the build.

#include <functional>
#include <string>
#include <vector>

namespace engine {
class TypeRegistry;
}

namespace app {

enum class ReferenceFormat { Terminal, Markdown };

struct Reference {
    std::string text;
    // "Draggable (game/gameplay/interactable)": registered types and enumerations without a
    // description, which the reference cannot leave unexplained.
    std::vector<std::string> undescribed;
};

// The reference of the registry's types and enumerations whose source folder `include` accepts.
Reference WriteReference(const engine::TypeRegistry& registry, ReferenceFormat format,
                         const std::function<bool(const std::string& folder)>& include);

int RunReference(const std::vector<std::string>& args);

}  // namespace app
