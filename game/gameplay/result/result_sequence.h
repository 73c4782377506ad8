#pragma once
// game/gameplay/result: what a level does in answer to the player: sequences (below) of results
// (result.h) that fade, move, turn and scale objects, invoke callback lists, and end the level
// (Win, Lose in level_end_results.h).
//
// An ordered list of results played one after the other, each after its own interval. The
// sequence runs on the scene's RoutineHost, so switching its own object off does not stop it.

#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "game/gameplay/result/result.h"

namespace game {

class ResultSequence : public engine::Component {
  public:
    std::vector<std::unique_ptr<Result>> results;

    // Plays the sequence; each call starts a run of its own. A call made while a run of this
    // sequence is still in its first step (it reached itself, directly or through other sequences,
    // without a wait between) starts the new run on the next frame instead, so that a sequence that
    // restarts itself loops once a frame rather than without end inside one frame.
    void Happen();

  private:
    static engine::Routine Play(engine::Ref<ResultSequence> sequence);
    static engine::Routine HappenNextFrame(engine::Ref<ResultSequence> sequence);

    // Runs of this sequence that are in their first step, which runs inside Happen().
    int startingRuns = 0;
};

}  // namespace game
