/*
 * Walks a JSON path and the parsed file side by side, copying the path's text and adding the name
 * of each array element passed that is an object with a text "name".
 */
#include "engine/content/named_path.h"

#include <cstddef>
#include <string_view>

namespace engine {

std::string WithObjectNames(const nlohmann::json& file, const std::string& jsonPath) {
    std::string out;
    const nlohmann::json* at = &file;
    size_t i = 0;
    while (i < jsonPath.size()) {
        if (jsonPath[i] == '[') {
            size_t close = jsonPath.find(']', i);
            // An unclosed bracket ends the walk with the rest copied.
            if (close == std::string::npos) return out + jsonPath.substr(i);
            std::string_view digits(jsonPath.data() + i + 1, close - i - 1);
            out += jsonPath.substr(i, close + 1 - i);
            i = close + 1;
            size_t index = 0;
            // Fewer than ten digits keeps std::stoul in range: the largest index tried is
            // 999999999.
            bool number = !digits.empty() && digits.size() < 10 && digits.find_first_not_of("0123456789") == std::string_view::npos;
            if (number) index = std::stoul(std::string(digits));
            // Null from the first step the file does not have, and null it stays, so the remaining
            // text is copied without names.
            at = at && number && at->is_array() && index < at->size() ? &(*at)[index] : nullptr;
            if (at && at->is_object()) {
                auto name = at->find("name");
                if (name != at->end() && name->is_string()) out += "(" + name->get<std::string>() + ")";
            }
            continue;
        }
        if (jsonPath[i] == '.') {
            out += '.';
            ++i;
            continue;
        }
        size_t end = jsonPath.find_first_of(".[", i);
        if (end == std::string::npos) end = jsonPath.size();
        std::string member = jsonPath.substr(i, end - i);
        out += member;
        i = end;
        if (at && at->is_object()) {
            auto it = at->find(member);
            at = it == at->end() ? nullptr : &*it;
        } else {
            at = nullptr;
        }
    }
    return out;
}

}  // namespace engine
