#pragma once
// An ordered list of results played one after the other, each after its own interval. The
// sequence runs on the scene's RoutineHost, so switching its own object off does not stop it.

#include <memory>
#include <vector>

#include "engine/component.h"
#include "engine/routine.h"
#include "game/gameplay/result/result.h"

namespace game {

class ResultSequence : public engine::Component {
  public:
    std::vector<std::unique_ptr<Result>> results;

    // Plays the sequence; each call starts a run of its own.
    void Happen();

  private:
    static engine::Routine Play(engine::Ref<ResultSequence> sequence);
};

}  // namespace game
