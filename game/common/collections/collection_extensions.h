#pragma once
// Small helpers over lists. Index errors (an empty list's last element, a swap out of range,
// rotating an empty list) are logged errors through the engine's checked access, never undefined
// behaviour.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

#include "engine/core/guard.h"
#include "engine/core/random.h"

namespace game::CollectionExtensions {

template <class T>
bool IsNullOrEmpty(const std::vector<T>* list) {
    return list == nullptr || list->empty();
}
template <class T>
bool IsNullOrEmpty(const std::vector<T>& list) {
    return list.empty();
}

template <class T>
void Swap(std::vector<T>& list, int32_t indexA, int32_t indexB) {
    T b = engine::At(list, indexB);
    T a = engine::At(list, indexA);
    list[static_cast<size_t>(indexA)] = std::move(b);
    list[static_cast<size_t>(indexB)] = std::move(a);
}

// Fisher-Yates from the end, with a fresh generator and a new automatic seed on every call; the
// engine's shared random source is not touched.
template <class T>
void Shuffle(std::vector<T>& ts) {
    size_t n = ts.size();
    if (n <= 1) return;
    std::mt19937 generator{std::random_device{}()};
    while (n > 1) {
        size_t j = std::uniform_int_distribution<size_t>(0, n - 1)(generator);
        --n;
        std::swap(ts[j], ts[n]);
    }
}

template <class T>
T& Last(std::vector<T>& ts) {
    return engine::At(ts, static_cast<long long>(ts.size()) - 1);
}
template <class T>
const T& Last(const std::vector<T>& ts) {
    return engine::At(ts, static_cast<long long>(ts.size()) - 1);
}

// Rotates to the right by `position` places (negative: to the left).
template <class T>
void Rotate(std::vector<T>& list, int32_t position) {
    int32_t n = static_cast<int32_t>(list.size());
    int32_t p = n > 0 ? position % n : position;
    if (p == 0) return;
    // Widened first: the magnitude of INT32_MIN is not an int32_t.
    if (n == 0) engine::ThrowIndexError(static_cast<size_t>(std::abs(static_cast<int64_t>(p))), 0);
    std::reverse(list.begin(), list.end());
    if (p < 0) p += n;
    std::reverse(list.begin(), list.begin() + p);
    std::reverse(list.begin() + p, list.end());
}

namespace detail {
template <class T>
void GenerateCombinations(const std::vector<T>& list, int32_t k, size_t startIndex, std::vector<T>& current,
                          std::vector<std::vector<T>>& result) {
    if (static_cast<int32_t>(current.size()) == k) {
        result.push_back(current);
        return;
    }
    for (size_t i = startIndex; i < list.size(); ++i) {
        current.push_back(list[i]);
        GenerateCombinations(list, k, i + 1, current, result);
        current.pop_back();
    }
}
}  // namespace detail

// Every k-element combination, in lexicographic order of positions; each a fresh list.
template <class T>
std::vector<std::vector<T>> GetCombinations(const std::vector<T>& list, int32_t k) {
    std::vector<std::vector<T>> result;
    if (k < 0) return result;
    std::vector<T> current;
    detail::GenerateCombinations(list, k, 0, current, result);
    return result;
}

// An index picked with probability weight / total; uniform when every weight is 0.
int32_t SelectWeightedRandomIndex(const std::vector<int32_t>& probabilities);

}  // namespace game::CollectionExtensions
