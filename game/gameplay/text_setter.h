#pragma once
// Shows one text of its table, chosen by number, in a text drawn in the level.

#include <cstdint>

#include "engine/core/component.h"
#include "engine/render/world_text.h"
#include "game/gameplay/string_by_id.h"

namespace game {

class TextSetter : public engine::Component {
  public:
    engine::Ref<engine::WorldText> text;
    StringById stringById;

    // An id missing from the table is an error (logged by the engine); the text stays.
    void Set(int32_t id);
    void OnValidate() override;
};

}  // namespace game
