#pragma once
// JSON paths that say which objects they pass: "children[3].components[1]" in a file whose fourth
// child is named "lamp" reads "children[3](lamp).components[1]".

#include <nlohmann/json.hpp>
#include <string>

namespace engine {

// The path with the name of every object of the file it passes (an element that has a "name"
// text); the part of the path that the file does not have stays as it is.
std::string WithObjectNames(const nlohmann::json& file, const std::string& jsonPath);

}  // namespace engine
