#pragma once
// game/gameplay/item_tray: the row that a level's collected items line up in: the group (below)
// and its elements (sprite_horizontal_element.h).
//
// The item bar: lays its active elements out in a row from local x 0 to the right, in the order
// they became active, and closes the gap when one goes away. It holds at most `max` elements
// for the purpose of CanCollectMore.

#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace game {

class SpriteHorizontalElement;

class SpriteHorizontalGroup : public engine::Component {
  public:
    static constexpr int32_t max = 4;
    float spacing = 0.5f;

    bool CanCollectMore() const;
    void OnElementEnabled(SpriteHorizontalElement& element);
    void OnElementDisabled(SpriteHorizontalElement& element);
    const std::vector<engine::Ref<SpriteHorizontalElement>>& Elements() const { return elements; }

  private:
    void Reorder();
    bool Contains(const SpriteHorizontalElement& element) const;

    std::vector<engine::Ref<SpriteHorizontalElement>> elements;
};

}  // namespace game
