#pragma once
// JSON text of plain records, by public field name (the fields the type registry lists).
// Writing is compact, in field order, with true/false and integers. Reading accepts any member
// order, ignores unknown members and leaves missing ones at their defaults; a member whose value
// has the wrong type also leaves its field at the default and is reported as a warning.

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/reflect.h"

namespace engine {

struct RecordReadResult {
    bool ok = false;                    // false: the text is not a JSON object (nothing was read)
    std::string error;                  // why, when not ok
    std::vector<std::string> warnings;  // members that were ignored because of their value
};

std::string RecordToJson(const TypeInfo& type, const void* record);
RecordReadResult RecordFromJson(const TypeInfo& type, void* record, std::string_view text);

template <class T>
std::string RecordToJson(const T& record) {
    const TypeInfo* t = TypeRegistry::Get().Find<T>();
    return t ? RecordToJson(*t, &record) : std::string();
}

template <class T>
RecordReadResult RecordFromJson(T& record, std::string_view text) {
    const TypeInfo* t = TypeRegistry::Get().Find<T>();
    if (!t) return {false, "the record type is not registered", {}};
    return RecordFromJson(*t, &record, text);
}

}  // namespace engine
