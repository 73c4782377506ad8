#pragma once
// A table of texts by number, stored in content as two parallel lists.

#include <cstdint>
#include <string>

#include "game/common/serialized_dictionary/serialized_dictionary.h"

namespace game {

class StringById : public SerializedDictionary<int32_t, std::string> {};

}  // namespace game
