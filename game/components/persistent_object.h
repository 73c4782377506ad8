#pragma once
// Keeps its object (with its root) alive across scene loads from the moment it is created.

#include "engine/core/component.h"

namespace game {

class PersistentObject : public engine::Component {
  public:
    void OnCreate() override;
};

}  // namespace game
