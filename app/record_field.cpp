/*
 * Changes one member of a record kept as JSON text in the key-value store. The key and the field
 * are checked against the reflected record type, the saved text is parsed, and the new value is
 * tried on a scratch record; after that the member is replaced and the text stored. The store is
 * written in the last step, so a refusal at an earlier one leaves it as it was.
 */
#include "app/record_field.h"

#include <nlohmann/json.hpp>

#include "engine/content/record_json.h"
#include "engine/core/reflect.h"
#include "engine/store/kv_store.h"
#include "game/core/data/data_manager.h"
#include "game/core/data/game_data.h"

namespace app {

bool SetRecordField(engine::KeyValueStore& store, const std::string& key, const std::string& field,
                    const std::string& value, std::string& error) {
    if (key != game::DataManager::Key) {
        error = "set-field changes a field of the saved record " + std::string(game::DataManager::Key) + "; '" + key +
                "' is not a record";
        return false;
    }
    const engine::TypeInfo* type = engine::TypeRegistry::Get().Find<game::GameData>();
    if (!type) {
        error = "the record type is not registered";
        return false;
    }
    if (!type->FindField(field)) {
        std::string fields;
        for (const auto& f : type->Fields()) fields += (fields.empty() ? "" : ", ") + f.name;
        error = key + " has no field '" + field + "' (it has: " + fields + ")";
        return false;
    }
    // The saved text is changed in the one member: members this version does not know stay too.
    std::string text = store.Get(key).value_or(engine::RecordToJson(game::GameData{}));
    // Parsed without exceptions: broken text gives a discarded value, which fails the object test
    // below. The ordered type keeps the members in their saved order.
    auto record = nlohmann::ordered_json::parse(text, nullptr, false);
    if (!record.is_object()) {
        error = "the saved " + key + " is not a record; set it whole with: trinkit prefs set " + key + " '{...}'";
        return false;
    }
    auto parsed = nlohmann::ordered_json::parse(value, nullptr, false);
    if (parsed.is_discarded()) parsed = value;  // a bare word reads as a text, and is refused below
    nlohmann::ordered_json change = nlohmann::ordered_json::object();
    change[field] = parsed;
    // The value is read into a default record that is then thrown away. A read that fails or warns
    // means the value does not suit the field.
    game::GameData probe;
    engine::RecordReadResult read = engine::RecordFromJson(probe, change.dump());
    if (!read.ok || !read.warnings.empty()) {
        error = "'" + value + "' is not a value for " + key + "." + field +
                (read.warnings.empty() ? "" : " (" + read.warnings.front() + ")");
        return false;
    }
    // Replaces the member, or adds it when the saved text had none by that name.
    record[field] = parsed;
    store.Set(key, record.dump());
    return true;
}

}  // namespace app
