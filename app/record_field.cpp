#include "app/record_field.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "app/run.h"
#include "engine/content/record_json.h"
#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/runtime/engine.h"
#include "engine/store/kv_store.h"
#include "game/core/data/data_manager.h"
#include "game/core/data/game_data.h"
#include "game/core/data/level_range.h"
#include "game/load/run_start.h"

namespace app {

bool SetRecordField(engine::KeyValueStore& store, const std::string& key, const std::string& field,
                    const std::string& value, const std::vector<int32_t>& levelAmount, std::string& error) {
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
    auto record = nlohmann::ordered_json::parse(text, nullptr, false);
    if (!record.is_object()) {
        error = "the saved " + key + " is not a record; set it whole with: trinkit prefs set " + key + " '{...}'";
        return false;
    }
    const std::string named = key + "." + field;
    // Bytes that are not UTF-8 are no text at all: written as JSON they would be lost or changed.
    using Json = nlohmann::ordered_json;
    if (Json(value).dump(-1, ' ', false, Json::error_handler_t::ignore) !=
        Json(value).dump(-1, ' ', false, Json::error_handler_t::replace)) {
        error = "the value for " + named + " is not text (its bytes are not UTF-8)";
        return false;
    }
    auto parsed = nlohmann::ordered_json::parse(value, nullptr, false);
    if (parsed.is_discarded()) parsed = value;  // a bare word reads as a text, and is refused below
    nlohmann::ordered_json change = nlohmann::ordered_json::object();
    change[field] = parsed;
    game::GameData probe;
    engine::RecordReadResult read = engine::RecordFromJson(probe, change.dump());
    if (!read.ok || !read.warnings.empty()) {
        error = "'" + value + "' is not a value for " + named +
                (read.warnings.empty() ? "" : " (" + read.warnings.front() + ")");
        return false;
    }
    // The next run reads the record with the levels the game declares: a change that reading would
    // undo (a level that does not exist) is refused. What it would undo already, elsewhere in the
    // saved record, is left to it.
    auto repairs = [&](const std::string& recordText) {
        game::GameData reading;
        engine::RecordFromJson(reading, recordText);
        return game::BringIntoConfiguredLevels(reading, levelAmount);
    };
    const std::vector<std::string> before = repairs(text);
    record[field] = parsed;
    const std::string changed = record.dump();
    for (const std::string& repair : repairs(changed))
        if (std::find(before.begin(), before.end(), repair) == before.end()) {
            error = "'" + value + "' is not a value for " + named + ": the next run would not keep it (" + repair + ")";
            return false;
        }
    store.Set(key, changed);
    return true;
}

std::vector<int32_t> GameLevels() {
    engine::EngineSettings settings;
    settings.contentDirs = {BuiltInContentDir()};
    settings.headless = true;
    settings.openStore = false;
    const bool wasEnabled = engine::log::StderrEnabled();
    engine::log::SetStderrEnabled(false);  // a broken core template says so in the runs themselves
    std::vector<int32_t> levels;
    {
        engine::Engine engine(settings);
        levels = game::DeclaredLevels(engine.GetResources());
    }
    engine::log::SetStderrEnabled(wasEnabled);
    return levels;
}

}  // namespace app
