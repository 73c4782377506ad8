/*
 * Words the messages for Guard and the access checks: one function logs a caught exception, the
 * others throw.
 */
#include "engine/core/guard.h"

namespace engine {

void ReportException(std::string_view where, const std::exception* e) {
    std::string line(where);
    line += ": ";
    line += e ? e->what() : "unknown exception";
    log::Error(line);
}

void ThrowIndexError(std::size_t index, std::size_t size) {
    // At passes this value for a negative index, so the original number cannot be shown.
    if (index == static_cast<std::size_t>(-1))
        throw IndexError("index out of range: negative index (size " + std::to_string(size) + ")");
    throw IndexError("index out of range: " + std::to_string(index) + " (size " + std::to_string(size) + ")");
}

void ThrowMissing(std::string_view what) { throw std::runtime_error("missing reference: " + std::string(what)); }

}  // namespace engine
