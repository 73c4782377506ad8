#pragma once
// `trinkit prefs set-field GameData FIELD VALUE`: changes one field of the saved record and keeps
// the rest, so that a designer need not write the whole record by hand.

#include <cstdint>
#include <string>
#include <vector>

namespace engine {
class KeyValueStore;
}

namespace app {

// Sets the field in the record under `key` (the record of defaults when none is saved yet);
// false with the reason, and the store untouched, for a key that holds no record, an unknown
// field, a value that is not text, or a value that the next run would not read as it is: one of
// the wrong type, or a level outside those of `levelAmount` (the levels that the game declares).
// The value is checked by the rules of the record's own reading.
bool SetRecordField(engine::KeyValueStore& store, const std::string& key, const std::string& field,
                    const std::string& value, const std::vector<int32_t>& levelAmount, std::string& error);

// The levels that the game's own content declares, as the next run reads them.
std::vector<int32_t> GameLevels();

}  // namespace app
