/*
 * Keeps the active elements in joining order and lays the whole row out again whenever one joins
 * or leaves. Elements call in from their own enable and disable, and Reorder reads their sizes
 * back.
 */
#include "game/gameplay/item_tray/sprite_horizontal_group.h"

#include <algorithm>

#include "engine/core/reflect.h"
#include "engine/core/transform.h"
#include "game/common/extensions/transform_extensions.h"
#include "game/gameplay/item_tray/sprite_horizontal_element.h"

namespace game {

bool SpriteHorizontalGroup::CanCollectMore() const {
    // True with 3 entries, false with 4. OnElementEnabled does not check this limit, so callers
    // have to ask first.
    return static_cast<int32_t>(elements.size()) < max;
}

bool SpriteHorizontalGroup::Contains(const SpriteHorizontalElement& element) const {
    return std::any_of(elements.begin(), elements.end(), [&](const auto& e) { return e == &element; });
}

void SpriteHorizontalGroup::OnElementEnabled(SpriteHorizontalElement& element) {
    // A second entry for the same element would take up two slots in the row.
    if (Contains(element)) return;
    elements.emplace_back(&element);
    Reorder();
}

void SpriteHorizontalGroup::OnElementDisabled(SpriteHorizontalElement& element) {
    auto it = std::find_if(elements.begin(), elements.end(), [&](const auto& e) { return e == &element; });
    if (it == elements.end()) return;
    elements.erase(it);
    Reorder();
}

// x is the left edge of the next element, and each is placed by its centre. Widths 1 and 2 with
// spacing 0.5 give centres 0.5 and 2.5.
void SpriteHorizontalGroup::Reorder() {
    float x = 0;
    for (const auto& ref : elements) {
        SpriteHorizontalElement* e = ref.Get();
        if (!e) continue;  // destroyed without being switched off first
        float w = e->GetSize().x;
        TransformExtensions::ChangeLocalPositionX(e->MyTransform(), x + w / 2);
        x += w + spacing;
    }
}

static engine::TypeRegistration<SpriteHorizontalGroup> registration("SpriteHorizontalGroup", [](auto& t) {
    t.Describe("The item bar: lays its active entries out in a row, and holds at most max of them.");
    t.Field("spacing", &SpriteHorizontalGroup::spacing);
});

}  // namespace game
