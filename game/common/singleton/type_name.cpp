/*
 * Finds a type's short name: the type registry's name if it is registered, otherwise the demangled
 * C++ name without its namespaces.
 */
#include "game/common/singleton/type_name.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace game {

std::string SimpleTypeName(const std::type_info& type) {
    if (const engine::TypeInfo* t = engine::TypeRegistry::Get().Find(std::type_index(type))) return t->Name();
    int status = 0;
    // __cxa_demangle allocates its result with malloc, so it must be released with free.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                     std::free);
    std::string name = status == 0 && demangled ? demangled.get() : type.name();
    size_t colon = name.rfind("::");
    return colon == std::string::npos ? name : name.substr(colon + 2);
}

}  // namespace game
