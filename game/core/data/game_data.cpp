/*
 * Holds the run's single record in a static shared pointer and offers two ways to reach it:
 * Instance for callers that can cope with null, Required for those that cannot. SetInstance has to
 * run before either finds a record.
 */
#include "game/core/data/game_data.h"

#include <ostream>
#include <stdexcept>

#include "engine/content/record_json.h"
#include "engine/core/log.h"
#include "engine/core/reflect.h"

namespace game {

GameData* GameData::Instance() {
    if (!instance) {
        engine::log::Error("Instance is null");
        return nullptr;
    }
    return instance.get();
}

// The record held before is released here unless someone else shares it, so raw pointers from
// Instance should not be kept across this call.
void GameData::SetInstance(std::shared_ptr<GameData> record) { instance = std::move(record); }

GameData& GameData::Required() {
    GameData* d = Instance();
    // Instance has already logged its own error by the time this throws.
    if (!d) throw std::runtime_error("the game record is not loaded");
    return *d;
}

void PrintTo(const GameData& data, std::ostream* os) { *os << engine::RecordToJson(data); }

static engine::TypeRegistration<GameData> registration("GameData", [](auto& t) {
    t.Describe("The saved record of progress and settings (the saved key GameData).");
    t.Field("IsDoneChapter2", &GameData::IsDoneChapter2);
    t.Field("CurrentChapterIndex", &GameData::CurrentChapterIndex);
    t.Field("CurrentLevelIndex", &GameData::CurrentLevelIndex);
    t.Field("SelectedChapterIndex", &GameData::SelectedChapterIndex);
    t.Field("SelectedLevelIndex", &GameData::SelectedLevelIndex);
    t.Field("CurrentChapter1LevelIndex", &GameData::CurrentChapter1LevelIndex);
    t.Field("FailCount", &GameData::FailCount);
    t.Field("IsAudioEnabled", &GameData::IsAudioEnabled);
    t.Field("IsVibrationEnabled", &GameData::IsVibrationEnabled);
    t.Field("HintAmount", &GameData::HintAmount);
});

}  // namespace game
