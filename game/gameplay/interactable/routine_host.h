#pragma once
// The scene's host for routines that must outlive the object that started them (a sequence
// whose own object is switched off by one of its results, a collectable waiting for its popup).
// It belongs to the current scene and goes with it, and its routines with it.

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace game {

class RoutineHost : public engine::Component {
  public:
    // The host of the current scene, made on first use.
    static RoutineHost& Instance();

  private:
    static inline engine::Ref<RoutineHost> instance;
};

}  // namespace game
