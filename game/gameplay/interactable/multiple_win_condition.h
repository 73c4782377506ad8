#pragma once
// Counts satisfied conditions down from `amount` and fires once, when the count reaches 0.

#include <cstdint>

#include "engine/core/callback_list.h"
#include "engine/core/component.h"

namespace game {

class MultipleWinCondition : public engine::Component {
  public:
    int32_t amount = 0;
    engine::CallbackList<> onAllSatisfy;

    void OnSatisfy();
};

}  // namespace game
