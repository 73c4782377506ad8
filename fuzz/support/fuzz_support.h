#pragma once
// What every fuzz target shares: a broken property stops the program with a message that names it
// (libFuzzer then keeps the input as a crash), and the targets' common set-up.

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/codecs.h"

namespace fuzz {

// The input as text (the parsers read text; bytes that are not UTF-8 stay as they are).
inline std::string_view AsText(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// Writes "property broken: WHAT" and the first part of the input to stderr, then aborts.
[[noreturn]] void Broken(const std::string& what, std::string_view input);

// Checks a property; `what` is said when it does not hold.
inline void Expect(bool holds, const std::string& what, std::string_view input) {
    if (!holds) Broken(what, input);
}

// Where a content problem is: file and JSON path, seen in the problem itself.
using Place = std::pair<std::string_view, std::string_view>;
// The places of the errors among `problems` (which must outlive them).
std::set<Place> ErrorPlaces(const std::vector<engine::ContentProblem>& problems);

// The game's own content folder (the build's source tree), which targets load from.
const char* GameContentDir();

}  // namespace fuzz
