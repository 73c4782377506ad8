#pragma once
// The results that end the level: a win and a loss.

#include "game/gameplay/result/result.h"

namespace game {

class Win : public Result {
  public:
    void Happen() override;
};

class Lose : public Result {
  public:
    void Happen() override;
};

}  // namespace game
