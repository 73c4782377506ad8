#pragma once
// Every call from the engine into game code goes through Guard: an exception becomes an error
// line in the log and the caller carries on. Checked access (At) turns an index error of the
// game's rules into such an exception instead of undefined behaviour.

#include <cstddef>
#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/core/log.h"

namespace engine {

class IndexError : public std::out_of_range {
public:
    using std::out_of_range::out_of_range;
};

void ReportException(std::string_view where, const std::exception* e);

template <class F>
bool Guard(std::string_view where, F&& f) {
    try {
        f();
        return true;
    } catch (const std::exception& e) {
        ReportException(where, &e);
    } catch (...) {
        ReportException(where, nullptr);
    }
    return false;
}

[[noreturn]] void ThrowIndexError(std::size_t index, std::size_t size);

template <class C>
decltype(auto) At(C& container, std::size_t index) {
    if (index >= container.size()) ThrowIndexError(index, container.size());
    return container[index];
}

template <class C>
decltype(auto) At(C& container, long long index) {
    if (index < 0) ThrowIndexError(static_cast<std::size_t>(-1), container.size());
    return At(container, static_cast<std::size_t>(index));
}

template <class C>
decltype(auto) At(C& container, int index) {
    return At(container, static_cast<long long>(index));
}

// Throws when a reference that the game's rules require is empty.
[[noreturn]] void ThrowMissing(std::string_view what);

}  // namespace engine
