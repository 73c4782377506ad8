#include "game/core/data/data_manager.h"

#include "engine/engine.h"
#include "engine/kv_store.h"
#include "engine/log.h"
#include "engine/record_json.h"

namespace game {

void DataManager::LoadData() {
    if (isLoaded) return;
    engine::KeyValueStore& store = engine::Engine::Current().Prefs();
    auto record = std::make_shared<GameData>();
    if (std::optional<std::string> text = store.Get(Key)) {
        engine::RecordReadResult result = engine::RecordFromJson(*record, *text);
        if (!result.ok) {
            // Keep the damaged text beside the new record; it goes to the device with the next save.
            store.Set(DamagedKey, *text);
            engine::log::Error(std::string("The saved game record is damaged (") + result.error + "); it was kept as \"" +
                               DamagedKey + "\" and a new record was started");
            record = std::make_shared<GameData>();
        }
        for (const auto& w : result.warnings)
            engine::log::Warning("The saved game record has a wrong value, the field keeps its default: " + w);
    }
    gameData = record;
    GameData::SetInstance(record);
    isLoaded = true;
}

void DataManager::SaveData() {
    if (!isLoaded) return;
    engine::KeyValueStore& store = engine::Engine::Current().Prefs();
    store.Set(Key, engine::RecordToJson(*gameData));
    store.Save();
}

void DataManager::OnAppPause(bool paused) {
    if (paused && isLoaded) SaveData();
}

void DataManager::OnAppQuit() {
    if (isLoaded) SaveData();
}

static engine::TypeRegistration<DataManager> registration("DataManager", [](auto& t) {
    t.Op("LoadData", &DataManager::LoadData);
    t.Op("SaveData", &DataManager::SaveData);
});

}  // namespace game
