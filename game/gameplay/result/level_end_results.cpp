/*
 * Passes the end of the level on to the LevelManager, which ignores a second end.
 */
#include "game/gameplay/result/level_end_results.h"

#include "game/gameplay/level_manager.h"

namespace game {

void Win::Happen() {
    LevelManager::Instance()->Win();
}

void Lose::Happen() {
    LevelManager::Instance()->Lose();
}

// ResultSequence looks for these two types in its last result to choose the sound it starts with.
static engine::TypeRegistration<Win> winRegistration("Win", [](auto& t) {
    t.Describe("The result that wins the level.");
    t.template Base<Result>();
});
static engine::TypeRegistration<Lose> loseRegistration("Lose", [](auto& t) {
    t.Describe("The result that loses the level.");
    t.template Base<Result>();
});

}  // namespace game
