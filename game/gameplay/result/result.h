#pragma once
// One thing a level does in answer to the player, as data: a polymorphic value inside a
// ResultSequence. It happens `interval` seconds after the result before it.

#include "engine/core/reflect.h"

namespace game {

class Result : public engine::PolyValue {
  public:
    static constexpr float kDefaultInterval = 0.25f;

    float interval = kDefaultInterval;

    float Interval() const { return interval; }
    virtual void Happen() = 0;
};

}  // namespace game
