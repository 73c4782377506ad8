/*
 * Builds longer places from shorter ones; at the file's root, where the path is empty, Member adds
 * no dot.
 */
#include "game/content_check/place.h"

namespace game::content_check {

Place Place::Member(std::string_view name) const {
    return {file, jsonPath.empty() ? std::string(name) : jsonPath + "." + std::string(name)};
}

Place Place::Element(size_t index) const {
    return {file, jsonPath + "[" + std::to_string(index) + "]"};
}

}  // namespace game::content_check
