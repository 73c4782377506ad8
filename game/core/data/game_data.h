#pragma once
// game/core/data: the saved record (below), its reading and writing at the save points
// (DataManager), and the levels a record may point at (level_range.h).
//
// The saved record of progress and settings: one per run, reached through GameData::Instance().
// Level positions count from 0 (chapter index, level index).

#include <cstdint>
#include <iosfwd>
#include <memory>

namespace game {

// While the last chapter is not done, the first chapter counts this many levels.
inline constexpr int32_t kFirstChapterLevels = 10;

class GameData {
public:
    bool IsDoneChapter2 = false;
    int32_t CurrentChapterIndex = 0;
    int32_t CurrentLevelIndex = 0;
    int32_t SelectedChapterIndex = 0;
    int32_t SelectedLevelIndex = 0;
    int32_t CurrentChapter1LevelIndex = 0;
    int32_t FailCount = 0;
    bool IsAudioEnabled = true;
    bool IsVibrationEnabled = true;
    int32_t HintAmount = 1;

    bool operator==(const GameData&) const = default;

    // The record of this run, or null with the error "Instance is null" before it is loaded.
    static GameData* Instance();
    static void SetInstance(std::shared_ptr<GameData> record);
    // The record, or an exception (which the engine logs) when there is none: for code that cannot
    // go on without it.
    static GameData& Required();

private:
    static inline std::shared_ptr<GameData> instance;
};

// A record shows as its saved text (in test failures, for one).
void PrintTo(const GameData& data, std::ostream* os);

}  // namespace game
