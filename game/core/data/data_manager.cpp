/*
 * Reads the stored text into a record once, repairs values that cannot be used, and publishes the
 * result as the instance the game works on. Saving writes that same object back and does nothing
 * until loading has finished. Repairs touch only the record in memory; the original text is set
 * aside under its own keys before a later save replaces the main one.
 */
#include "game/core/data/data_manager.h"

#include "engine/content/record_json.h"
#include "engine/core/log.h"
#include "engine/runtime/engine.h"
#include "engine/store/kv_store.h"
#include "game/core/config_manager.h"
#include "game/core/data/level_range.h"

namespace game {

namespace {

// Age 0 is the newest text under the bare key; age 2 gives "GameData.damaged.2".
std::string DamagedKeyOf(int age) {
    return age == 0 ? DataManager::DamagedKey : DataManager::DamagedKey + ("." + std::to_string(age));
}

// Keeps `text` as the newest damaged record and moves the ones kept before one place down.
void KeepDamaged(engine::KeyValueStore& store, const std::string& text) {
    // Goes from the oldest place to the newest, so each text is copied on before it is
    // overwritten: ".2" to ".3", ".1" to ".2", then the bare key to ".1". An empty place is passed
    // down as a deletion, which keeps a stale text from staying behind.
    for (int age = DataManager::OlderDamagedKept; age >= 1; --age) {
        if (std::optional<std::string> newer = store.Get(DamagedKeyOf(age - 1)))
            store.Set(DamagedKeyOf(age), *newer);
        else
            store.Delete(DamagedKeyOf(age));
    }
    store.Set(DamagedKeyOf(0), text);
}

// A stock below none would show as a negative count on the hint button, which offers the
// rewarded refill only to an empty stock: it becomes empty.
std::vector<std::string> RepairHintStock(GameData& d) {
    if (d.HintAmount >= 0) return {};
    std::string line =
        "The saved game record's HintAmount " + std::to_string(d.HintAmount) + " is below 0; it becomes 0";
    d.HintAmount = 0;
    return {line};
}

}  // namespace

void DataManager::LoadData() {
    // A second load would replace the record in use and lose its unsaved progress.
    if (isLoaded) return;
    engine::KeyValueStore& store = engine::Engine::Current().Prefs();
    auto record = std::make_shared<GameData>();
    if (std::optional<std::string> text = store.Get(Key)) {
        engine::RecordReadResult result = engine::RecordFromJson(*record, *text);
        bool changed = !result.ok;
        if (!result.ok) {
            engine::log::Error(std::string("The saved game record is damaged (") + result.error + "); it was kept as \"" +
                               DamagedKey + "\" and a new record was started");
            // Drops the object handed to the failed read, so no field it may have filled is kept.
            record = std::make_shared<GameData>();
        }
        for (const auto& w : result.warnings) {
            engine::log::Warning("The saved game record has a wrong value, the field keeps its default: " + w);
            changed = true;
        }
        // Needs the configuration manager to exist already, as its instance is used without a
        // test.
        std::vector<std::string> changes =
            BringIntoConfiguredLevels(*record, ConfigManager::Instance()->LevelAmount);
        for (std::string& change : RepairHintStock(*record)) changes.push_back(std::move(change));
        for (const auto& change : changes) {
            engine::log::Warning(change);
            changed = true;
        }
        // The kept text goes to the device with the next save, together with the record read from it.
        if (changed) {
            // Called once per load however many values changed, so one bad record takes up one
            // place.
            KeepDamaged(store, *text);
            if (result.ok)
                engine::log::Warning(std::string("The saved game record was read with changes; its original text "
                                                 "was kept as \"") +
                                     DamagedKey + "\"");
        }
    }
    gameData = record;
    // Both pointers share one object, so changes made through GameData::Instance() are what
    // SaveData writes.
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
    // Saves on entering the pause only; coming back from it writes nothing.
    if (paused && isLoaded) SaveData();
}

void DataManager::OnAppQuit() {
    if (isLoaded) SaveData();
}

static engine::TypeRegistration<DataManager> registration("DataManager", [](auto& t) {
    t.Describe("Loads the saved record at the start and saves it at scene switches, pauses and quitting (on "
               "the core object).");
    t.Op("LoadData", &DataManager::LoadData);
    t.Op("SaveData", &DataManager::SaveData);
});

}  // namespace game
