#pragma once
// A result that invokes a callback list (another sequence, switching objects, ...).

#include "engine/core/callback_list.h"
#include "game/gameplay/result/result.h"

namespace game {

class CallbackResult : public Result {
  public:
    engine::CallbackList<> onHappen;

    void Happen() override { onHappen.Invoke(); }
};

}  // namespace game
