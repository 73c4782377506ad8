#pragma once
// The description text of an enumeration value: the one its enumeration gives, or its name.
//
// An enumeration gives descriptions with a function found beside it (by argument lookup) that
// returns the text, or null for a value without one:
//   const char* Describe(MyEnum v) { return v == MyEnum::Fast ? "Runs at full speed" : nullptr; }

#include <string>
#include <type_traits>

#include "engine/core/reflect.h"

namespace game {

class EnumExtensions {
  public:
    template <class E>
    static std::string GetDescription(E value) {
        static_assert(std::is_enum_v<E>);
        if constexpr (requires {
                          { Describe(value) } -> std::convertible_to<const char*>;
                      }) {
            if (const char* text = Describe(value)) return text;
        }
        return engine::EnumName(value);
    }
};

}  // namespace game
