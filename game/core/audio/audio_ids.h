#pragma once
// The music tracks and sound effects the game plays, each picked by id from the audio manager's maps.

#include <cstdint>

namespace game {

enum class MusicId : int32_t { None = -1, Home = 0, Win = 1, Lose = 2 };

// Refused: a drop that nothing takes; LevelStart: the title card as a level begins;
// ChapterComplete: the chapter-complete popup; Collect: an item collected into view.
enum class SoundId : int32_t {
    None = -1,
    ClickButton = 0,
    ClickItem = 1,
    Popup = 2,
    False = 3,
    True = 4,
    Refused = 5,
    LevelStart = 6,
    ChapterComplete = 7,
    Collect = 8,
};

}  // namespace game
