#pragma once
// The simple class name of a game type, as the type registry knows it ("AudioManager").

#include <string>
#include <typeinfo>

#include "engine/core/reflect.h"

namespace game {

std::string SimpleTypeName(const std::type_info& type);

template <class T>
std::string SimpleTypeName() {
    return SimpleTypeName(typeid(T));
}

}  // namespace game
