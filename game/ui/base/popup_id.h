#pragma once
// The popups of the game. Each is loaded from the resource "Popup" + its value name ("PopupWin").

#include <cstdint>

namespace game {

enum class PopupId : int32_t {
    None = -1,
    Win = 0,
    Lose = 1,
    Chapters = 2,
    Settings = 3,
    CollectItem = 4,
    LevelTitle = 5,
    Hint = 6,
    ConfirmBackHome = 7,
    Internet = 8,
    ChapterComplete = 9,
};

}  // namespace game
