/*
 * Ties an object's active state to its place in the group's row: enabling adds it and disabling
 * removes it. The group in turn asks the element for its size and transform when it lays the row
 * out.
 */
#include "game/gameplay/item_tray/sprite_horizontal_element.h"

#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/core/scene_object.h"
#include "game/gameplay/item_tray/sprite_horizontal_group.h"

namespace game {

SpriteHorizontalGroup* SpriteHorizontalElement::Group() const {
    SpriteHorizontalGroup* g = group.Get();
    // A group destroyed with the level is no fault; one never set is.
    if (!g && !group.IsDestroyed())
        engine::log::Error("SpriteHorizontalElement '" + Name() + "' has no group");
    return g;
}

// Falls back to the component's own transform when the field is unset.
engine::Transform& SpriteHorizontalElement::MyTransform() const {
    engine::Transform* t = myTransform.Get();
    return t ? *t : GetTransform();
}

engine::Vec3 SpriteHorizontalElement::GetSize() const {
    const engine::SpriteRenderer* sr = spriteRenderer.Get();
    if (!sr || !sr->sprite) {
        // Without a sprite the size is zero: the row gives the element no width but still adds the
        // spacing after it.
        engine::log::Error("SpriteHorizontalElement '" + Name() + "' shows no sprite and cannot be measured");
        return {};
    }
    engine::Vec2 size = sr->sprite->Size();
    // A sprite of 1.2 by 0.8 at x scale 0.5 measures 0.6 by 0.4.
    float scale = MyTransform().LocalScale().x;
    return engine::Vec3{size.x, size.y, 0} * scale;
}

// Once this has put the element in the row, a later OnEnable finds it there and changes nothing.
void SpriteHorizontalElement::PresetLocalPositionX() {
    if (SpriteHorizontalGroup* g = Group()) g->OnElementEnabled(*this);
}

void SpriteHorizontalElement::OnEnable() {
    if (SpriteHorizontalGroup* g = Group()) g->OnElementEnabled(*this);
}

void SpriteHorizontalElement::OnDisable() {
    // Reads the reference directly, so leaving without a group logs no error.
    if (SpriteHorizontalGroup* g = group.Get()) g->OnElementDisabled(*this);
}

void SpriteHorizontalElement::OnValidate() {
    // Both fields are overwritten at each validation, so values set by hand do not last.
    myTransform = &GetTransform();
    spriteRenderer = GetComponent<engine::SpriteRenderer>();
}

static engine::TypeRegistration<SpriteHorizontalElement> registration("SpriteHorizontalElement", [](auto& t) {
    t.Describe("One entry of the item bar: joins the bar when its object becomes active and leaves it when "
               "inactive.");
    t.Field("group", &SpriteHorizontalElement::group);
    t.Field("myTransform", &SpriteHorizontalElement::myTransform);
    t.Field("spriteRenderer", &SpriteHorizontalElement::spriteRenderer);
    t.Op("PresetLocalPositionX", &SpriteHorizontalElement::PresetLocalPositionX);
});

}  // namespace game
