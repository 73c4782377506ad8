// The saved record: any text stored under "GameData" goes through the game's own reading
// (DataManager::LoadData, with the levels the game's content declares), is saved, and is read again.
// Properties:
// - the saved text is the record that was read, written out;
// - a text that was read with changes (not a record, a wrong value, a level that does not exist)
//   is kept whole under "GameData.damaged", and the log says why;
// - the saved text reads back as the same record, with no change and no message, and saves to the
//   same text again (a record read and written twice is stable).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/content/content.h"
#include "engine/content/record_json.h"
#include "engine/content/resources.h"
#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/runtime/engine.h"
#include "engine/store/kv_store.h"
#include "fuzz/support/fuzz_support.h"
#include "game/core/config_manager.h"
#include "game/core/data/data_manager.h"
#include "game/core/data/game_data.h"
#include "game/load/run_start.h"

namespace {

using game::DataManager;
using game::GameData;

engine::Engine* g_engine = nullptr;
std::vector<int32_t> g_levelAmount;

// A message about a wrong value names the field: "...keeps its default: FailCount: expected ...".
bool NamesItsField(const std::string& message) {
    // The start of the message only: another message may quote the stored text, which can say anything.
    const std::string lead = "The saved game record has a wrong value, the field keeps its default: ";
    if (message.rfind(lead, 0) != 0) return true;
    const std::string rest = message.substr(lead.size());
    for (const auto& f : engine::TypeRegistry::Get().Find<GameData>()->Fields())
        if (rest.rfind(f.name + ": ", 0) == 0) return true;
    return false;
}

struct Reading {
    std::optional<GameData> record;  // what the game holds after reading
    std::string saved;               // what it saved
    std::optional<std::string> damaged;
    std::vector<engine::LogEntry> messages;  // warnings and errors
};

// One run's reading and saving of the stored text `stored`, on a fresh store.
Reading ReadAndSave(const std::string& stored) {
    engine::KeyValueStore& store = g_engine->Prefs();
    store.DeleteAll();
    store.Set(DataManager::Key, stored);
    GameData::SetInstance(nullptr);

    Reading out;
    engine::LogCapture log;
    engine::SceneObject* core = engine::SceneObject::Create("core");
    core->AddComponent<game::ConfigManager>().LevelAmount = g_levelAmount;
    DataManager& manager = core->AddComponent<DataManager>();
    manager.LoadData();
    if (GameData* record = GameData::Instance()) out.record = *record;
    manager.SaveData();
    engine::DestroyImmediate(core);

    out.saved = store.Get(DataManager::Key).value_or("");
    out.damaged = store.Get(DataManager::DamagedKey);
    for (const auto& e : log.Entries())
        if (e.level != engine::LogLevel::Info) out.messages.push_back(e);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::log::SetStderrEnabled(false);
    engine::EngineSettings settings;
    settings.contentDirs = {fuzz::GameContentDir()};
    settings.openStore = false;  // a store in memory
    static engine::Engine engine(settings);
    g_engine = &engine;
    g_levelAmount = game::DeclaredLevels(engine.GetResources());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(fuzz::AsText(data, size));
    const Reading first = ReadAndSave(text);
    fuzz::Expect(first.record.has_value(), "after reading, the game holds a record", text);
    fuzz::Expect(first.saved == engine::RecordToJson(*first.record),
                 "the saved text is the record that was read", text);
    if (first.damaged) {
        fuzz::Expect(*first.damaged == text, "a text read with changes is kept whole as \"GameData.damaged\"",
                     text);
        fuzz::Expect(!first.messages.empty(), "a text read with changes is named in the log with why", text);
    }
    for (const auto& m : first.messages)
        fuzz::Expect(
            m.text.rfind("The saved game record", 0) == 0 && m.text.size() > 40 && NamesItsField(m.text),
            "each message about the record says what was wrong, and where: " + m.text, text);

    const Reading second = ReadAndSave(first.saved);
    fuzz::Expect(second.record == first.record, "the saved text reads back as the same record", text);
    fuzz::Expect(!second.damaged && second.messages.empty(),
                 "the saved text reads back with no change and no message" +
                     (second.messages.empty() ? std::string() : ": " + second.messages.front().text),
                 text);
    fuzz::Expect(second.saved == first.saved, "the record saves to the same text twice", text);
    return 0;
}
