#pragma once
// `trinkit prefs set-field GameData FIELD VALUE`: changes one field of the saved record and keeps
// the rest, so that a designer need not write the whole record by hand.

#include <string>

namespace engine {
class KeyValueStore;
}

namespace app {

// Sets the field in the record under `key` (the record of defaults when none is saved yet);
// false with the reason, and the store untouched, for a key that holds no record, an unknown
// field, a value of the wrong type or a saved text that is not a record.
bool SetRecordField(engine::KeyValueStore& store, const std::string& key, const std::string& field,
                    const std::string& value, std::string& error);

}  // namespace app
