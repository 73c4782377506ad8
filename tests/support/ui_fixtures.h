#pragma once
// Small UI trees for tests, written as content so that the registered fields are read as a
// designer's file would be.

#include <string>

namespace uitest {

// A point-anchored box centred on its anchored position, with the given extra components.
inline std::string Box(const std::string& name, float x, float y, float w, float h,
                       const std::string& components = "", const std::string& children = "") {
    return R"({"name": ")" + name + R"(", "components": [{"type": "UIRect", "anchoredPosition": [)" +
           std::to_string(x) + "," + std::to_string(y) + R"(], "size": [)" + std::to_string(w) + "," +
           std::to_string(h) + "]}" + (components.empty() ? "" : ", " + components) + R"(], "children": [)" +
           children + "]}";
}

inline std::string Image(float r, float g, float b, float a = 1) {
    return R"({"type": "UIImage", "color": [)" + std::to_string(r) + "," + std::to_string(g) + "," +
           std::to_string(b) + "," + std::to_string(a) + "]}";
}

// A canvas at the reference resolution 1080 x 1920 (scale 1 on the harness's default screen).
inline std::string Canvas(const std::string& children, const std::string& components = "") {
    return R"({"name": "Canvas", "components": [{"type": "Canvas"})" +
           (components.empty() ? "" : ", " + components) + R"(], "children": [)" + children + "]}";
}

}  // namespace uitest
