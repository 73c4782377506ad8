#pragma once
// Where something was written in content: a file and a JSON path inside it
// ("templates/levels/chapter1/Level_2.json", "children[3].components[1].id").

#include <cstddef>
#include <string>
#include <string_view>

namespace game::content_check {

struct Place {
    std::string file;
    std::string jsonPath;

    // The place of a member or an element below this one.
    Place Member(std::string_view name) const;
    Place Element(size_t index) const;
};

}  // namespace game::content_check
