#pragma once
// An object built from parts: counts the parts that arrive and fires once, on the last one.

#include <cstdint>

#include "engine/core/callback_list.h"
#include "engine/core/component.h"

namespace game {

class Assemblable : public engine::Component {
  public:
    int32_t componentAmount = 0;
    engine::CallbackList<> onComplete;

    void OnAssemble();
    int32_t Amount() const { return amount; }

  private:
    int32_t amount = 0;
};

// A part of an Assemblable: every time its object becomes active it counts as arrived.
class AssemblableComponent : public engine::Component {
  public:
    engine::Ref<Assemblable> assemblable;

    void OnEnable() override;
};

}  // namespace game
