/*
 * Converts between "C-L" text and zero-based indices: "1-4" parses to chapter 0, level 3, and
 * those print as "1-4" again.
 */
#include "app/level_name.h"

#include <charconv>
#include <cstdint>

namespace app {

namespace {

// A whole number from 1 up to the largest index + 1, in plain digits.
std::optional<int32_t> CountedFromOne(std::string_view digits) {
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
    int64_t n = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    // Reading into 64 bits lets 2147483648 parse and then fail the range test, while longer
    // overflowing runs fail through ec.
    if (ec != std::errc() || end != digits.data() + digits.size() || n < 1 || n > INT32_MAX) return std::nullopt;
    return static_cast<int32_t>(n - 1);
}

}  // namespace

std::optional<game::LevelPosition> ParseLevelName(const std::string& text) {
    size_t dash = text.find('-');
    if (dash == std::string::npos) return std::nullopt;
    // The split is at the first dash, so "1-2-3" leaves "2-3", which the digit test refuses.
    auto chapter = CountedFromOne(std::string_view(text).substr(0, dash));
    auto level = CountedFromOne(std::string_view(text).substr(dash + 1));
    if (!chapter || !level) return std::nullopt;
    return game::LevelPosition{*chapter, *level};
}

std::string LevelName(game::LevelPosition level) {
    return std::to_string(int64_t{level.chapter} + 1) + "-" + std::to_string(int64_t{level.level} + 1);
}

}  // namespace app
