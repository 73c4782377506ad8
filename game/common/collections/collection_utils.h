#pragma once
// Joining lists.

#include <vector>

namespace game::CollectionUtils {

// One new list with the elements of every list, lists in argument order.
template <class T, class... Lists>
std::vector<T> ConcatenateLists(const std::vector<T>& first, const Lists&... rest) {
    std::vector<T> result;
    result.reserve(first.size() + (rest.size() + ... + 0));
    result.insert(result.end(), first.begin(), first.end());
    (result.insert(result.end(), rest.begin(), rest.end()), ...);
    return result;
}

}  // namespace game::CollectionUtils
